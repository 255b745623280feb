// The script commands on the started game, headless, on the demo data with a script package of
// the test's own: talk and questions with their pauses, sounds and music, tips and the
// tutorial, missions, the named stores, factions and their enmity, and RunScript's failure box.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DemoFixture.h"
#include "Game.h"
#include "Graph.h"
#include "Log.h"
#include "MenuPanels.h"
#include "Mission.h"
#include "PackageWriter.h"
#include "Panel.h"
#include "Script.h"
#include "Sound.h"
#include "Talk.h"
#include "TestSupport.h"
#include "Tip.h"
#include "plat/headless.h"
#include "plat/headless_audio.h"

namespace {

// Each line gets its own CR LF, the last one included, and an empty list gives an empty string;
// {"a","b"} becomes "a\r\na\r\n" with b in place of the second a, that is "a\r\nb\r\n".
std::string Crlf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// Each test gets a fresh headless host and a new game that has been initialised, handed to its
// window and put in play state. Scripts are written into the demo folder's script package before
// each run.
class ScriptCommandsTest : public ::testing::Test {
protected:
    // The host is installed before the game is built, so Init and the window it makes run against
    // the headless platform.
    void SetUp() override {
        host = &plat::headless::install();
        s_nFadeCount = 0;
        CSound::s_bEnabled = false;  // as at program start
        // A package left by an earlier test would otherwise still be found; each test writes its
        // own.
        demo.remove("script.qpk");
        game = std::make_unique<CGame>();
        // A fatal failure here skips the test body, so no test runs on a game that failed to
        // start.
        ASSERT_TRUE(game->Init(nullptr, 1));
        plat::sendMessage(game->m_hWnd, UM_SETGAME, reinterpret_cast<plat::WParam>(game.get()), 0);
        // Play state is set directly so that script commands act as they do in play, without any
        // menu in between.
        game->m_nState = GS_PLAY;
    }
    void TearDown() override {
        // The game is destroyed before the global pointer is cleared, so the global never points
        // at a deleted game. The failure-box test calls this pair by hand to get a fresh game.
        game.reset();
        g_pGame = nullptr;
    }

    // The game's script package, holding these scripts.
    void Scripts(const std::vector<std::pair<std::string, std::vector<std::string>>>& scripts) {
        // The whole package is rewritten on each call, so only the scripts named in this call
        // remain; RunScriptOverAPausedScript puts "a.gsp" and "b.gsp" into one package this way.
        std::vector<std::pair<std::string, std::string>> entries;
        for (const auto& [name, lines] : scripts) entries.emplace_back(name, Crlf(lines));
        testsupport::writeFile(demo.file("script.qpk"), tools::packageBytes(tools::treeFromEntries(entries)));
    }
    // Runs the one script "t.gsp" of these lines, not quietly.
    int Run(const std::vector<std::string>& lines) {
        Scripts({{"t.gsp", lines}});
        // Quiet 0: a failing script shows the error box and ends the game, as the failure-box test
        // checks.
        return game->RunScript("t.gsp", 0);
    }
    // What the game does when the talk box closes: the answer of a question into its
    // variable, then the pause cleared; the next play frame runs the script on.
    void CloseTalk(int answer) {
        // The steps follow the game's own order: leave talk state, drop the box, store the answer,
        // then unpause. An answer of -1 stands for a plain Say with no variable to set.
        game->m_nState = GS_PLAY;
        delete game->m_pTalk;
        game->m_pTalk = nullptr;
        ASSERT_NE(game->m_pScript, nullptr);
        if (answer >= 0) game->m_pScript->SetVar(game->m_strAskVar, answer);
        game->m_pScript->SetPaused(0);
    }
    // Every log message follows the ")----->" marker and runs to the next CR LF. If the last
    // message has no CR LF, find gives npos and substr takes the rest of the file. The next search
    // starts past the marker just read.
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        const std::string text = testsupport::readFile(demo.file(CLog::kFileName));
        const std::string arrow = ")----->";
        for (std::size_t at = text.find(arrow); at != std::string::npos;) {
            const std::size_t from = at + arrow.size();
            const std::size_t end = text.find("\r\n", from);
            out.push_back(text.substr(from, end - from));
            at = text.find(arrow, from);
        }
        return out;
    }
    // Only an exact match of a whole message counts, not a substring.
    bool Logged(const std::string& message) const {
        for (const std::string& m : Messages())
            if (m == message) return true;
        return false;
    }
    // Only messages already queued are handled. A getMessage that returns false means the quit
    // message was reached, so true means the game asked to end. An empty queue with no quit in it
    // gives false.
    bool Quits() {
        plat::Message m;
        while (plat::peekMessage(m)) {
            if (!plat::getMessage(m)) return true;
            plat::dispatchMessage(m);
        }
        return false;
    }
    // The variable of the held script.
    int Var(const char* name) { return game->m_pScript ? game->m_pScript->GetVar(name, false) : -99; }

