# One play frame on the demo data: the world step and the drawing of the hero and 20 wolves on
# the screen, walking and fighting, with rows for rain and a hovered NPC.
vorn_bench(bench_playframe SOURCES PlayFrameBench.cpp LIBS game plat_headless)
target_compile_definitions(bench_playframe PRIVATE VORN_DEMO_DIR="${CMAKE_BINARY_DIR}/demo")
add_dependencies(bench_playframe demo_maps demo_npcs demo_roles demo_role_qpk demo_tiles_qpk demo_main_qpk demo_databases demo_skill_qpk demo_items_qpk)
