# The colour markup in its three renderers (talk box, panel label, panel tip), and the pack
# and player panels' descriptions, drawn and clicked.
vorn_fuzzer(markup MarkupFuzz.cpp ui)
vorn_fuzzer(pack_panel PackPanelFuzz.cpp fuzz_panels)
vorn_fuzzer(player_panel PlayerPanelFuzz.cpp fuzz_panels tools_pmg tools_roledesc)
