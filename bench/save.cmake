# Saving and reading back a full save file: encode and whole-file write (fsync included), read
# and decode; and the game's SaveGame and its load without the map entry on a late game in the
# demo's village and on the worst save that passes the load's checks.
vorn_bench(bench_save SOURCES SaveBench.cpp LIBS game plat_headless)
target_compile_definitions(bench_save PRIVATE VORN_DEMO_DIR="${CMAKE_BINARY_DIR}/demo")
add_dependencies(bench_save demo_databases demo_maps demo_npcs demo_roles demo_role_qpk demo_tiles_qpk demo_main_qpk
  demo_ui_qpk demo_items_qpk demo_skill_qpk)
