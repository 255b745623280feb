# The role animation files (data\*.pmg): read, then every animation drawn.
vorn_fuzzer(pmg ${CMAKE_CURRENT_SOURCE_DIR}/PmgFuzz.cpp world qpk_writer)
