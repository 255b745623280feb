# The map: the map file and its drawing, loading a map into the layers with tiles.ini, the map
# writer and its refusals, and the demo's maps with their tiles and objects.
vorn_test(map_tests SOURCES
  unit/MapTest.cpp
  unit/MapLoadTest.cpp
  unit/MapWriterTest.cpp
  LIBS game mapwriter_core qpk_writer)

# The demo's maps loaded as the game loads them, from build/demo/ (made by the default build).
target_sources(map_tests PRIVATE unit/MapSnapshotTest.cpp support/Png.cpp)
target_link_libraries(map_tests PRIVATE ZLIB::ZLIB)
add_dependencies(map_tests demo_maps demo_tiles_qpk demo_main_qpk)

# The demo's map content as the build made it, and the art generator and the map writer run
# again on the same sources.
target_sources(map_tests PRIVATE unit/MapContentTest.cpp)
target_compile_definitions(map_tests PRIVATE
  ARTGEN_PATH="$<TARGET_FILE:artgen>"
  MAPWRITER_PATH="$<TARGET_FILE:mapwriter>"
  ARTGEN_LIBERTINE_DIR="${ARTGEN_LIBERTINE_DIR}"
  ARTGEN_DEJAVU_DIR="${ARTGEN_DEJAVU_DIR}")
add_dependencies(map_tests artgen mapwriter)
