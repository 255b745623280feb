# Game packages and INI files: the LZ77 decoder (and encoder round trip), the package reader,
# the INI reader.
vorn_fuzzer(lz77 ${CMAKE_CURRENT_SOURCE_DIR}/Lz77Fuzz.cpp engine)
vorn_fuzzer(qpk ${CMAKE_CURRENT_SOURCE_DIR}/QpkFuzz.cpp engine)
vorn_fuzzer(ini ${CMAKE_CURRENT_SOURCE_DIR}/IniFuzz.cpp engine)
