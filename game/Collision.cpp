#include "Collision.h"

#include <cstdint>
#include <cstring>

#include "Game.h"
#include "Map.h"
#include "Role.h"
#include "plat/surface.h"

namespace {

bool Is(const CRole& role, const char* state) { return std::strcmp(role.GetState(), state) == 0; }

}  // namespace

namespace collision {

int RoleAtPoint(const SRoleNode* first, int x, int y, bool includePlayer) {
    const CRole* best = nullptr;
    int number = -1;
    for (const SRoleNode* node = first; node; node = node->m_pNext) {
        const CRole* role = node->m_pRole;
        if (!role || (node->m_nIndex == 0 && !includePlayer) || Is(*role, "die") || Is(*role, "dieout")) continue;
        if (!role->GetRect().contains({x, y})) continue;
        if (node->m_nIndex == 0) return 0;
        // The lowest role on the screen wins; among equal heights the earlier one stays.
        if (!best || role->m_nY > best->m_nY) {
            best = role;
            number = node->m_nIndex;
        }
    }
    return number;
}

bool IsKeyPixel(const plat::Surface* middle, int x, int y) {
    // Nothing is drawn outside the layer: a step point below its last row or a cursor dragged
    // out of the window finds no role's pixel there.
    if (!middle || x < 0 || y < 0 || x >= middle->width() || y >= middle->height()) return true;
    const std::uint16_t key = middle->hasColourKey() ? middle->colourKey() : std::uint16_t{0xF81F};
    return middle->rowPointer(y)[x] == key;
}

SStep TestStep(const SRoleNode* first, const CRole& role, int number, const CMap& map, const plat::Surface* middle) {
    SStep s;
    if (!Is(role, "walk") && !Is(role, "run")) return s;
    const bool player = number == 0;
    s.point = role.GetNextStepPoint(role.GetState());
    s.found = RoleAtPoint(first, s.point.x, s.point.y, !player);
    s.blocker = s.found;
    if (player && s.found != -1 && IsKeyPixel(middle, s.point.x, s.point.y)) s.blocker = -1;
    s.cross = map.GetCellFlag(s.point.x, s.point.y);
    s.free = s.cross != 0 && (s.blocker == -1 || s.blocker == number);
    s.flags = static_cast<int>((static_cast<unsigned>(s.blocker) << 16) | (s.free ? 1u : 0u));
    return s;
}

}  // namespace collision