    // The demo data folder, which holds the log file and the packages written by the tests.
    testsupport::DemoDir demo;
    plat::headless::Host* host = nullptr;
    std::unique_ptr<CGame> game;
};

TEST_F(ScriptCommandsTest, SayShowsTheTalkScreenAndTheScriptWaitsForItsClick) {
    ASSERT_EQ(Run({"Say(\"Elder\",\"Welcome to Kestrune.\",elder.bmp)", "AddNote(after)", "exit"}), 1);
    ASSERT_NE(game->m_pScript, nullptr);
    EXPECT_TRUE(game->m_pScript->m_bPaused);
    EXPECT_EQ(game->m_nState, GS_TALK);
    ASSERT_NE(game->m_pTalk, nullptr);
    EXPECT_EQ(game->m_pTalk->m_pYesButton, nullptr);
    // The trace shows that Say itself put up the talk screen.
    EXPECT_NE(host->allTraces().find("Say:ShowTalk()\n"), std::string::npos);
    EXPECT_TRUE(game->m_vecNotes.empty());

    // The talk screen in the temp surface: the portrait over the lightened strip.
    plat::Surface* temp = game->m_pGraph->m_pSurface[SURFACE_TEMP];
    // One pixel of the lightened strip, compared with a pixel inside the portrait: if they differ,
    // the portrait was drawn over the strip.
    const std::uint16_t strip = temp->rowPointer(talk::kStripTop + 2)[600];
    EXPECT_NE(temp->rowPointer(talk::kPortraitY + 40)[talk::kPortraitX + 40], strip);

    // While paused nothing runs on.
    EXPECT_EQ(game->ContinueScript(), 0);
    EXPECT_TRUE(game->m_vecNotes.empty());

    CloseTalk(-1);
    // After the click the script runs to its end in one call and returns 1. With no script left,
    // the next call returns 0.
    EXPECT_EQ(game->ContinueScript(), 1);
    EXPECT_EQ(game->m_vecNotes, std::vector<std::string>{"* after"});
    EXPECT_EQ(game->m_pScript, nullptr);  // finished and deleted
    EXPECT_EQ(game->ContinueScript(), 0);
}

TEST_F(ScriptCommandsTest, AskStoresTheAnswerBeforeTheScriptGoesOn) {
    // Answer 1 first, then 0. Each pass writes a new package and starts a new script in place of
    // the old one.
    for (int answer : {1, 0}) {
        game->m_vecNotes.clear();
        ASSERT_EQ(Run({"SetInt(help,5)", "Ask(\"Elder\",\"Will you drive off the wolves?\",elder.bmp,help)",
                       "if(help)", "AddNote(yes)", "else", "AddNote(no)", "endif"}),
                  1);
        EXPECT_EQ(game->m_nState, GS_TALK);
        EXPECT_EQ(game->m_strAskVar, "help");
        ASSERT_NE(game->m_pTalk, nullptr);
        EXPECT_NE(game->m_pTalk->m_pYesButton, nullptr);
        EXPECT_NE(game->m_pTalk->m_pNoButton, nullptr);
        // The answer is stored only when the box closes, so the variable still holds the 5 set by
        // SetInt.
        EXPECT_EQ(Var("help"), 5);  // nothing stored yet

        CloseTalk(answer);
        game->ContinueScript();
        EXPECT_EQ(game->m_vecNotes, std::vector<std::string>{answer ? "* yes" : "* no"}) << answer;
    }
}

