# The living world: the world step, the hover labels, the held buttons and the rain on the
# started game with NPCs and scripts of the tests' own, and a game played frame by frame on the
# demo data; the grid that finds the role at a point in a long draw list.
vorn_test(world_update_tests SOURCES
  integration/WorldUpdateTest.cpp
  integration/LivingWorldTest.cpp
  unit/RoleGridTest.cpp
  LIBS game tools_npc qpk_writer)
add_dependencies(world_update_tests demo_content)

add_test(NAME e2e.world
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/world_test.sh $<TARGET_FILE:vorn> $<TARGET_FILE:xwin> ${CMAKE_BINARY_DIR}/pkgsrc/ui)
set_tests_properties(e2e.world PROPERTIES LABELS e2e TIMEOUT 120)

# The demo's story played through from the new game to the ending.
vorn_test(demo_story_tests SOURCES
  integration/DemoStoryTest.cpp
  LIBS game story_player)
add_dependencies(demo_story_tests demo_databases demo_npcs demo_maps demo_roles demo_sound demo_role_qpk demo_items_qpk
  demo_main_qpk demo_tiles_qpk demo_script_qpk demo_face_qpk demo_ui_qpk demo_skill_qpk)
