# The package codec on the demo's packages against zlib, zstd and LZ4; on generated data against
# zlib; packing a 20 MB tree, reading entries.
find_package(ZLIB REQUIRED)
pkg_check_modules(ZSTD REQUIRED IMPORTED_TARGET libzstd)
pkg_check_modules(LZ4 REQUIRED IMPORTED_TARGET liblz4)
vorn_bench(bench_lz77 SOURCES Lz77Bench.cpp
  LIBS engine qpk_writer plat_headless ZLIB::ZLIB PkgConfig::ZSTD PkgConfig::LZ4)
target_compile_definitions(bench_lz77 PRIVATE VORN_DEMO_DIR="${CMAKE_BINARY_DIR}/demo")