TEST_F(ScriptCommandsTest, SayAndAskReplaceATalkBoxStillHeld) {
    ASSERT_EQ(Run({"Say(Elder,one,NULL)", "Ask(Elder,two,NULL,x)", "Say(Elder,three,NULL)"}), 1);
    // The first box is still held when the script goes on (the talk click comes later).
    game->m_pScript->SetPaused(0);
    game->ContinueScript();  // Ask stops: x does not exist, and the Say's box stays
    EXPECT_EQ(game->m_pScript, nullptr);
    ASSERT_NE(game->m_pTalk, nullptr);
    EXPECT_EQ(game->m_pTalk->m_pYesButton, nullptr);

    // This time x exists, so the Ask succeeds and its box with Yes and No takes the place of the
    // Say's box.
    ASSERT_EQ(Run({"SetInt(x,0)", "Say(Elder,one,NULL)", "Ask(Elder,two,NULL,x)"}), 1);
    game->m_pScript->SetPaused(0);
    game->ContinueScript();
    ASSERT_NE(game->m_pTalk, nullptr);
    EXPECT_NE(game->m_pTalk->m_pYesButton, nullptr);  // the question's own box
}

TEST_F(ScriptCommandsTest, RunScriptOverAPausedScriptReplacesIt) {
    Scripts({{"a.gsp", {"Say(Elder,wait,NULL)", "AddNote(a)"}}, {"b.gsp", {"AddNote(b)"}}});
    // Script a pauses on its Say and stays held; running b drops it, so a's AddNote never runs.
    // Script b then runs to its end in one call and leaves no script held.
    ASSERT_EQ(game->RunScript("a.gsp", 0), 1);
    ASSERT_NE(game->m_pScript, nullptr);
    ASSERT_EQ(game->RunScript("b.gsp", 0), 1);
    EXPECT_EQ(game->m_pScript, nullptr);
    EXPECT_EQ(game->ContinueScript(), 0);
    EXPECT_EQ(game->m_vecNotes, std::vector<std::string>{"* b"});
}

TEST_F(ScriptCommandsTest, AScriptThatCannotRunShowsItsBoxAndEndsTheGameUnlessQuiet) {
    const struct {
        const char* what;
        std::vector<std::string> lines;
    } cases[] = {
        {"missing", {}},
        {"unpaired", {"AddNote(x)", "if(1)"}},
    };
    for (const auto& c : cases) {
        // The quiet pass comes first. The loud pass ends the game, so it is last in each case and
        // is followed by a fresh game.
        for (int quiet : {1, 0}) {
            SCOPED_TRACE(std::string(c.what) + (quiet ? " quietly" : ""));
            // For the missing case the package holds only another script, so "t.gsp" is not found.
            if (c.lines.empty())
                Scripts({{"other.gsp", {"exit"}}});
            else
                Scripts({{"t.gsp", c.lines}});
            // Boxes are counted before the run, so the loud case must add exactly one box.
            const std::size_t boxes = host->boxes.size();
            EXPECT_EQ(game->RunScript("t.gsp", quiet), 0);
            EXPECT_EQ(game->m_pScript, nullptr);
            EXPECT_TRUE(game->m_vecNotes.empty());
            if (quiet) {
                EXPECT_EQ(host->boxes.size(), boxes);
                EXPECT_FALSE(Quits());
                continue;
            }
            ASSERT_EQ(host->boxes.size(), boxes + 1);
            const plat::headless::BoxRecord& box = host->boxes.back();
            EXPECT_EQ(box.text, "Executing script failed. More details in GameEngine.log");
            EXPECT_EQ(box.caption, "Error");
            EXPECT_EQ(box.type, 0u);  // no icon
            EXPECT_TRUE(box.owned);
            EXPECT_TRUE(Quits());
            // A fresh game for the next case.
            TearDown();
            SetUp();
        }
    }
}

