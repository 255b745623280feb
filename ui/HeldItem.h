// The item on the mouse cursor, as the pack panels, the player panel and the game object share
// it: the game holds the id (CGame::m_nHeldItem, 0 for none) and this flag says whose it is.
// The panels read and change both through the int references handed to their click
// operations; each panel draws the id it last put onto the cursor with DrawHeldItemPicture.
#pragma once

#include "plat/base.h"

class CGraph;

// 1 while the held id is one of a shop's goods (it goes back to the shop, it is never dropped
// on the map), 0 while it is one of the player's own items. 0 at start.
inline int s_bHeldFromShop = 0;

// Draws the picture of the items package on the back buffer under the cursor: a 32x32 area,
// magenta transparent, its top-left corner 16 pixels left of and above the cursor, clipped to
// the view. The picture goes through the middle layer's corner, the renderer's scratch space,
// on a keyed square, so that a smaller picture brings nothing of what lay there before.
void DrawHeldItemPicture(CGraph* graph, const char* picture, const plat::Point& cursor);
