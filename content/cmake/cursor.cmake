# data/cursor.ani: the demo pointer, drawn in code by make_cursor.
add_custom_command(
  OUTPUT ${DEMO_DIR}/data/cursor.ani
  COMMAND ${CMAKE_COMMAND} -E make_directory ${DEMO_DIR}/data
  COMMAND make_cursor ${DEMO_DIR}/data/cursor.ani
  DEPENDS make_cursor
  COMMENT "Drawing the demo cursor"
  VERBATIM)
add_custom_target(demo_cursor ALL DEPENDS ${DEMO_DIR}/data/cursor.ani)