TEST_F(ScriptCommandsTest, PlaySoundPlaysAFileOfTheSoundFolderOnce) {
    auto& audio = plat::headless::audio();
    // SetUp turned sound off, so Init is the one that turned it back on.
    ASSERT_TRUE(CSound::s_bEnabled);
    demo.own("sound/pickup.wav");
    // 41 letters plus ".wav" make 45 bytes, the most a name may have; name46 adds one letter to
    // make 46, one byte too many.
    const std::string name45 = std::string(41, 'p') + ".wav";
    std::filesystem::copy_file(demo.file("sound/pickup.wav"), demo.file("sound/" + name45));
    const std::string name46 = "q" + name45;
    std::filesystem::copy_file(demo.file("sound/pickup.wav"), demo.file("sound/" + name46));

    const struct {
        std::string name;  // as the script writes it
        bool plays;
    } cases[] = {
        {"pickup.wav", true},
        {name45, true},
        {name46, false},
        {"\"..\\sound\\pickup.wav\"", false},
        {"\"\\sound\\pickup.wav\"", false},
        {"\"C:pickup.wav\"", false},
        {"\"a\\..\\pickup.wav\"", false},
        {"missing.wav", false},
        {"\"\"", false},
    };
    for (const auto& c : cases) {
        const std::size_t plays = audio.plays.size();
        host->advance(5000);  // the last effect has ended
        Run({"PlaySound(" + c.name + ")"});
        EXPECT_EQ(audio.plays.size(), plays + (c.plays ? 1 : 0)) << c.name;
    }
    EXPECT_TRUE(Logged("sound " + name46 + " not played: a sound is a file of sound\\ named in at most 45 bytes."));
    EXPECT_TRUE(Logged("sound ..\\sound\\pickup.wav not played: a sound is a file of sound\\ named in at most 45 bytes."));
    // A direct call with an empty name returns 0, and one with a file that exists returns 1.
    EXPECT_EQ(game->PlaySound(""), 0);
    EXPECT_EQ(game->PlaySound("pickup.wav"), 1);
}

TEST_F(ScriptCommandsTest, PlayMusicLoopsATrackOfTheMusicFolder) {
    auto& audio = plat::headless::audio();
    const std::size_t before = audio.music.size();
    // Both paths leave the sound folder, so neither opens nor starts a track, and the music flag
    // stays 0.
    Run({"PlayMusic(\"..\\music\\field.wav\")", "PlayMusic(\"/music/field.wav\")"});
    EXPECT_EQ(audio.music.size(), before);
    EXPECT_EQ(game->m_bMusicStarted, 0);
    EXPECT_TRUE(Logged("music ..\\music\\field.wav not played: music is a file of music\\ named in at most 45 bytes."));

    Run({"PlayMusic(field.wav)"});
    bool opened = false, started = false;
    // Only records made after this run are scanned. A bare name resolves to "music/field.wav"
    // under the music folder.
    for (std::size_t i = before; i < audio.music.size(); ++i) {
        opened |= audio.music[i].kind == plat::headless::MusicRecord::Open && audio.music[i].path == "music/field.wav";
        started |= audio.music[i].kind == plat::headless::MusicRecord::Start;
    }
    EXPECT_TRUE(opened);
    EXPECT_TRUE(started);
    EXPECT_EQ(game->m_bMusicStarted, 1);
}

