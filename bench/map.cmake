# The map's drawing beside memcpy of the same rectangles, and loading Whisperwood warm and cold,
# on the demo data (build/demo/, made by the default build).
vorn_bench(bench_map SOURCES MapBench.cpp LIBS game plat_headless)
target_compile_definitions(bench_map PRIVATE VORN_DEMO_DIR="${CMAKE_BINARY_DIR}/demo")
add_dependencies(bench_map demo_maps demo_tiles_qpk demo_main_qpk)
