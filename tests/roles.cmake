# Skills and roles: the skill's records and effect, roles built from animation files made by
# the role writer, drawn on the headless backend, and the writer's refusals.
vorn_test(world_role_tests SOURCES
  unit/SkillTest.cpp
  unit/RoleTest.cpp
  unit/PmgWriterTest.cpp
  LIBS world tools_pmg tools_database qpk_writer)

# The demo's role files and skill pictures as the default build made them in build/demo/.
vorn_test(role_content_tests SOURCES
  unit/DemoRolesTest.cpp
  LIBS world tools_roledesc)
add_dependencies(role_content_tests demo_roles demo_role_qpk demo_skill_qpk demo_databases)

# Roles in action: the pure rules alone, then states, movement, fighting, attributes, levels,
# items and skills on roles drawn on the headless backend.
vorn_test(role_action_tests SOURCES
  unit/RoleRulesTest.cpp
  unit/RoleActionsTest.cpp
  unit/RoleAttributesTest.cpp
  LIBS world tools_pmg tools_database tools_wav qpk_writer)

# A fight to a death on the demo data: the hero and a wolf from the demo's role files, the demo
# skills, sounds and pictures.
vorn_test(role_fight_tests SOURCES
  integration/FightTest.cpp
  LIBS game tools_roledesc)
add_dependencies(role_fight_tests demo_roles demo_role_qpk demo_skill_qpk demo_databases demo_sound demo_maps)
