# Sound: the platform's audio on the virtual device, CSound, the music player and the WAV
# synthesiser; and the real SDL2_mixer device on SDL's dummy drivers.
vorn_test(audio_tests SOURCES
  unit/AudioTest.cpp
  unit/SoundTest.cpp
  unit/MusicTest.cpp
  LIBS engine tools_wav)
