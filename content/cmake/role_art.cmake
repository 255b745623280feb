# The role package: artgen draws every pose picture that the role descriptions of
# content/roles/ name into build/pkgsrc/role/<folder>/ and the folder is packed into
# build/demo/role.qpk, as the ui package is (see art.cmake). A changed description draws again.
set(ART_ROLE_DIR ${PKGSRC_DIR}/role)
set(ART_ROLE_STAMP ${PKGSRC_DIR}/role.stamp)
file(GLOB ROLE_DESCRIPTIONS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/roles/*.role)
add_custom_command(
  OUTPUT ${ART_ROLE_STAMP}
  COMMAND $<TARGET_FILE:artgen> ${ART_ROLE_DIR} ${ARTGEN_LIBERTINE_DIR} ${ARTGEN_DEJAVU_DIR} --set role
          --roles ${CMAKE_SOURCE_DIR}/content/roles --stamp ${ART_ROLE_STAMP}
  DEPENDS artgen ${ROLE_DESCRIPTIONS}
  COMMENT "Drawing the role pictures"
  VERBATIM)
add_custom_target(demo_role_art ALL DEPENDS ${ART_ROLE_STAMP})

vorn_pack(TARGET demo_role_qpk SOURCE_DIR ${ART_ROLE_DIR} OUTPUT ${DEMO_DIR}/role.qpk DEPENDS demo_role_art ${ART_ROLE_STAMP})
