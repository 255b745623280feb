# NPCs: the NPC file's record and reader, the NPC writer and its refusals.
vorn_test(npc_tests SOURCES
  unit/NpcFileTest.cpp
  LIBS world tools_npc tools_database)
