#include "Collision.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "Game.h"
#include "Map.h"
#include "MapFormat.h"
#include "Role.h"
#include "plat/surface.h"

namespace {

bool Is(const CRole& role, const char* state) { return std::strcmp(role.GetState(), state) == 0; }

// The grid's cells cover the layers; a position off them goes into the nearest edge cell.
constexpr int kColumns = mapfile::kLayerWidth / collision::CRoleGrid::kCellSide;
constexpr int kRows = mapfile::kLayerHeight / collision::CRoleGrid::kCellSide;

int Column(long long x) {
    return x < 0 ? 0 : static_cast<int>(std::min<long long>(x / collision::CRoleGrid::kCellSide, kColumns - 1));
}
int Row(long long y) {
    return y < 0 ? 0 : static_cast<int>(std::min<long long>(y / collision::CRoleGrid::kCellSide, kRows - 1));
}

// Whether the node's role is one the search at a point looks at, and holds the point.
bool Holds(const SRoleNode& node, int x, int y, bool includePlayer) {
    const CRole* role = node.m_pRole;
    if (!role || (node.m_nIndex == 0 && !includePlayer)) return false;
    if (!role->GetRect().contains({x, y})) return false;
    return !Is(*role, "die") && !Is(*role, "dieout");
}

// The best role found so far by the rule of the search at a point: the player at once, else
// the lowest on the screen, the earlier in the list among equal heights (`order` its place).
struct SBest {
    const SRoleNode* node = nullptr;
    int order = 0;
    bool player = false;
    void Offer(const SRoleNode& n, int place) {
        if (n.m_nIndex == 0) {
            player = true;
            return;
        }
        if (!node || n.m_pRole->m_nY > node->m_pRole->m_nY || (n.m_pRole->m_nY == node->m_pRole->m_nY && place < order)) {
            node = &n;
            order = place;
        }
    }
    int Number() const { return player ? 0 : node ? node->m_nIndex : -1; }
};

// The cells keep their roles lowest first, the earlier in the list first among equal heights.
struct SLowerFirst {
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
        return a.y > b.y || (a.y == b.y && a.order < b.order);
    }
};

// Below this many nodes the grid costs more than it saves: the list is walked.
constexpr std::size_t kGridFrom = 48;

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

CRoleGrid::SReach CRoleGrid::ReachOf(const CRole& role) {
    // A role's frames do not change while it lives: their reach is taken once.
    if (auto it = m_reach.find(&role); it != m_reach.end()) return it->second;
    SReach r{-1, -1};
    for (const SPmgFrame& f : role.m_vecFrames) {
        r.x = std::max(r.x, f.m_nWidth / 2);
        r.y = std::max(r.y, f.m_nHeight / 2);
    }
    m_reach.emplace(&role, r);
    return r;
}

void CRoleGrid::Forget(const CRole* role) { m_reach.erase(role); }

void CRoleGrid::Build(const SRoleNode* first) {
    for (int cell : m_touched) m_cells[static_cast<std::size_t>(cell)].clear();
    m_touched.clear();
    m_entries.clear();
    m_always.clear();
    if (m_cells.size() != static_cast<std::size_t>(kColumns * kRows)) m_cells.assign(kColumns * kRows, {});
    m_nReachX = m_nReachY = 0;
    for (const SRoleNode* node = first; node; node = node->m_pNext) m_entries.push_back(SEntry{node, -1, 0, 0});
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const SRoleNode& node = *m_entries[i].node;
        if (!node.m_pRole) continue;
        const SReach r = ReachOf(*node.m_pRole);
        if (r.x < 0) continue;
        if (node.m_nIndex == 0 || r.x > kWide || r.y > kWide) {
            m_always.push_back(static_cast<int>(i));
            continue;
        }
        m_nReachX = std::max(m_nReachX, r.x);
        m_nReachY = std::max(m_nReachY, r.y);
        SEntry& e = m_entries[i];
        e.cell = Row(node.m_pRole->m_nY) * kColumns + Column(node.m_pRole->m_nX);
        e.x = node.m_pRole->m_nX;
        e.y = node.m_pRole->m_nY;
        std::vector<SFiled>& cell = m_cells[static_cast<std::size_t>(e.cell)];
        if (cell.empty()) m_touched.push_back(e.cell);
        cell.push_back(SFiled{e.y, static_cast<int>(i), e.x});
    }
    for (int cell : m_touched) {
        std::vector<SFiled>& v = m_cells[static_cast<std::size_t>(cell)];
        std::sort(v.begin(), v.end(), SLowerFirst{});
    }
}

void CRoleGrid::Insert(std::size_t order) {
    SEntry& e = m_entries[order];
    const CRole& role = *e.node->m_pRole;
    e.cell = Row(role.m_nY) * kColumns + Column(role.m_nX);
    e.x = role.m_nX;
    e.y = role.m_nY;
    std::vector<SFiled>& cell = m_cells[static_cast<std::size_t>(e.cell)];
    if (cell.empty()) m_touched.push_back(e.cell);
    const SFiled filed{e.y, static_cast<int>(order), e.x};
    cell.insert(std::lower_bound(cell.begin(), cell.end(), filed, SLowerFirst{}), filed);
}

