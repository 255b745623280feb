# The colour markup in its three renderers (talk box, panel label, panel tip).
vorn_fuzzer(markup MarkupFuzz.cpp ui)
