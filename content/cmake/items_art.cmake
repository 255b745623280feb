# The items package: artgen draws its pictures into build/pkgsrc/items/ and the folder is packed
# into build/demo/items.qpk, as the ui package is (see art.cmake).
set(ART_ITEMS_DIR ${PKGSRC_DIR}/items)
set(ART_ITEMS_STAMP ${PKGSRC_DIR}/items.stamp)
add_custom_command(
  OUTPUT ${ART_ITEMS_STAMP}
  COMMAND $<TARGET_FILE:artgen> ${ART_ITEMS_DIR} ${ARTGEN_LIBERTINE_DIR} ${ARTGEN_DEJAVU_DIR} --set items --stamp ${ART_ITEMS_STAMP}
  DEPENDS artgen
  COMMENT "Drawing the items pictures"
  VERBATIM)
add_custom_target(demo_items_art ALL DEPENDS ${ART_ITEMS_STAMP})

vorn_pack(TARGET demo_items_qpk SOURCE_DIR ${ART_ITEMS_DIR} OUTPUT ${DEMO_DIR}/items.qpk DEPENDS demo_items_art ${ART_ITEMS_STAMP})