void CRoleGrid::Remove(std::size_t order) {
    SEntry& e = m_entries[order];
    std::vector<SFiled>& cell = m_cells[static_cast<std::size_t>(e.cell)];
    const SFiled filed{e.y, static_cast<int>(order), e.x};
    const auto it = std::lower_bound(cell.begin(), cell.end(), filed, SLowerFirst{});
    if (it != cell.end() && it->order == filed.order) cell.erase(it);
    e.cell = -1;
}

void CRoleGrid::Refile(std::size_t order) {
    if (order >= m_entries.size()) return;
    SEntry& e = m_entries[order];
    // In no cell (no frames, the player, a wide role): it is looked at for every point anyway.
    if (e.cell < 0) return;
    const CRole* role = e.node->m_pRole;
    if (!role) {
        Remove(order);
        return;
    }
    if (role->m_nX == e.x && role->m_nY == e.y) return;
    if (role->m_nY == e.y && Row(role->m_nY) * kColumns + Column(role->m_nX) == e.cell) {
        // Moved across within its cell: its place among the cell's roles stays.
        std::vector<SFiled>& cell = m_cells[static_cast<std::size_t>(e.cell)];
        const auto it = std::lower_bound(cell.begin(), cell.end(), SFiled{e.y, static_cast<int>(order), e.x}, SLowerFirst{});
        if (it != cell.end() && it->order == static_cast<int>(order)) it->x = e.x = role->m_nX;
        return;
    }
    Remove(order);
    Insert(order);
}

int CRoleGrid::RoleAt(int x, int y, bool includePlayer) const {
    SBest best;
    for (int order : m_always) {
        const SRoleNode& node = *m_entries[static_cast<std::size_t>(order)].node;
        if (Holds(node, x, y, includePlayer)) best.Offer(node, order);
    }
    if (best.player) return 0;
    // A role holds the point only where its position lies within its reach of the point: in
    // each cell from the lowest role that could hold it up, until one does or the roles left
    // are higher than the best found.
    const long long px = x, py = y;
    const int left = Column(px - m_nReachX), right = Column(px + m_nReachX);
    const int top = Row(py - m_nReachY), bottom = Row(py + m_nReachY);
    const SFiled lowest{static_cast<int>(std::min<long long>(py + m_nReachY, INT_MAX)), -1, 0};
    // The lowest rows first: the first role found there leaves little of the rows above.
    for (int row = bottom; row >= top; --row)
        for (int column = left; column <= right; ++column) {
            const std::vector<SFiled>& cell = m_cells[static_cast<std::size_t>(row * kColumns + column)];
            for (auto it = std::lower_bound(cell.begin(), cell.end(), lowest, SLowerFirst{}); it != cell.end(); ++it) {
                if (it->y < py - m_nReachY) break;
                if (best.node && SLowerFirst{}(SFiled{best.node->m_pRole->m_nY, best.order, 0}, *it)) break;
                if (it->x < px - m_nReachX || it->x > px + m_nReachX) continue;
                const SRoleNode& node = *m_entries[static_cast<std::size_t>(it->order)].node;
                if (Holds(node, x, y, includePlayer)) {
                    best.Offer(node, it->order);
                    break;
                }
            }
        }
    return best.Number();
}

bool WorthAGrid(const SRoleNode* first) {
    std::size_t nodes = 0;
    for (const SRoleNode* node = first; node && nodes < kGridFrom; node = node->m_pNext) ++nodes;
    return nodes >= kGridFrom;
}

bool IsKeyPixel(const plat::Surface* middle, int x, int y) {
    // Nothing is drawn outside the layer: a step point below its last row or a cursor dragged
    // out of the window finds no role's pixel there.
    if (!middle || x < 0 || y < 0 || x >= middle->width() || y >= middle->height()) return true;
    const std::uint16_t key = middle->hasColourKey() ? middle->colourKey() : std::uint16_t{0xF81F};
    return middle->rowPointer(y)[x] == key;
}

// The step rule, with the role at a point found by `find` (x, y, include the player).
template <class Find>
SStep TestStepWith(const Find& find, const CRole& role, int number, const CMap& map, const plat::Surface* middle) {
    SStep s;
    if (!Is(role, "walk") && !Is(role, "run")) return s;
    const bool player = number == 0;
    s.point = role.GetNextStepPoint(role.GetState());
    s.found = find(s.point.x, s.point.y, !player);
    s.blocker = s.found;
    if (player && s.found != -1 && IsKeyPixel(middle, s.point.x, s.point.y)) s.blocker = -1;
    s.cross = map.GetCellFlag(s.point.x, s.point.y);
    s.free = s.cross != 0 && (s.blocker == -1 || s.blocker == number);
    s.flags = static_cast<int>((static_cast<unsigned>(s.blocker) << 16) | (s.free ? 1u : 0u));
    return s;
}

SStep TestStep(const SRoleNode* first, const CRole& role, int number, const CMap& map, const plat::Surface* middle) {
    return TestStepWith([first](int x, int y, bool player) { return RoleAtPoint(first, x, y, player); }, role, number,
                        map, middle);
}

SStep TestStep(const CRoleGrid& grid, const CRole& role, int number, const CMap& map, const plat::Surface* middle) {
    return TestStepWith([&grid](int x, int y, bool player) { return grid.RoleAt(x, y, player); }, role, number, map,
                        middle);
}

}  // namespace collision
