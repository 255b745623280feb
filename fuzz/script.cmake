# Scripts of any bytes run on a game started headless on the demo data of this build.
vorn_fuzzer(script ScriptFuzz.cpp fuzz_game)
target_compile_definitions(fuzz_script PRIVATE VORN_DEMO_DIR="${CMAKE_BINARY_DIR}/demo")
