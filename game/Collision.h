// The collision rule of the world step: which role of the draw list stands at a layer point,
// and the flags a walking or running role's next step gets from the roles drawn so far and the
// map's walk flags. CGame::DrawRole moves the roles by it; tests that move roles without a game
// object use the same rule.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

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

// The roles of the draw list filed by where they stand, so that the role at a point is found
// among the roles near it instead of among all of them: each role goes into the cell of a grid
// over the layers that holds its position (roles off the layers into the edge cells), each
// cell kept from the lowest role on the screen up, and a point is looked for in the cells
// within the largest half-frame of the roles filed, in each from the lowest role that could
// hold it until one does. The player, and a role whose frames reach more than kWide pixels
// from its position, are looked at for every point. RoleAt gives what RoleAtPoint gives for
// the list it was built from, as long as every role that moved since has been filed again: the
// world step does so after each role's own step, the only time a role's position changes
// while the list stands.
class CRoleGrid {
public:
    static constexpr int kCellSide = 32;
    static constexpr int kWide = 128;

    // Files the nodes of the draw list from `first` on, in their order.
    void Build(const SRoleNode* first);
    // Files the node of that place in the list (0 the first) again where its role stands.
    void Refile(std::size_t order);
    int RoleAt(int x, int y, bool includePlayer) const;
    // A role about to be deleted: what the grid knows of it goes (its frames' reach, kept
    // from one list to the next).
    void Forget(const CRole* role);

private:
    struct SEntry {
        const SRoleNode* node;
        int cell;  // -1: in no cell (no role, no frames, the player or a wide role)
        int x, y;  // the position it was filed at
    };
    struct SFiled {
        int y;
        int order;
        int x;
    };
    struct SReach {
        int x, y;  // -1 for a role without frames
    };
    SReach ReachOf(const CRole& role);
    void Remove(std::size_t order);
    void Insert(std::size_t order);

    std::vector<SEntry> m_entries;                 // by place in the list
    std::vector<std::vector<SFiled>> m_cells;      // lowest first, the earlier of equal heights first
    std::vector<int> m_always;                     // places in the list
    std::vector<int> m_touched;                    // the cells filled by Build
    int m_nReachX = 0;                             // the largest half-frame of the roles in cells
    int m_nReachY = 0;
    std::unordered_map<const CRole*, SReach> m_reach;
};

// True for a draw list long enough that a grid finds its roles sooner than a walk does.
bool WorthAGrid(const SRoleNode* first);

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
// The same test with the roles found through a grid built from the draw list.
SStep TestStep(const CRoleGrid& grid, const CRole& role, int number, const CMap& map, const plat::Surface* middle);

}  // namespace collision
