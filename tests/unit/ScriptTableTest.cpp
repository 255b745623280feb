// The game's rows of the script table, run by the interpreter on a game object that is
// constructed but not started: the mission kind that AddMission refuses, and the rows' names
// beside the language's own.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Game.h"
#include "Mission.h"
#include "ScriptFixture.h"
#include "ScriptTable.h"

namespace {

// "脚本第 %d 行错误：第 3 个参数的取值应在0与2之间\n"
std::string BadKind(int line) {
    return "\xBD\xC5\xB1\xBE\xB5\xDA " + std::to_string(line) + " \xD0\xD0\xB4\xED\xCE\xF3\xA3\xBA\xB5\xDA 3 \xB8\xF6"
           "\xB2\xCE\xCA\xFD\xB5\xC4\xC8\xA1\xD6\xB5\xD3\xA6\xD4\xDA" "0" "\xD3\xEB" "2" "\xD6\xAE\xBC\xE4\n";
}

// Scripts run with the game's rows on a game object of their own.
struct GameBench : ScriptFolder {
    std::unique_ptr<CGame> game = std::make_unique<CGame>();

    GameBench() { std::snprintf(game->m_szScriptPack, sizeof game->m_szScriptPack, "%s", "script.qpk"); }
    // script.qpk holding the one script "t.gsp", and a script object for it.
    std::unique_ptr<CScript> load(const std::string& text) {
        pack({{"t.gsp", text}});
        return std::make_unique<CScript>("t.gsp", game.get(), "script.qpk", GameScriptCommands());
    }
};

TEST(ScriptGameRows, AMissionKindOutside0To2IsLoggedWithItsLineAndStops) {
    const struct {
        std::vector<std::string> lines;
        std::string message;
        bool logged;  // false: the script stops without this message
    } cases[] = {
        {{"SetInt(k,3)", "AddMission(m,t,k,x,1,0,0)"}, BadKind(2), true},
        // A kind of -1 is a bad argument: the command stops before its range is tested.
        {{"AddMission(m,t,0-1,x,1,0,0)"}, BadKind(1), false},
        {{"AddMission(m,t,3,x,1,0,0)"}, BadKind(1), true},
    };
    for (const auto& c : cases) {
        GameBench bench;
        auto s = bench.load(crlf(c.lines));
        EXPECT_EQ(s->Run(), 1);
        EXPECT_TRUE(s->IsFinished());
        EXPECT_EQ(bench.logged(c.message), c.logged) << c.lines.back();
        EXPECT_EQ(bench.game->m_pMissionSystem->GetMissionCount(), 0);
    }
}

TEST(ScriptGameRows, AMissionKindOfMinus2IsOutOfRange) {
    GameBench bench;
    // -2 is no literal: 1-3 computes it.
    auto s = bench.load(crlf({"AddMission(m,t,1-3,x,1,0,0)"}));
    s->Run();
    EXPECT_TRUE(bench.logged(BadKind(1)));
}

TEST(ScriptGameRows, EachNameIsTheGamesOnceAndNoneIsTheLanguages) {
    std::set<std::string> names;
    for (const SScriptCommand& row : GameScriptCommands()) {
        EXPECT_TRUE(names.insert(row.szName).second) << row.szName;
        EXPECT_EQ(FindScriptCommand(row.szName, {}), nullptr) << row.szName;
        EXPECT_EQ(FindScriptCommand(row.szName, GameScriptCommands()), &row) << row.szName;
    }
    // The script language has 63 commands, the twenty attribute commands among them.
    EXPECT_EQ(names.size() + LanguageCommands().size(), 63u);
}

}  // namespace
