# The face package: artgen draws the portraits into build/pkgsrc/face/ and the folder is packed
# into build/demo/face.qpk, as the ui package is (see art.cmake): the package is repacked exactly
# when a portrait changed.
set(ART_FACE_DIR ${PKGSRC_DIR}/face)
set(ART_FACE_STAMP ${PKGSRC_DIR}/face.stamp)
add_custom_command(
  OUTPUT ${ART_FACE_STAMP}
  COMMAND $<TARGET_FILE:artgen> ${ART_FACE_DIR} ${ARTGEN_LIBERTINE_DIR} ${ARTGEN_DEJAVU_DIR} --set face --stamp ${ART_FACE_STAMP}
  DEPENDS artgen
  COMMENT "Drawing the portraits"
  VERBATIM)
add_custom_target(demo_face_art ALL DEPENDS ${ART_FACE_STAMP})

vorn_pack(TARGET demo_face_qpk SOURCE_DIR ${ART_FACE_DIR} OUTPUT ${DEMO_DIR}/face.qpk DEPENDS demo_face_art ${ART_FACE_STAMP})
