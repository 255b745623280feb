# The animated cursor reader (data\cursor.ani).
vorn_fuzzer(ani ${CMAKE_CURRENT_SOURCE_DIR}/AniFuzz.cpp plat_soft)
