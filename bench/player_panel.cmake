# The player panel on the demo data: the on-panel test and one strip frame.
vorn_bench(bench_player_panel SOURCES PlayerPanelBench.cpp LIBS ui plat_headless)
target_compile_definitions(bench_player_panel PRIVATE VORN_DEMO_DIR="${CMAKE_BINARY_DIR}/demo")
add_dependencies(bench_player_panel demo_roles demo_role_qpk demo_ui_qpk demo_main_qpk demo_items_qpk demo_skill_qpk
  demo_databases)
