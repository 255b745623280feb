# The map: the map file and its drawing, loading a map into the layers with tiles.ini, the map
# writer and its refusals, and the demo's maps with their tiles and objects.
vorn_test(map_tests SOURCES
  unit/MapTest.cpp
  LIBS game mapwriter_core qpk_writer)

# The demo's maps loaded as the game loads them, from build/demo/ (made by the default build).
target_sources(map_tests PRIVATE unit/MapSnapshotTest.cpp support/Png.cpp)
target_link_libraries(map_tests PRIVATE ZLIB::ZLIB)
add_dependencies(map_tests demo_maps demo_tiles_qpk demo_main_qpk)
