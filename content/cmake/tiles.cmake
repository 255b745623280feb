# The tiles package: artgen draws the ground tiles (one folder per tile type) and obj.bmp into
# build/pkgsrc/tiles/ and the object atlas into build/pkgsrc/obj.atlas (beside the package's
# folder, for the map writer; the game does not read it), and the folder is packed into
# build/demo/tiles.qpk as the ui package is (see art.cmake). tiles.ini, written in UTF-8 in
# content/tiles/, goes into the main package in GBK.
set(ART_TILES_DIR ${PKGSRC_DIR}/tiles)
set(ART_TILES_STAMP ${PKGSRC_DIR}/tiles.stamp)
set(TILES_ATLAS ${PKGSRC_DIR}/obj.atlas)
add_custom_command(
  OUTPUT ${ART_TILES_STAMP} ${TILES_ATLAS}
  COMMAND $<TARGET_FILE:artgen> ${ART_TILES_DIR} ${ARTGEN_LIBERTINE_DIR} ${ARTGEN_DEJAVU_DIR} --set tiles
          --stamp ${ART_TILES_STAMP} --atlas ${TILES_ATLAS}
  DEPENDS artgen
  COMMENT "Drawing the ground tiles and the objects"
  VERBATIM)
add_custom_target(demo_tiles_art ALL DEPENDS ${ART_TILES_STAMP} ${TILES_ATLAS})

vorn_pack(TARGET demo_tiles_qpk SOURCE_DIR ${ART_TILES_DIR} OUTPUT ${DEMO_DIR}/tiles.qpk DEPENDS demo_tiles_art ${ART_TILES_STAMP})

set(TILES_INI ${PKGSRC_DIR}/main/tiles.ini)
add_custom_command(
  OUTPUT ${TILES_INI}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PKGSRC_DIR}/main
  COMMAND gbkconv ${CMAKE_CURRENT_SOURCE_DIR}/tiles/tiles.ini ${TILES_INI}
  DEPENDS gbkconv ${CMAKE_CURRENT_SOURCE_DIR}/tiles/tiles.ini
  COMMENT "Converting tiles.ini to GBK"
  VERBATIM)
add_custom_target(demo_tiles_ini DEPENDS ${TILES_INI})
cmake_language(DEFER CALL add_dependencies demo_main_files demo_tiles_ini)
