# The main package is packed from build/pkgsrc/main/: the files of content/main/ (the packaged
# game.ini, the panel descriptions, scripts.ini), written in UTF-8, are converted to GBK there
# (ASCII text stays byte for byte), and rules of other areas
# write generated files there too (tiles.ini and maps.ini, converted to GBK), adding their
# targets to demo_main_files.
set(MAIN_PKG_DIR ${PKGSRC_DIR}/main)
file(GLOB main_sources CONFIGURE_DEPENDS LIST_DIRECTORIES false ${CMAKE_SOURCE_DIR}/content/main/*)
set(main_copies)
foreach(source ${main_sources})
  get_filename_component(name ${source} NAME)
  add_custom_command(
    OUTPUT ${MAIN_PKG_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${MAIN_PKG_DIR}
    COMMAND gbkconv ${source} ${MAIN_PKG_DIR}/${name}
    DEPENDS gbkconv ${source}
    VERBATIM)
  list(APPEND main_copies ${MAIN_PKG_DIR}/${name})
endforeach()
add_custom_target(demo_main_files DEPENDS ${main_copies})
vorn_pack(TARGET demo_main_qpk SOURCE_DIR ${MAIN_PKG_DIR} OUTPUT ${DEMO_DIR}/main.qpk DEPENDS demo_main_files ${main_copies})
