# The launcher's demo web pages: start, end and crash page, the news answer and the news page,
# served from build/demo/www by the play command's page server on the build's web host.
set(LAUNCHER_WWW ${DEMO_DIR}/www/en)
foreach(page start end crash)
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/launcher/${page}.html ${LAUNCHER_WWW}/${page}.asp COPYONLY)
endforeach()
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/launcher/news.html ${LAUNCHER_WWW}/news.html COPYONLY)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/launcher/getnews.asp.in ${LAUNCHER_WWW}/getnews.asp @ONLY NEWLINE_STYLE UNIX)
