# The ui package: artgen draws its pictures into build/pkgsrc/ui/ and the folder is packed into
# build/demo/ui.qpk. artgen runs again whenever it is rebuilt (its recipes are compiled into
# it); it rewrites only the pictures whose bytes changed and renews the stamp only then, so the
# package is repacked in the same build exactly when a picture changed.
set(ART_UI_DIR ${PKGSRC_DIR}/ui)
set(ART_STAMP ${PKGSRC_DIR}/ui.stamp)
add_custom_command(
  OUTPUT ${ART_STAMP}
  COMMAND $<TARGET_FILE:artgen> ${ART_UI_DIR} ${ARTGEN_LIBERTINE_DIR} ${ARTGEN_DEJAVU_DIR} --stamp ${ART_STAMP}
  DEPENDS artgen
  COMMENT "Drawing the ui pictures"
  VERBATIM)
add_custom_target(demo_art ALL DEPENDS ${ART_STAMP})

vorn_pack(TARGET demo_ui_qpk SOURCE_DIR ${ART_UI_DIR} OUTPUT ${DEMO_DIR}/ui.qpk DEPENDS demo_art ${ART_STAMP})
