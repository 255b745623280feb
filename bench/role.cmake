# A role frame drawn onto the middle layer, plain and highlighted, beside memcpy of its bytes.
vorn_bench(bench_role SOURCES RoleBench.cpp LIBS world plat_headless)
target_compile_definitions(bench_role PRIVATE VORN_DEMO_DIR="${CMAKE_BINARY_DIR}/demo")
add_dependencies(bench_role demo_roles demo_role_qpk)
