# The info pages and the pack openers of the game object on the demo data, with reviewed
# snapshots of the five pages.
vorn_test(pages_tests SOURCES
  integration/PagesTest.cpp
  LIBS game qpk_writer)
add_dependencies(pages_tests demo_npcs demo_maps demo_roles demo_role_qpk demo_main_qpk demo_tiles_qpk demo_ui_qpk
  demo_items_qpk demo_skill_qpk demo_databases)
