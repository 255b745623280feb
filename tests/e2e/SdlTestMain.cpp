// The SDL backend's tests run on SDL's dummy drivers (the dummy audio driver plays in real time
// without a sound card, the dummy video driver opens windows without a display), unless the
// environment names others. Set here rather than in the tests' ctest properties: the test
// discovery of this CMake passes only the first of several variables on.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
