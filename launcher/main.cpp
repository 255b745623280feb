// launcher: the dialog program that shows the web server's page and starts the game.
#include "TavikApp.h"

CtavikApp theApp;

int main(int argc, char** argv) { return theApp.Run(argc, argv); }
