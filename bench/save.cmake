# Saving and reading back a full save file: encode and whole-file write (fsync included), read
# and decode.
vorn_bench(bench_save SOURCES SaveBench.cpp LIBS game plat_headless)
target_compile_definitions(bench_save PRIVATE VORN_DEMO_DIR="${CMAKE_BINARY_DIR}/demo")
add_dependencies(bench_save demo_databases)
