# The talk box: its screen and buttons in the test font, and the demo's talk box drawn with
# the real fonts and a demo portrait (build/demo/ui.qpk and face.qpk, made by the default
# build).
vorn_test(talk_tests SOURCES
  unit/TalkTest.cpp
  unit/TalkSnapshotTest.cpp
  support/Png.cpp
  LIBS ui qpk_writer tools_wav ZLIB::ZLIB)
add_dependencies(talk_tests demo_ui_qpk demo_face_qpk)
# The art test reads the portraits that the face package is made from.
add_dependencies(art_tests demo_face_qpk)
