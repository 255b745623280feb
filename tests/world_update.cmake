# The living world: the world step, the hover labels, the held buttons and the rain on the
# started game with NPCs and scripts of the tests' own, and a game played frame by frame on the
# demo data.
vorn_test(world_update_tests SOURCES
  integration/WorldUpdateTest.cpp
  LIBS game tools_npc qpk_writer)
add_dependencies(world_update_tests demo_databases demo_npcs demo_maps demo_roles demo_role_qpk demo_items_qpk demo_main_qpk demo_tiles_qpk)
