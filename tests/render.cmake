# The renderer: surfaces, device contexts, DIB drawing, fonts and text, the mouse device.
vorn_test(render_platform_tests SOURCES
  unit/SurfaceTest.cpp
  unit/DcTest.cpp
  LIBS plat_headless)

vorn_test(render_engine_tests SOURCES
  unit/GraphTest.cpp
  unit/TipTest.cpp
  unit/DIMouseTest.cpp
  LIBS game engine qpk_writer)
