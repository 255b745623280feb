# The role, skill and item pictures and the new portraits, as the game loads and draws them from
# build/demo/ (the default build makes the packages and databases), and the walking and running
# poses of the puppets that the role pictures are drawn from.
vorn_test(role_art_tests SOURCES unit/RoleArtTest.cpp support/Png.cpp
  LIBS game engine world artgen_draw tools_roledesc ZLIB::ZLIB)
add_dependencies(role_art_tests demo_role_qpk demo_skill_qpk demo_items_qpk demo_face_qpk demo_databases)
