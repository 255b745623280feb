# The effect loader's WAV reading.
vorn_fuzzer(wav WavFuzz.cpp engine)
