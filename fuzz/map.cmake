# The map file: loading, every lookup, the tiles and objects drawn into layers.
vorn_fuzzer(map MapFuzz.cpp game qpk_writer)
