# One play frame on the demo data with 1,000 to 5,000 wolves in view: what finding the roles
# near a point costs as the crowd grows.
vorn_bench(bench_crowdframe SOURCES CrowdFrameBench.cpp LIBS game plat_headless)
target_compile_definitions(bench_crowdframe PRIVATE VORN_DEMO_DIR="${CMAKE_BINARY_DIR}/demo")
add_dependencies(bench_crowdframe demo_maps demo_npcs demo_roles demo_role_qpk demo_tiles_qpk demo_main_qpk demo_databases demo_skill_qpk demo_items_qpk)
