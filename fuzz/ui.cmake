# The colour markup in its three renderers (talk box, panel label, panel tip), and the pack
# and player panels' descriptions, drawn and clicked.
vorn_fuzzer(markup MarkupFuzz.cpp ui)
vorn_fuzzer(pack_panel PackPanelFuzz.cpp ui qpk_writer tools_database)
vorn_fuzzer(player_panel PlayerPanelFuzz.cpp ui qpk_writer tools_database tools_pmg tools_roledesc)
