// The web server of this program's build, given by the build as VORN_WEB_HOST.
#include "LauncherRules.h"

#ifndef VORN_WEB_HOST
#error "VORN_WEB_HOST must name the web server's host"
#endif

const char* launcher::WebHost() { return VORN_WEB_HOST; }
