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
