// The collision rule of the world step: which role of the draw list stands at a layer point,
// and the flags a walking or running role's next step gets from the roles drawn so far and the
// map's walk flags. CGame::DrawRole moves the roles by it; tests that move roles without a game
// object use the same rule.
#pragma once

#include "plat/base.h"

class CMap;
class CRole;
struct SRoleNode;
namespace plat {
class Surface;
}

namespace collision {

// The role of the draw list, from `first` on, whose frame rectangle holds the layer point (left
// and top edges in): nodes without a role, the player's node unless includePlayer, and the
// dying are skipped; the player at once, else the lowest NPC on the screen (the earlier one
// among equal heights). Its role number, -1 for none.
int RoleAtPoint(const SRoleNode* first, int x, int y, bool includePlayer);

// True when nothing is drawn at the point of the middle layer: its colour key, or a point off
// the layer.
bool IsKeyPixel(const plat::Surface* middle, int x, int y);

// The test of a role's next step (CRole::GetNextStepPoint for its state).
struct SStep {
    plat::Point point;  // the step point
    int found = -1;     // the role at it (the player included when the mover is an NPC), -1 none
    int blocker = -1;   // found, but -1 when the mover is the player and the point is transparent
    int cross = 0;      // the map's walk flag under the point
    bool free = false;  // the map lets the role in and nobody else stands there
    int flags = 0;      // for CRole::Update: blocker in the high 16 bits, bit 0 when free
};
// For the role of role number `number` (0 the player): an NPC is held by any role whose frame
// holds the point, the player only by a pixel already drawn on the middle layer in this frame
// (a role's or an item's, not the transparent corner of a frame). A role that neither walks
// nor runs gets flags 0.
SStep TestStep(const SRoleNode* first, const CRole& role, int number, const CMap& map, const plat::Surface* middle);

}  // namespace collision
