# The message loop in the real window on the demo data, at the main menu and in play with 20
# wolves: the processor time it takes at the game's 25 frames a second (needs a display).
vorn_bench(bench_loop SOURCES LoopBench.cpp LIBS game plat_sdl)
target_compile_definitions(bench_loop PRIVATE VORN_DEMO_DIR="${CMAKE_BINARY_DIR}/demo")
add_dependencies(bench_loop demo_content)
