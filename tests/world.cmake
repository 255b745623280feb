# The world model: databases, the database writer, item packs.
vorn_test(world_tests SOURCES
  unit/DataBaseTest.cpp
  unit/ItemPackTest.cpp
  LIBS world tools_database)
add_dependencies(world_tests demo_databases)
