# Game packages: the LZ77 codec, the package reader and the package writer.
vorn_test(pack_tests SOURCES
  unit/CompressLZ77Test.cpp
  unit/QpkFileTest.cpp
  unit/PackageWriterTest.cpp
  LIBS engine qpk_writer)
# The decoder's three loops.
vorn_test_cpu_paths(pack_tests FILTER Lz77.* PATHS generic bmi2 pext)

# The INI reader's package branch is tested on packages made by the writer.
target_link_libraries(engine_tests PRIVATE qpk_writer)