TEST_F(ScriptCommandsTest, ShowTipAndShowTutorial) {
    // ShowTutorial is accepted with or without parentheses. After both calls the panel holds the
    // demo's 3 pages, not twice that.
    Run({"ShowTip(\"The well is dry.\")", "ShowTutorial", "ShowTutorial()"});
    EXPECT_STREQ(game->m_pGraph->m_pTip->m_szText, "The well is dry.");
    // A tip starts with a timer of 70.
    EXPECT_EQ(game->m_pGraph->m_pTip->m_nTimer, 70);
    ASSERT_NE(game->m_pTutorialPanel, nullptr);
    EXPECT_EQ(game->m_pTutorialPanel->m_vecPages.size(), 3u);

    // A main package without the tutorial's description leaves an empty panel.
    testsupport::writeFile(demo.file("bare.qpk"), tools::packageBytes(tools::treeFromEntries({{"game.ini", ""}})));
    // snprintf keeps the name inside the buffer, ending it with a zero byte.
    std::snprintf(game->m_szMainPack, sizeof game->m_szMainPack, "%s", "bare.qpk");
    Run({"ShowTutorial"});
    EXPECT_TRUE(Logged("Load tutorialpanel.ini failed..."));
    ASSERT_NE(game->m_pTutorialPanel, nullptr);
    EXPECT_TRUE(game->m_pTutorialPanel->m_vecPages.empty());
    // An empty panel answers a click with -2.
    EXPECT_EQ(game->m_pTutorialPanel->OnClick(), -2);
}

TEST_F(ScriptCommandsTest, MissionsAreAddedCheckedAndCounted) {
    // "驱狼": a mission named in GBK.
    const std::string wolves = "\"\xC7\xFD\xC0\xC7\"";
    // The second AddMission uses a name already in the book and is refused. Preset values of 9
    // show that the commands do write. The closing Say keeps the script held so that Var can read
    // its variables; otherwise Var would give -99.
    Run({"AddMission(" + wolves + ",\"Drive off three wolves.\",1,Wolf,3,0,0)",
         "AddMission(" + wolves + ",\"Another text.\",2,\"\",5,0,0)", "SetInt(st,9)", "SetInt(n,9)",
         "CheckMission(" + wolves + ",st)", "GetMissionObjCount(" + wolves + ",n)", "Say(a,b,NULL)"});
    EXPECT_EQ(Var("st"), MS_OPEN);
    EXPECT_EQ(Var("n"), 0);
    ASSERT_EQ(game->m_pMissionSystem->GetMissionCount(), 1);  // the second one was refused
    EXPECT_EQ(game->m_pMissionSystem->GetMissionTexts().front(),
              "* Drive off three wolves.(need to kill <23/> Wolf yet)");

    // Four kills against a need of three: the count still reads 4. The first check gives done-now
    // and the next gives done-before.
    for (int i = 0; i < 4; ++i) game->m_pMissionSystem->OnCount("Wolf", 1);
    Run({"SetInt(n,9)", "SetInt(st,9)", "SetInt(again,9)", "SetInt(none,9)", "SetInt(count,9)",
         "GetMissionObjCount(" + wolves + ",n)", "CheckMission(" + wolves + ",st)", "CheckMission(" + wolves + ",again)",
         "CheckMission(nothing,none)", "GetMissionObjCount(nothing,count)", "Say(a,b,NULL)"});
    EXPECT_EQ(Var("n"), 4);
    EXPECT_EQ(Var("st"), MS_DONE_NOW);
    EXPECT_EQ(Var("again"), MS_DONE_BEFORE);
    // A name with no mission reads MS_NO_MISSION from CheckMission and 0 from GetMissionObjCount.
    EXPECT_EQ(Var("none"), MS_NO_MISSION);
    EXPECT_EQ(Var("count"), 0);

    // A count below 0 reads as 0.
    game->m_pMissionSystem->AddMission("pelts", "Bring pelts.", 0, "Wolf Pelt", 2, 0, 0);
    game->m_pMissionSystem->OnItemLost("Wolf Pelt");
    EXPECT_EQ(game->GetMissionObjCount("pelts"), 0);
}

