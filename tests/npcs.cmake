# NPCs: the NPC file's record and reader, the NPC writer and its refusals, and the demo's NPC
# file as the build wrote it.
vorn_test(npc_tests SOURCES
  unit/NpcFileTest.cpp
  unit/DemoNpcsTest.cpp
  LIBS world tools_npc tools_database)
add_dependencies(npc_tests demo_npcs demo_roles demo_face_qpk demo_sound)

# Ground items: CItem drawn on the headless renderer, and the game's ground-item list on the
# demo data.
vorn_test(ground_item_tests SOURCES
  unit/ItemTest.cpp
  integration/GroundItemsTest.cpp
  LIBS game qpk_writer)
add_dependencies(ground_item_tests demo_content)

# NPC roles built from records on the headless screen: their numbers, talk, names, drops,
# fight styles and the steps outside the view.
vorn_test(npc_role_tests SOURCES
  unit/RoleNpcTest.cpp
  LIBS world ui tools_pmg tools_database qpk_writer)

# Map changes and the NPC roster on the demo data, frame by frame, with a reviewed snapshot of
# the village's people.
vorn_test(map_change_tests SOURCES
  integration/MapChangeTest.cpp
  integration/NpcRosterTest.cpp
  LIBS game tools_npc)
add_dependencies(map_change_tests demo_content)

# The result screen of GameOver on the demo data, with a reviewed snapshot.
vorn_test(result_screen_tests SOURCES
  integration/ResultScreenTest.cpp
  LIBS game qpk_writer)
target_include_directories(result_screen_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/integration)
add_dependencies(result_screen_tests demo_npcs demo_maps demo_roles demo_role_qpk demo_main_qpk demo_tiles_qpk demo_ui_qpk)
