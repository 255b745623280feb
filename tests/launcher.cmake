# The launcher: its display-free rules, the news answer, game.ini and the news request, and
# the end-to-end test of the real dialog under Xvfb against a loopback page server.
if(TARGET launcher_core)
  vorn_test(launcher_tests SOURCES
    unit/LauncherRulesTest.cpp
    unit/NewsAnswerTest.cpp
    unit/GameIniTest.cpp
    unit/NewsCheckTest.cpp
    unit/NewsFetchTest.cpp
    LIBS launcher_core)
endif()

if(TARGET launcher_ui AND TARGET launcher)
  # The same launcher talking to the test's own loopback server instead of the build's host.
  set(VORN_E2E_WEB_PORT 18719 CACHE STRING "Loopback port of the launcher end-to-end test's page server")
  vorn_launcher_program(launcher_e2e "127.0.0.1:${VORN_E2E_WEB_PORT}")
  add_test(NAME e2e.launcher
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/launcher_test.sh $<TARGET_FILE:launcher_e2e> $<TARGET_FILE:xwin>
      ${CMAKE_SOURCE_DIR}/tools/pageserver/pageserver.py ${CMAKE_BINARY_DIR}/demo/www 127.0.0.1:${VORN_E2E_WEB_PORT})
  set_tests_properties(e2e.launcher PROPERTIES LABELS e2e TIMEOUT 300 RESOURCE_LOCK launcher_web_port)
endif()
