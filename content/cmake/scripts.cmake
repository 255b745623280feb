# The script package: scriptpack converts the UTF-8 scripts of content/script/ (*.gsp) into
# GBK with CR LF line ends in build/pkgsrc/script/, refusing any the game could not load, and
# the folder is packed into build/demo/script.qpk. The folder itself is a dependency, so that a
# script added or removed converts again.
set(SCRIPT_SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/script)
set(SCRIPT_OUT_DIR ${PKGSRC_DIR}/script)
set(SCRIPT_STAMP ${PKGSRC_DIR}/script.stamp)
file(GLOB_RECURSE script_sources CONFIGURE_DEPENDS ${SCRIPT_SOURCE_DIR}/*.gsp)
add_custom_command(
  OUTPUT ${SCRIPT_STAMP}
  COMMAND scriptpack ${SCRIPT_SOURCE_DIR} ${SCRIPT_OUT_DIR} --stamp ${SCRIPT_STAMP}
  DEPENDS scriptpack ${SCRIPT_SOURCE_DIR} ${script_sources}
  COMMENT "Converting the scripts"
  VERBATIM)
add_custom_target(demo_scripts ALL DEPENDS ${SCRIPT_STAMP})

vorn_pack(TARGET demo_script_qpk SOURCE_DIR ${SCRIPT_OUT_DIR} OUTPUT ${DEMO_DIR}/script.qpk DEPENDS demo_scripts ${SCRIPT_STAMP})
