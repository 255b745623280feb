# The save file codec, on the demo databases.
vorn_test(save_tests SOURCES
  unit/SaveFileTest.cpp
  LIBS game)
add_dependencies(save_tests demo_databases)
