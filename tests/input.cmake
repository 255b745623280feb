# Keys and clicks of every state on the demo data: the routing table and its sequences.
vorn_test(input_tests SOURCES
  integration/InputTest.cpp
  LIBS game story_player)
add_dependencies(input_tests demo_npcs demo_maps demo_roles demo_role_qpk demo_main_qpk demo_tiles_qpk demo_ui_qpk
  demo_items_qpk demo_skill_qpk demo_databases demo_sound)
