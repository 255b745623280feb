# The colour markup in its three renderers (talk box, panel label, panel tip), and the pack
# panel's description, drawn and clicked.
vorn_fuzzer(markup MarkupFuzz.cpp ui)
vorn_fuzzer(pack_panel PackPanelFuzz.cpp ui qpk_writer tools_database)
