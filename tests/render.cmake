# The renderer: surfaces, device contexts, DIB drawing, fonts and text, the mouse device.
vorn_test(render_platform_tests SOURCES
  unit/SurfaceTest.cpp
  unit/DcTest.cpp
  LIBS plat_headless)
# The blits' keyed rows (SSE2, AVX2) and the 24-bit picture rows (SSE4.1, AVX2) on each path.
vorn_test_cpu_paths(render_platform_tests FILTER SurfaceTest.*:DibTest.* PATHS generic sse2 sse41 avx2)
# The glyph bitmap reader of the software layer is tested on hand-made rows.
target_include_directories(render_platform_tests PRIVATE ${CMAKE_SOURCE_DIR}/platform/soft)

vorn_test(render_engine_tests SOURCES
  unit/GraphTest.cpp
  unit/TipTest.cpp
  unit/DIMouseTest.cpp
  LIBS game engine qpk_writer)

# The sample screen: its snapshot test on the headless backend and the same screen in a real
# window under Xvfb.
add_library(render_sample STATIC render/SampleScreen.cpp support/Png.cpp)
target_include_directories(render_sample PUBLIC render support)
target_link_libraries(render_sample PUBLIC engine qpk_writer test_support ZLIB::ZLIB)
vorn_test_code(render_sample)
target_link_libraries(render_engine_tests PRIVATE render_sample)
target_sources(render_engine_tests PRIVATE unit/SampleScreenTest.cpp)
# The effects' rows (SSE2, AVX2), and the sample screen's pixels, on each path.
vorn_test_cpu_paths(render_engine_tests FILTER GraphTest.Effects*:SampleScreenTest.* PATHS generic sse2 sse41 avx2)

add_executable(render_sample_window render/SampleWindow.cpp)
target_link_libraries(render_sample_window PRIVATE render_sample plat_sdl)
vorn_warnings(render_sample_window)
add_test(NAME e2e.render_window
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/render_window_test.sh $<TARGET_FILE:render_sample_window>
          $<TARGET_FILE:xwin> ${CMAKE_CURRENT_SOURCE_DIR}/snapshots/render_sample.png)
set_tests_properties(e2e.render_window PROPERTIES LABELS e2e TIMEOUT 120)
