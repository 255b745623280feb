# Entering the demo's maps with their NPCs and the hero, whole and by part, on the demo data
# (build/demo/, made by the default build).
vorn_bench(bench_entermap SOURCES EnterMapBench.cpp LIBS game plat_headless)
target_compile_definitions(bench_entermap PRIVATE VORN_DEMO_DIR="${CMAKE_BINARY_DIR}/demo")
add_dependencies(bench_entermap demo_maps demo_npcs demo_roles demo_role_qpk demo_tiles_qpk demo_main_qpk demo_databases)
