// The item on the mouse cursor, as the pack panels, the player panel and the game object share
// it: the game holds the id (CGame::m_nHeldItem, 0 for none) and this flag says whose it is.
// The panels read and change both through the int references handed to their click
// operations.
#pragma once

// 1 while the held id is one of a shop's goods (it goes back to the shop, it is never dropped
// on the map), 0 while it is one of the player's own items. 0 at start.
inline int s_bHeldFromShop = 0;
