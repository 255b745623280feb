# The effect loader's WAV reading, and the real device's conversion of what it loads.
vorn_fuzzer(wav WavFuzz.cpp engine plat_sdl)
