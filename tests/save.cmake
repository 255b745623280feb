# The save file codec, on the demo databases, and the name stores it reads and writes.
vorn_test(save_tests SOURCES
  unit/SaveFileTest.cpp
  unit/NameStoreTest.cpp
  LIBS game)
add_dependencies(save_tests demo_databases)

# Saving and loading the game on the demo data: round trips from both menus, golden bytes, the
# panels' captions, truncated and corrupt saves, failing writes.
vorn_test(saves_tests SOURCES
  integration/SavesTest.cpp
  LIBS game qpk_writer tools_database tools_npc)
add_dependencies(saves_tests demo_npcs demo_maps demo_roles demo_role_qpk demo_main_qpk demo_tiles_qpk demo_ui_qpk
  demo_items_qpk demo_skill_qpk demo_databases)
