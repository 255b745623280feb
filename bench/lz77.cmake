# The package codec against zlib, packing a 20 MB tree, reading entries.
find_package(ZLIB REQUIRED)
vorn_bench(bench_lz77 SOURCES Lz77Bench.cpp LIBS engine qpk_writer plat_headless ZLIB::ZLIB)
