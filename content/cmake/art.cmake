# The ui package: artgen draws its pictures into build/pkgsrc/ui/ (the stamp records the run;
# artgen runs again whenever it is rebuilt, since its recipes are compiled into it, and it
# rewrites only the pictures whose bytes changed), and the folder is packed into
# build/demo/ui.qpk.
set(ART_UI_DIR ${PKGSRC_DIR}/ui)
set(ART_STAMP ${CMAKE_BINARY_DIR}/art-ui.stamp)
add_custom_command(
  OUTPUT ${ART_STAMP}
  COMMAND $<TARGET_FILE:artgen> ${ART_UI_DIR} ${ARTGEN_LIBERTINE_DIR} ${ARTGEN_DEJAVU_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${ART_STAMP}
  DEPENDS artgen
  COMMENT "Drawing the ui pictures"
  VERBATIM)
add_custom_target(demo_art ALL DEPENDS ${ART_STAMP})

vorn_pack(TARGET demo_ui_qpk SOURCE_DIR ${ART_UI_DIR} OUTPUT ${DEMO_DIR}/ui.qpk DEPENDS demo_art)
