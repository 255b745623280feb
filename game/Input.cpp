// Keys and clicks reaching the game from the window procedure.
#include "Game.h"

plat::LResult CGame::OnKeyDown(plat::WParam /*key*/) { return 1; }

void CGame::OnLButtonDown() {}

void CGame::OnLButtonUp() {}

void CGame::OnRButtonDown() {}
