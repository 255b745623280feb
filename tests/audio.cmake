# Sound: the platform's audio on the virtual device, CSound, the music player and the WAV
# synthesiser; and the real SDL2_mixer device on SDL's dummy drivers.
vorn_test(audio_tests SOURCES
  unit/AudioTest.cpp
  unit/SoundTest.cpp
  unit/MusicTest.cpp
  unit/WavSynthTest.cpp
  LIBS engine tools_wav)

# The real device: SDL's dummy audio driver plays in real time without a sound card, and its
# dummy video driver gives the window that the completion message goes to. The backend's
# start-up environment and its waits for messages are checked on the same drivers.
add_executable(sdl_audio_tests e2e/SdlAudioTest.cpp e2e/SdlStartUpTest.cpp e2e/SdlWaitTest.cpp e2e/SdlTestMain.cpp)
target_link_libraries(sdl_audio_tests PRIVATE engine tools_wav plat_sdl PkgConfig::SDL2 test_support GTest::gtest)
vorn_test_code(sdl_audio_tests)
gtest_discover_tests(sdl_audio_tests WORKING_DIRECTORY ${CMAKE_BINARY_DIR} DISCOVERY_TIMEOUT 60
  PROPERTIES LABELS e2e TIMEOUT 120
  ENVIRONMENT "VORN_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
