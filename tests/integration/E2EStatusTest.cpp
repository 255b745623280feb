// The end-to-end status line on the headless game: with VORN_E2E_STATUS naming a file, each frame
// replaces it by one line whose fields are the game's own numbers (state, camera, map, the
// player's cell and numbers, bag, NPCs with their screen points, ground items, missions, stored
// values); without the variable no frame writes anything.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "Map.h"
#include "Role.h"

namespace {

using testsupport::StartedGame;

std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> out;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, sep)) out.push_back(part);
    if (!text.empty() && text.back() == sep) out.emplace_back();
    return out;
}

std::map<std::string, std::string> Fields(const std::string& line) {
    std::map<std::string, std::string> out;
    for (const std::string& f : Split(line, '|')) {
        const auto eq = f.find('=');
        if (eq != std::string::npos) out[f.substr(0, eq)] = f.substr(eq + 1);
    }
    return out;
}

std::string Pair(int a, char sep, int b) { return std::to_string(a) + sep + std::to_string(b); }

struct StatusGame : StartedGame {
    std::string status;
    ~StatusGame() { unsetenv("VORN_E2E_STATUS"); }
    void Watch() {
        status = demo.file("e2e/status.txt");
        std::filesystem::create_directories(demo.file("e2e"));
        setenv("VORN_E2E_STATUS", status.c_str(), 1);
    }
    std::string Line() const { return testsupport::readFile(status); }
};

TEST(E2EStatusTest, EachFrameReplacesTheLineWithTheGamesOwnNumbers) {
    StatusGame g;
    g.Watch();
    ASSERT_TRUE(g.Start());
    ASSERT_TRUE(g.Enter("main.map", 16, 23, 5, 1));
    CGame& game = *g.game;
    game.ChangeMoney(75, 1);
    ASSERT_EQ(game.AddPlayerItem("Red Potion", 2), 1);
    game.AddGroundItem(14, 1000, 800);
    game.AddMission("Wolves of Whisperwood", "Kill five wolves.", 1, "Wolf", 5, 0, 0);
    game.SetVIPInfo("wellUsed", 1);
    game.m_nHeldItem = 4;
    game.m_nTalkNpc = 2;
    game.m_bPollMouse = 0;
    game.RunFrame();

    const std::string line = g.Line();
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line, ended";
    auto f = Fields(line.substr(0, line.size() - 1));
    const int frame = std::stoi(f["frame"]);
    SRoleAttr a;
    game.m_pPlayer->GetAttributes(a);
    const struct {
        const char* key;
        std::string want;
    } cases[] = {
        {"state", std::to_string(game.m_nState)},
        {"camera", Pair(game.m_nCameraX, ',', game.m_nCameraY)},
        {"map", "main.map"},
        {"cell", "16,23"},  // where the new game put the hero, not the readout's frame centre
        {"pos", Pair(game.m_pPlayer->m_nX - game.m_nCameraX, ',', game.m_pPlayer->m_nY - game.m_nCameraY)},
        {"hp", Pair(a.m_nHP, '/', a.m_nHPLimit)},
        {"mp", Pair(a.m_nMP, '/', a.m_nMPLimit)},
        {"level", "1"},
        {"exp", Pair(a.m_nExp, '/', a.m_nNextExp)},
        {"money", "75"},
        {"skill", "1"},
        {"held", "4"},
        {"talknpc", "2"},
        {"poll", "0"},
        {"target", "-1"},
        {"bag", "1x2;0x1;0x1;0x1;0x1;0x1;0x1;0x1;0x1"},
        {"items", "14:" + Pair(1016 - game.m_nCameraX, ',', 816 - game.m_nCameraY)},
        {"missions", "Wolves of Whisperwood:0:0"},
        {"vip", "wellUsed:1"},
    };
    for (const auto& c : cases) EXPECT_EQ(f[c.key], c.want) << c.key;

    // Every living NPC of the village, by number, with its cell and the centre of its frame on
    // the screen.
    const std::vector<std::string> npcs = Split(f["npcs"], ';');
    ASSERT_EQ(npcs.size(), 11u);
    for (const std::string& entry : npcs) {
        const std::vector<std::string> p = Split(entry, ':');
        ASSERT_EQ(p.size(), 6u) << entry;
        CRoleNPC* npc = game.GetNpc(std::stoi(p[0]));
        ASSERT_NE(npc, nullptr) << entry;
        const int height = npc->m_vecFrames.front().m_nHeight;
        const plat::Point at = game.m_pMap->PointToCell(npc->m_nX, npc->m_nY + height / 2 - 16);
        EXPECT_EQ(p[1], npc->m_szName);
        EXPECT_EQ(p[2], npc->GetState());
        EXPECT_EQ(p[3], Pair(at.x, ',', at.y)) << entry;
        EXPECT_EQ(p[4], Pair(npc->m_nX - game.m_nCameraX, ',', npc->m_nY - game.m_nCameraY)) << entry;
        EXPECT_EQ(p[5], std::to_string(npc->m_nHP)) << entry;
    }
    EXPECT_EQ(Split(npcs[0], ':')[1], "Elder Maren");
    // The village places the stone on its cell: the stand-only role stands where it was put.
    for (const SNpcPlacement& p : game.m_pPlacements) {
        if (p.m_nRecord != 11) continue;
        EXPECT_NE(f["npcs"].find("Rune Stone:stand:" + Pair(p.m_nX, ',', p.m_nY)), std::string::npos) << f["npcs"];
    }

    // The next frame replaces the line whole and counts on; no temporary file stays beside it.
    // It names the NPC that the hero was sent to strike.
    game.ChangeMoney(5, 1);
    const int foe = std::stoi(Split(npcs[3], ':')[0]);
    game.m_pPlayer->SetTarget(foe, game.GetNpc(foe));
    game.RunFrame();
    const std::string next = g.Line();
    EXPECT_EQ(next.find('\n'), next.size() - 1);
    f = Fields(next.substr(0, next.size() - 1));
    EXPECT_EQ(std::stoi(f["frame"]), frame + 1);
    EXPECT_EQ(f["money"], "80");
    EXPECT_EQ(f["target"], std::to_string(foe));
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(g.demo.file("e2e")))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"status.txt"});
}

