# Start-up of the game on the demo data: process start to the first presented frame, peak memory.
vorn_bench(bench_startup SOURCES StartupBench.cpp LIBS game plat_headless plat_sdl)
target_compile_definitions(bench_startup PRIVATE VORN_DEMO_DIR="${CMAKE_BINARY_DIR}/demo")
