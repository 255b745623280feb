# The map: the map file and its drawing, loading a map into the layers with tiles.ini, the map
# writer and its refusals, and the demo's maps with their tiles and objects.
vorn_test(map_tests SOURCES
  unit/MapTest.cpp
  LIBS game mapwriter_core qpk_writer)
