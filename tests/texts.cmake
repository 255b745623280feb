# Every text the demo shows, drawn by the game's own code in the real fonts on the demo data and
# checked against its box, its line breaks and its markup.
vorn_test(demo_text_tests SOURCES
  unit/DemoTextsTest.cpp
  LIBS game)
target_include_directories(demo_text_tests PRIVATE ${CMAKE_SOURCE_DIR}/tools/artgen)
target_compile_definitions(demo_text_tests PRIVATE VORN_WEB_HOST="${VORN_WEB_HOST}")
add_dependencies(demo_text_tests demo_databases demo_npcs demo_maps demo_roles demo_sound demo_role_qpk demo_items_qpk
  demo_main_qpk demo_tiles_qpk demo_script_qpk demo_face_qpk demo_ui_qpk demo_skill_qpk demo_font)
