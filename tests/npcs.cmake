# NPCs: the NPC file's record and reader, the NPC writer and its refusals.
vorn_test(npc_tests SOURCES
  unit/NpcFileTest.cpp
  LIBS world tools_npc tools_database)

# Ground items: CItem drawn on the headless renderer, and the game's ground-item list on the
# demo data.
vorn_test(ground_item_tests SOURCES
  unit/ItemTest.cpp
  integration/GroundItemsTest.cpp
  LIBS game qpk_writer)
add_dependencies(ground_item_tests demo_databases)
