# data/seguibk.ttf: the font file the game registers at start-up. A freely licensed bold sans
# face from Debian's fonts-dejavu-core (scripts/deps.sh), copied with its licence beside it.
find_file(VORN_DEMO_FONT DejaVuSans-Bold.ttf PATHS /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH)
set(VORN_DEMO_FONT_LICENSE /usr/share/doc/fonts-dejavu-core/copyright)
if(NOT VORN_DEMO_FONT OR NOT EXISTS ${VORN_DEMO_FONT_LICENSE})
  message(FATAL_ERROR "DejaVu Sans Bold or its licence is missing: run scripts/deps.sh (fonts-dejavu-core)")
endif()
add_custom_command(
  OUTPUT ${DEMO_DIR}/data/seguibk.ttf ${DEMO_DIR}/data/seguibk.LICENSE
  COMMAND ${CMAKE_COMMAND} -E make_directory ${DEMO_DIR}/data
  COMMAND ${CMAKE_COMMAND} -E copy ${VORN_DEMO_FONT} ${DEMO_DIR}/data/seguibk.ttf
  COMMAND ${CMAKE_COMMAND} -E copy ${VORN_DEMO_FONT_LICENSE} ${DEMO_DIR}/data/seguibk.LICENSE
  DEPENDS ${VORN_DEMO_FONT} ${VORN_DEMO_FONT_LICENSE}
  COMMENT "Copying the demo font and its licence"
  VERBATIM)
add_custom_target(demo_font ALL DEPENDS ${DEMO_DIR}/data/seguibk.ttf ${DEMO_DIR}/data/seguibk.LICENSE)
