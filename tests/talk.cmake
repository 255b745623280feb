# The talk box: its screen and buttons in the test font, and the demo's talk box drawn with
# the real fonts and a demo portrait (build/demo/ui.qpk and face.qpk, made by the default
# build).
vorn_test(talk_tests SOURCES
  unit/TalkTest.cpp
  LIBS ui qpk_writer tools_wav ZLIB::ZLIB)
