# The demo played as a player plays it: the shared hands and eyes (support/StoryPlayer), and
# the headless twin of the playthrough, which carries out tests/e2e/story.steps.
add_library(story_player STATIC support/StoryPlayer.cpp)
target_link_libraries(story_player PUBLIC test_support game)
vorn_test_code(story_player)

vorn_test(story_steps_tests SOURCES
  integration/StoryStepsTest.cpp
  LIBS game story_player)
add_dependencies(story_steps_tests demo_databases demo_npcs demo_maps demo_roles demo_sound demo_role_qpk demo_items_qpk
  demo_main_qpk demo_tiles_qpk demo_script_qpk demo_face_qpk demo_ui_qpk demo_skill_qpk)
