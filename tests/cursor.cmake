# The animated cursor: reader, writer, the demo cursor and font, the game's window class.
find_package(ZLIB REQUIRED)
vorn_test(cursor_tests SOURCES
  unit/CursorTest.cpp
  support/Png.cpp
  LIBS cursor_writer game ZLIB::ZLIB)
add_dependencies(cursor_tests demo_cursor demo_font)
