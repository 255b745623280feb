# Game packages: the LZ77 codec, the package reader and the package writer.
vorn_test(pack_tests SOURCES
  unit/CompressLZ77Test.cpp
  unit/QpkFileTest.cpp
  unit/PackageWriterTest.cpp
  LIBS engine qpk_writer)

# The INI reader's package branch is tested on packages made by the writer.
target_link_libraries(engine_tests PRIVATE qpk_writer)
