# The demo game's ui pictures and panel descriptions, and the art generator's own rules. The
# test reads build/pkgsrc/ui and build/demo/main.qpk and ui.qpk, which the default build makes.
vorn_test(art_tests SOURCES unit/ArtTest.cpp LIBS artgen_core engine)
target_compile_definitions(art_tests PRIVATE
  ARTGEN_PATH="$<TARGET_FILE:artgen>"
  ARTGEN_LIBERTINE_DIR="${ARTGEN_LIBERTINE_DIR}"
  ARTGEN_DEJAVU_DIR="${ARTGEN_DEJAVU_DIR}")
add_dependencies(art_tests demo_ui_qpk demo_main_qpk demo_role_qpk demo_skill_qpk demo_items_qpk)
# game.ini's packages and music, which the test finds in build/demo.
add_dependencies(art_tests demo_tiles_qpk demo_script_qpk demo_sound)
