# The panels: the panel base, buttons, the colour markup in its three renderers, the five
# menu panels from their descriptions, and the demo's panels drawn with the real fonts.
vorn_test(ui_tests SOURCES
  unit/PanelTest.cpp
  unit/MarkupTest.cpp
  unit/MenuPanelsTest.cpp
  LIBS ui qpk_writer tools_wav)
