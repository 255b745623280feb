# The renderer's frame costs: layer copies, whole-screen effects, text.
vorn_bench(render_bench SOURCES RenderBench.cpp LIBS engine plat_headless)
