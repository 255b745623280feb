# The skill package: artgen draws its pictures into build/pkgsrc/skill/ and the folder is packed
# into build/demo/skill.qpk, as the ui package is (see art.cmake).
set(ART_SKILL_DIR ${PKGSRC_DIR}/skill)
set(ART_SKILL_STAMP ${PKGSRC_DIR}/skill.stamp)
add_custom_command(
  OUTPUT ${ART_SKILL_STAMP}
  COMMAND $<TARGET_FILE:artgen> ${ART_SKILL_DIR} ${ARTGEN_LIBERTINE_DIR} ${ARTGEN_DEJAVU_DIR} --set skill --stamp ${ART_SKILL_STAMP}
  DEPENDS artgen
  COMMENT "Drawing the skill pictures"
  VERBATIM)
add_custom_target(demo_skill_art ALL DEPENDS ${ART_SKILL_STAMP})

vorn_pack(TARGET demo_skill_qpk SOURCE_DIR ${ART_SKILL_DIR} OUTPUT ${DEMO_DIR}/skill.qpk DEPENDS demo_skill_art ${ART_SKILL_STAMP})