TEST_F(ScriptCommandsTest, TheNamedStoresNotesHonourAndFactions) {
    // "小红" in GBK
    const std::string girl = "\xD0\xA1\xBA\xEC";
    // Mira goes 5 then 3 (5 minus 2). Adding 0 still makes an entry for the second name. Names
    // never stored read 0. The factions list is Village twice, Guild, Village removed, an unknown
    // name removed, then Village again.
    Run({"AddGirlLove(Mira,5)", "SubGirlLove(Mira,2)", "AddGirlLove(\"" + girl + "\",0)", "SetInt(l,9)",
         "GetGirlLove(Mira,l)", "SetInt(u,9)", "GetGirlLove(Nobody,u)", "SetVIPInfo(wellUsed,1)", "SetInt(v,9)",
         "GetVIPInfo(wellUsed,v)", "SetInt(w,9)", "GetVIPInfo(other,w)", "AddNote(first)", "AddNote(\"second one\")",
         "AddHonor(\"Friend of the village\")", "AddHonor(second)", "AddFaction(Village)", "AddFaction(Village)",
         "AddFaction(Guild)", "RemoveFaction(Village)", "RemoveFaction(Nobody)", "AddFaction(Village)",
         "Say(a,b,NULL)"});
    EXPECT_EQ(game->m_mapGirlLove, (CNameStore{{"Mira", 3}, {girl, 0}}));
    EXPECT_EQ(Var("l"), 3);
    EXPECT_EQ(Var("u"), 0);
    EXPECT_EQ(game->m_mapVIPInfo, (CNameStore{{"wellUsed", 1}}));
    EXPECT_EQ(Var("v"), 1);
    EXPECT_EQ(Var("w"), 0);
    // Notes are put in front, newest first; honours keep the order in which they were added.
    EXPECT_EQ(game->m_vecNotes, (std::vector<std::string>{"* second one", "* first"}));
    EXPECT_EQ(game->m_vecHonour, (std::vector<std::string>{"Friend of the village", "second"}));
    EXPECT_EQ(game->m_vecFactions, (std::vector<std::string>{"", "Guild", "Village"}));
    const std::string traces = host->allTraces();
    // The trace records each change, so the 5 between the two steps shows up too.
    EXPECT_NE(traces.find("Mira's love degree:5\n"), std::string::npos);
    EXPECT_NE(traces.find("Mira's love degree:3\n"), std::string::npos);
    EXPECT_EQ(game->ChangeFaction("Guild", 1), 0);
    EXPECT_EQ(game->ChangeFaction("Nobody", 0), 0);
}

