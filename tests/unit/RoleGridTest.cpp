// The grid that finds the role at a point in a long draw list: for crowds of roles with frames
// of every size, some without frames or without a role, dying ones, the player anywhere in the
// list, positions off the layers and many of equal height, it finds at every point the role
// that a walk over the list finds, also after roles have stepped, changed frames or gone.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Collision.h"
#include "Game.h"
#include "Role.h"
#include "TestSupport.h"
#include "plat/headless.h"

namespace {

struct Scene {
    std::vector<std::unique_ptr<CRole>> roles;
    std::vector<SRoleNode> nodes;
    std::mt19937 random;

    explicit Scene(unsigned seed) : random(seed) {}
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    bool Chance(int percent) { return Pick(1, 100) <= percent; }

    void SetState(CRole& role) {
        const int r = Pick(1, 100);
        const char* state = r <= 8 ? "die" : r <= 12 ? "dieout" : r <= 60 ? "walk" : "stand";
        std::memset(role.m_szState, 0, sizeof role.m_szState);
        std::strcpy(role.m_szState, state);
    }
    void SetFrame(CRole& role) {
        role.m_nCurFrame = role.m_vecFrames.empty() || Chance(5) ? -1 : Pick(0, static_cast<int>(role.m_vecFrames.size()) - 1);
    }
    // A crowd about a few spots, heights on a coarse step so that many are equal.
    plat::Point Place(const std::vector<plat::Point>& spots) {
        if (Chance(3)) return {Pick(-5000, 8000), Pick(-5000, 8000)};
        const plat::Point s = spots[static_cast<std::size_t>(Pick(0, static_cast<int>(spots.size()) - 1))];
        return {s.x + Pick(-120, 120), s.y + 4 * Pick(-30, 30)};
    }

    // `count` nodes, one of them the player's, as a draw list.
    void Build(int count) {
        std::vector<plat::Point> spots;
        for (int i = 0; i < 4; ++i) spots.push_back({Pick(-100, 3300), Pick(-100, 1700)});
        const int player = Chance(90) ? Pick(0, count - 1) : -1;
        nodes.assign(static_cast<std::size_t>(count), SRoleNode{});
        for (int i = 0; i < count; ++i) {
            SRoleNode& node = nodes[static_cast<std::size_t>(i)];
            node.m_nIndex = i == player ? 0 : i + 1;
            node.m_pNext = i + 1 < count ? &nodes[static_cast<std::size_t>(i) + 1] : nullptr;
            if (i != player && Chance(4)) continue;  // a node whose role was deleted
            auto role = std::make_unique<CRole>("none.pmg", "r", 0, 0, 1, 1, 0);
            if (!Chance(4)) {
                const int frames = Pick(1, 3);
                for (int f = 0; f < frames; ++f) {
                    SPmgFrame frame{};
                    const bool wide = Chance(3);
                    frame.m_nWidth = wide ? Pick(257, 640) : (Chance(70) ? 64 : Pick(1, 256));
                    frame.m_nHeight = wide ? Pick(1, 640) : (Chance(60) ? 64 + 32 * Pick(0, 1) : Pick(1, 256));
                    role->m_vecFrames.push_back(frame);
                }
            }
            SetFrame(*role);
            SetState(*role);
            const plat::Point p = Place(spots);
            role->m_nX = p.x;
            role->m_nY = p.y;
            role->m_nIndex = node.m_nIndex;
            node.m_pRole = role.get();
            roles.push_back(std::move(role));
        }
    }

    // The grid agrees with the walk at points about the roles and anywhere.
    void Expect(const collision::CRoleGrid& grid, const std::string& what) {
        for (int k = 0; k < 400; ++k) {
            plat::Point q{Pick(-300, 3500), Pick(-300, 1900)};
            if (!Chance(10)) {
                const SRoleNode& n = nodes[static_cast<std::size_t>(Pick(0, static_cast<int>(nodes.size()) - 1))];
                if (n.m_pRole) q = {n.m_pRole->m_nX + Pick(-340, 340), n.m_pRole->m_nY + Pick(-340, 340)};
            }
            for (const bool player : {false, true})
                ASSERT_EQ(grid.RoleAt(q.x, q.y, player), collision::RoleAtPoint(nodes.data(), q.x, q.y, player))
                    << what << " at " << q.x << "," << q.y << (player ? " with the player" : "");
        }
    }
};

TEST(RoleGridTest, FindsTheRoleThatTheWalkFindsAndKeepsDoingSoAsRolesStep) {
    testsupport::TempDir dir;
    plat::headless::install();
    for (unsigned seed = 1; seed <= 12; ++seed) {
        Scene s(seed);
        s.Build(seed % 3 == 0 ? 600 : 60 + 20 * static_cast<int>(seed));
        collision::CRoleGrid grid;
        grid.Build(s.nodes.data());
        s.Expect(grid, "seed " + std::to_string(seed) + " as built");
        // Each role in the list's order takes a step as the world step's roles do, is filed
        // again, and is looked for at once: small steps, jumps across cells and off the layers,
        // new frames and states, and roles that go (their nodes stay without them).
        for (int round = 0; round < 3; ++round) {
            for (std::size_t order = 0; order < s.nodes.size(); ++order) {
                SRoleNode& node = s.nodes[order];
                if (!node.m_pRole || !s.Chance(60)) continue;
                CRole& role = *node.m_pRole;
                if (s.Chance(80)) {
                    role.m_nX += s.Pick(-6, 6);
                    role.m_nY += s.Pick(-6, 6);
                } else {
                    role.m_nX = s.Pick(-400, 3600);
                    role.m_nY = s.Pick(-400, 2000);
                }
                if (s.Chance(20)) s.SetFrame(role);
                if (s.Chance(10)) s.SetState(role);
                if (s.Chance(3)) {
                    // Gone: forgotten at once, its node filed again or not.
                    grid.Forget(node.m_pRole);
                    node.m_pRole = nullptr;
                    if (s.Chance(50)) continue;
                }
                grid.Refile(order);
                if (order % 97 == 0) s.Expect(grid, "seed " + std::to_string(seed) + " in round " + std::to_string(round));
            }
            s.Expect(grid, "seed " + std::to_string(seed) + " after round " + std::to_string(round));
        }
        // Built again over the list as it stands now.
        grid.Build(s.nodes.data());
        s.Expect(grid, "seed " + std::to_string(seed) + " built again");
    }
}

}  // namespace
