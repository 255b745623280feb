# The mission book.
vorn_test(world_mission_tests SOURCES
  unit/MissionTest.cpp
  LIBS world)
