# The save files, checked against the demo databases made from content/data.
vorn_fuzzer(save SaveFuzz.cpp game tools_database)
target_compile_definitions(fuzz_save PRIVATE VORN_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
