# The game object on the demo data (headless).
vorn_test(game_integration_tests SOURCES
  integration/StartUpTest.cpp
  LIBS game)
add_dependencies(game_integration_tests demo_content qpkpack)

add_test(NAME e2e.menu
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/menu_test.sh $<TARGET_FILE:vorn> $<TARGET_FILE:xwin> ${CMAKE_BINARY_DIR}/pkgsrc/ui)
set_tests_properties(e2e.menu PROPERTIES LABELS e2e TIMEOUT 120)

vorn_test(game_screens_tests SOURCES
  integration/ScreensTest.cpp
  LIBS game qpk_writer)
pkg_check_modules(TEST_LIBJPEG REQUIRED IMPORTED_TARGET libjpeg)
target_link_libraries(game_screens_tests PRIVATE PkgConfig::TEST_LIBJPEG)
add_dependencies(game_screens_tests demo_content)

# The end-to-end status line of the headless game on the demo data.
vorn_test(e2e_status_tests SOURCES
  integration/E2EStatusTest.cpp
  LIBS game)
target_include_directories(e2e_status_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/integration)
add_dependencies(e2e_status_tests demo_npcs demo_maps demo_roles demo_role_qpk demo_main_qpk demo_tiles_qpk)