TEST_F(ScriptCommandsTest, EnmityCrossingTheFeudLineGivesATipAndANote) {
    const std::string tipFeud = "\xCE\xD2\xD3\xEB" "Bandits" "\xBD\xE1\xD4\xB9\xA3\xAC\xD2\xD4\xBA\xF3\xBF\xC9\xD2\xAA"
                                "\xB6\xE0\xB6\xE0\xCC\xE1\xB7\xC0";
    const std::string noteFeud = "* \xCE\xD2\xD3\xEB<2Bandits/>\xBD\xE1\xD4\xB9\xA3\xAC\xCF\xD6\xD4\xDA" "Bandits"
                                 "\xB5\xC4\xC8\xCB\xBC\xFB\xB5\xBD\xCE\xD2\xBE\xCD\xBB\xE1\xC0\xB4\xD5\xD2\xCE\xD2\xB5"
                                 "\xC4\xC2\xE9\xB7\xB3\xA3\xAC\xD2\xD4\xBA\xF3\xBF\xC9\xD2\xAA\xB6\xE0\xB6\xE0\xCC\xE1"
                                 "\xB7\xC0\xC1\xCB";
    const std::string tipPeace = "\xCE\xD2\xD3\xEB" "Bandits" "\xBA\xCD\xBD\xE2\xA3\xAC\xB2\xBB\xB9\xFD\xD7\xEE\xBD\xFC"
                                 "\xBB\xB9\xCA\xC7\xC9\xD9\xC8\xA5\xC8\xC7\xCB\xFB\xC3\xC7\xCE\xAA\xBA\xC3";
    const std::string notePeace = "* \xCE\xD2\xD3\xEB<2Bandits/>\xBA\xCD\xBD\xE2\xA3\xAC\xB2\xBB\xD3\xC3\xD4\xD9\xB5\xA3"
                                  "\xD0\xC4" "Bandits" "\xB5\xC4\xC8\xCB\xBC\xFB\xCE\xD2\xBE\xCD\xD5\xD2\xCE\xD2\xB5\xC4"
                                  "\xC2\xE9\xB7\xB3\xA3\xAC\xB2\xBB\xB9\xFD\xD7\xEE\xBD\xFC\xBB\xB9\xCA\xC7\xC9\xD9\xC8"
                                  "\xA5\xC8\xC7\xCB\xFB\xC3\xC7\xCE\xAA\xBA\xC3";
    const struct {
        int start;
        const char* command;
        int after;
        std::string tip, note;  // empty: none
    } cases[] = {
        {30, "AddFactionEnmity(Bandits,30)", 60, tipFeud, noteFeud},
        {60, "AddFactionEnmity(Bandits,10)", 70, "", ""},
        {0, "AddFactionEnmity(Bandits,50)", 50, tipFeud, noteFeud},
        {0, "AddFactionEnmity(Bandits,49)", 49, "", ""},
        {60, "SubFactionEnmity(Bandits,10)", 50, "", ""},
        {50, "SubFactionEnmity(Bandits,1)", 49, tipPeace, notePeace},
        {60, "AddFactionEnmity(Bandits,0-20)", 40, "", ""},  // the other way: no word
        {40, "SubFactionEnmity(Bandits,0-20)", 60, "", ""},
        {49, "SubFactionEnmity(Bandits,0)", 49, "", ""},
    };
    for (const auto& c : cases) {
        game->m_mapFactionEnmity["Bandits"] = c.start;
        game->m_vecNotes.clear();
        STip* tip = game->m_pGraph->m_pTip;
        // The tip and the notes are cleared each time, so only words from this command can match.
        tip->m_szText[0] = 0;
        tip->m_nTimer = 0;
        Run({c.command});
        EXPECT_EQ(game->m_mapFactionEnmity["Bandits"], c.after) << c.command;
        EXPECT_EQ(tip->m_szText, c.tip) << c.command;
        EXPECT_EQ(game->m_vecNotes.empty() ? std::string() : game->m_vecNotes.front(), c.note) << c.command;
        // Every change leaves its new value in the trace, whether or not the line was crossed.
        EXPECT_NE(host->allTraces().find("Bandits's enmity:" + std::to_string(c.after) + "\n"), std::string::npos);
    }

    // A faction name of any length is kept whole, twice, in the note.
    const std::string longName(60, 'B');
    // 0+50 crosses the line, so the feud note is made with the 60-letter name.
    game->ChangeFactionEnmity(longName.c_str(), 50, 1);
    std::string expected = noteFeud;
    for (std::size_t at = expected.find("Bandits"); at != std::string::npos; at = expected.find("Bandits", at))
        expected.replace(at, 7, longName), at += longName.size();
    ASSERT_FALSE(game->m_vecNotes.empty());
    EXPECT_EQ(game->m_vecNotes.front(), expected);
}

}  // namespace