TEST(E2EStatusTest, NamesAreKeptFromTheSeparators) {
    StatusGame g;
    g.Watch();
    ASSERT_TRUE(g.Start());
    ASSERT_TRUE(g.Enter("main.map", 16, 23, 5, 1));
    g.game->SetVIPInfo("a|b;c:d=e", 2);
    g.game->RunFrame();
    const std::string line = g.Line();
    EXPECT_EQ(Fields(line.substr(0, line.size() - 1))["vip"], "a_b_c_d_e:2");
}

TEST(E2EStatusTest, WithoutTheVariableNoFrameWrites) {
    StatusGame g;
    unsetenv("VORN_E2E_STATUS");
    ASSERT_TRUE(g.Start());
    ASSERT_TRUE(g.Enter("main.map", 16, 23, 5, 1));
    for (int i = 0; i < 5; ++i) g.game->RunFrame();
    for (const auto& e : std::filesystem::recursive_directory_iterator(g.demo.path())) {
        const std::string name = e.path().filename().string();
        EXPECT_EQ(name.find("status"), std::string::npos) << name;
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    }
    // The same game writes once the variable is set.
    g.Watch();
    g.game->RunFrame();
    EXPECT_EQ(Fields(g.Line())["map"], "main.map");
}

TEST(E2EStatusTest, AFolderThatIsMissingLeavesTheGameRunning) {
    StartedGame g;
    const std::string path = g.demo.file("no-such-folder/status.txt");
    setenv("VORN_E2E_STATUS", path.c_str(), 1);
    ASSERT_TRUE(g.Start());
    ASSERT_TRUE(g.Enter("main.map", 16, 23, 5, 1));
    EXPECT_GT(g.RunTo(GS_PLAY), 0);
    unsetenv("VORN_E2E_STATUS");
    EXPECT_FALSE(std::filesystem::exists(g.demo.file("no-such-folder")));
}

}  // namespace
