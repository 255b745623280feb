# The script interpreter on packages written by the package writer (loading, pairing,
# arguments, expressions, the run loop and the commands that act on the script), with a small
# table of its own in place of the game's rows, and the script packer. No game library: the
# language stands alone.
vorn_test(script_tests SOURCES
  unit/ScriptLoadTest.cpp
  unit/ScriptExpressionTest.cpp
  unit/ScriptRunTest.cpp
  unit/ScriptPackTest.cpp
  LIBS script qpk_writer tools_scriptpack)

# The demo's story scripts as packed, against the demo's NPCs, items, skills, maps, sounds,
# music and portraits.
vorn_test(demo_script_tests SOURCES
  unit/DemoScriptsTest.cpp
  LIBS game)
add_dependencies(demo_script_tests demo_script_qpk demo_npcs demo_maps demo_databases demo_main_qpk demo_face_qpk demo_sound)

# The script commands on the started game, headless, on the demo data (build/demo, made by the
# default build) with script packages of the tests' own: the commands' effects on a new game at
# the old watchtower, the talk click and the pauses; and the game's rows of the table.
vorn_test(script_integration_tests SOURCES
  integration/ScriptCommandsTest.cpp
  integration/ScriptEffectsTest.cpp
  unit/ScriptTableTest.cpp
  LIBS game qpk_writer)
add_dependencies(script_integration_tests demo_content)
