# Opening packages whose directories are shaped to cost the most per byte.
vorn_bench(bench_qpk SOURCES QpkBench.cpp LIBS engine plat_headless)
