# The panels: the panel base, buttons, the colour markup in its three renderers, the five
# menu panels from their descriptions, and the demo's panels drawn with the real fonts from the
# demo's packages (build/demo/main.qpk, ui.qpk, items.qpk and skill.qpk, made by the default build),
# the player panel with the hero's role file.
vorn_test(ui_tests SOURCES
  unit/PanelTest.cpp
  unit/MarkupTest.cpp
  unit/MenuPanelsTest.cpp
  unit/PanelSnapshotTest.cpp
  unit/PackPanelTest.cpp
  unit/PackPanelSnapshotTest.cpp
  unit/PlayerPanelSnapshotTest.cpp
  support/Png.cpp
  LIBS ui qpk_writer tools_wav tools_database ZLIB::ZLIB)
add_dependencies(ui_tests demo_ui_qpk demo_main_qpk demo_items_qpk demo_skill_qpk demo_role_qpk demo_roles
  demo_databases)

# The player panel on descriptions of its own, with a hero role made by the role writer.
vorn_test(player_panel_tests SOURCES
  unit/PlayerPanelTest.cpp
  LIBS ui qpk_writer tools_wav tools_database tools_pmg tools_roledesc)
