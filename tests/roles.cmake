# Skills and roles: the skill's records and effect, roles built from animation files made by
# the role writer, drawn on the headless backend, and the writer's refusals.
vorn_test(world_role_tests SOURCES
  unit/SkillTest.cpp
  unit/RoleTest.cpp
  unit/PmgWriterTest.cpp
  LIBS world tools_pmg tools_database qpk_writer)
