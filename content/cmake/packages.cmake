# The main package, made from content/main/ (the packaged game.ini and the panel
# descriptions), and, until their own content exists, the other packages that the packaged
# game.ini names, packed from an empty folder so that the game finds every package it opens.
# An area that makes one of these packages for real removes it from the placeholder list.
vorn_pack(TARGET demo_main_qpk SOURCE_DIR ${CMAKE_SOURCE_DIR}/content/main OUTPUT ${DEMO_DIR}/main.qpk)

set(PLACEHOLDER_DIR ${CMAKE_BINARY_DIR}/pkgsrc-empty)
file(MAKE_DIRECTORY ${PLACEHOLDER_DIR})
foreach(name tiles)
  vorn_pack(TARGET demo_${name}_qpk SOURCE_DIR ${PLACEHOLDER_DIR} OUTPUT ${DEMO_DIR}/${name}.qpk)
endforeach()
