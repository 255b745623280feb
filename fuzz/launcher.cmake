# The launcher's outside data: the news answer from the web server and game.ini. The fuzz build
# leaves the launcher program and its toolkit out, so the two readers are built here from
# their sources.
add_library(launcher_text_fuzz STATIC
  ${CMAKE_SOURCE_DIR}/launcher/NewsAnswer.cpp
  ${CMAKE_SOURCE_DIR}/launcher/GameIni.cpp)
target_include_directories(launcher_text_fuzz PUBLIC ${CMAKE_SOURCE_DIR}/launcher)
target_link_libraries(launcher_text_fuzz PUBLIC plat_soft)
vorn_fuzzer(news_answer ${CMAKE_CURRENT_SOURCE_DIR}/NewsAnswerFuzz.cpp launcher_text_fuzz)
vorn_fuzzer(game_ini ${CMAKE_CURRENT_SOURCE_DIR}/GameIniFuzz.cpp launcher_text_fuzz)
