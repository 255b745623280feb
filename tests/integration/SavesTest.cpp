// Saving and loading on the demo game: a late game in the village saved and loaded back from
// the in-game menu and from the main menu (stacks re-flowed, sub-bags closed up, the dead NPC
// gone, the others once, rain), the exact bytes of a small save, the save and load panels'
// captions, every truncation and a table of corrupt saves refused with the game unchanged, a
// save that breaks between the request and the load, and writes that fail on the way.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "Graph.h"
#include "ItemPack.h"
#include "MenuPanels.h"
#include "Mission.h"
#include "PlayerPanel.h"
#include "Role.h"
#include "DataBase.h"
#include "DataBaseWriter.h"
#include "Panel.h"
#include "SaveFile.h"
#include "Skill.h"
#include "Talk.h"
#include "Tip.h"
#include "WorldFixture.h"
#include "plat/bytes.h"
#include "plat/surface.h"
#include "plat/window.h"

namespace {

using testsupport::StartedGame;

// Demo items by id (content/data/items.tsv).
enum : int {
    // Item ids as the tests below use them. An id with no name here, such as the raw 5 put into
    // the pouch in Prepare, is used only as a number that must survive a round trip.
    RED_POTION = 1,
    BLUE_POTION = 2,
    SHORT_SWORD = 4,
    LEATHER_ARMOUR = 6,
    JADE_PENDANT = 7,
    COPPER_RING = 8,
    FLAME_BOOK = 9,
    // The three bag items. Prepare gives the pouch a 9-slot sub-pack and the chest a 25-slot one,
    // and leaves the satchel without a sub-pack. The reload test expects exactly those sizes back:
    // 9 and 25 add-to-bag traces, and a null GetBag for the satchel.
    POUCH = 11,
    SATCHEL = 12,
    TRAVEL_CHEST = 13,
};

// Four little-endian bytes of v, the form each integer takes in a save. A negative value goes
// through its unsigned two's-complement value, so le32(-1) is four 0xFF bytes.
std::string le32(std::int32_t v) {
    std::string s;
    plat::le::append32(s, static_cast<std::uint32_t>(v));
    return s;
}

// Pads text with NULs, or cuts it, to exactly width bytes, as in the save's fixed text fields. For
// example, field("Tobin", 30) is 5 letters and 25 NULs. A text of width bytes or more keeps no NUL
// at all.
std::string field(const std::string& text, std::size_t width) {
    std::string s = text;
    s.resize(width, '\0');
    return s;
}

// The village entered as a new game, with a folder "saves" of the test's own.
struct Village : StartedGame {
    // Null until Begin, or a test's own Start, sets it. Every helper below dereferences it, so
    // none may run before then.
    CGame* g = nullptr;

    bool Begin() {
        // The folder has to exist before any SaveGame. Without it nothing is written and no tip is
        // shown, as the last case of the failing-write test checks.
        std::filesystem::create_directory(demo.file("saves"));
        // The final 1 is the new-game flag that the edge test passes as newGame. The village is
        // entered as a fresh game.
        if (!Start() || !Enter("main.map", -1, -1, 5, 1)) return false;
        g = game.get();
        // Traces from starting and entering are dropped, so each test sees only those of its own
        // saves and loads.
        host->traces.clear();
        return true;
    }
    // Slot n is saves/n.sav on disk. The game's log lines name the same file as saves\n.sav, which
    // is the form the LogLines checks search for.
    std::string Slot(int n) const { return demo.file("saves/" + std::to_string(n) + ".sav"); }
    // Sorted, so that a comparison with an expected list does not depend on the order in which the
    // directory is iterated.
    std::vector<std::string> SaveFolder() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(demo.file("saves")))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    STip& Tip() const { return *g->m_pGraph->m_pTip; }
    // Empties the tip's text and zeroes its timer. Afterwards a timer still at 0 means the next
    // action showed nothing, and a non-empty text is the message that action put up.
    void ClearTip() const {
        Tip().m_szText[0] = 0;
        Tip().m_nTimer = 0;
    }
    // Everything a save holds of the game, as its bytes (the host's clock stands still).
    std::string State() const { return g->CollectSaveData().Encode(); }
    CUserItemPack& Bag() const { return *g->m_pPlayer->m_pItemPack; }
    // Lists every slot, empty ones as id 0, so a comparison checks positions as well as contents.
    // A null pack gives an empty list, which is how a bag slot without a sub-bag reads.
    std::vector<int> Items(const CItemPack* pack) const {
        std::vector<int> ids;
        if (pack)
            for (int i = 0; i < pack->GetSize(); ++i) ids.push_back(pack->GetItem(i));
        return ids;
    }
    // Walks the list from the node after its head, in list order. It skips nodes without a role
    // and roles whose state string is exactly "die", so a dying NPC counts as gone.
    std::vector<std::string> LiveNpcs() const {
        std::vector<std::string> names;
        for (SRoleNode* node = g->m_pNpcList->m_pNext; node; node = node->m_pNext)
            if (node->m_pRole && std::strcmp(node->m_pRole->GetState(), "die") != 0)
                names.push_back(node->m_pRole->m_szName);
        return names;
    }

    // A late game: stacks of 3 and 2 red potions in bag slots 0 and 2, a pouch holding
    // (5, 0, 7, 0, ...), a satchel without contents, a chest with a potion first and a book
    // last, a ring; equipment; every store; an empty faction; honour lines and notes; two
    // missions under way; kills, rain, a learned skill, the hero moved, and an NPC dying.
    void Prepare() {
        CRole& hero = *g->m_pPlayer;
        // A fresh 9-slot bag, so the layout built below starts from empty slots whatever the new
        // game's bag held.
        hero.m_pItemPack = std::make_unique<CUserItemPack>(9);
        CUserItemPack& bag = Bag();
        // Three Adds of one potion stack into slot 0, giving the count of 3 asserted below.
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(bag.Add(RED_POTION));
        // SetItem takes the item id first and then the slot. The pouch goes into bag slot 1.
        bag.SetItem(POUCH, 1);
        auto* pouch = new CItemPack(9);
        // Slots 0 and 2 of the pouch are filled and slot 1 is left empty. After a load the pouch
        // reads (5, pendant, 0, ...), closed up.
        pouch->SetItem(5, 0);
        pouch->SetItem(JADE_PENDANT, 2);
        ASSERT_TRUE(bag.SetBag(1, pouch));
        int returned = 0;
        // A single potion placed in slot 2, then a second stacked onto it, makes the count of 2
        // asserted below. Two stacks of one item thus exist side by side, 3 and 2.
        bag.SetItem(RED_POTION, 2);
        ASSERT_TRUE(bag.StackIntoSlot(RED_POTION, 2, returned));
        // No SetBag for the satchel, so slot 3 holds a bag item without contents (GetBag(3) is
        // null). It must stay so after the load.
        bag.SetItem(SATCHEL, 3);
        bag.SetItem(TRAVEL_CHEST, 4);
        // A 25-slot chest with items in its first and last slots. On reload the book moves up from
        // slot 24 to slot 1.
        auto* chest = new CItemPack(25);
        chest->SetItem(BLUE_POTION, 0);
        chest->SetItem(FLAME_BOOK, 24);
        ASSERT_TRUE(bag.SetBag(4, chest));
        bag.SetItem(COPPER_RING, 5);
        ASSERT_EQ(bag.GetCount(0), 3);
        ASSERT_EQ(bag.GetCount(2), 2);
        ASSERT_EQ(bag.GetBag(3), nullptr);
        hero.m_pEquipment->SetItem(SHORT_SWORD, 0);
        hero.m_pEquipment->SetItem(LEATHER_ARMOUR, 1);
        hero.m_pEquipment->SetItem(JADE_PENDANT, 2);
        // Learning returns 1 on success. SetCurrentSkill(2, 1) then makes id 2, the id Flame
        // Strike gets in the blow test, current at level 1.
        ASSERT_EQ(hero.LearnSkill("Flame Strike"), 1);
        hero.SetCurrentSkill(2, 1);
        hero.m_nMoney = 1234;
        hero.m_nLevel = 4;
        hero.m_nHP = 77;
        hero.m_nMoral = -20;
        // Moved off its entered point by (64, 32) and turned to direction 3. The reload compares
        // both exactly.
        hero.SetPosition(hero.m_nX + 64, hero.m_nY + 32, 3);
        // One plain key and one of non-ASCII bytes, so byte strings must come back unchanged.
        g->m_mapGirlLove = {{"Mira", 3}, {"\xC1\xE1\xC0\xBC", 12}};
        g->m_mapFactionEnmity = {{"Bandits", 60}};
        g->m_mapVIPInfo = {{"elder", 1}};
        // An empty faction name comes first. It must load back as an empty string and not be
        // dropped.
        g->m_vecFactions = {"", "Kestrune"};
        g->m_vecHonour = {"<3Wolf Slayer/>"};
        g->m_vecNotes = {"The well heals once.", "\xC9\xF1\xCA\xAF\xB5\xC6\xC1\xC1"};
        // The first mission has one Wolf counted by OnCount, which GetProgress("wolves") must
        // return as 1 after the load. With the second mission, two are saved.
        g->m_pMissionSystem->AddMission("wolves", "Wolves of Whisperwood", MK_KILL_ROLE, "Wolf", 5, 1, 1);
        g->m_pMissionSystem->OnCount("Wolf", 1);
        g->m_pMissionSystem->AddMission("talk", "Speak to the elder", MK_KILL_ANY, "", 2, 0, 0);
        // e_brain is the rain flag, as the rain test shows: Rain() sets it to 1, and a save with
        // any non-zero flag rains on load.
        g->e_killCount = 7;
        g->e_brain = 1;
        // NPC 2 is marked dying by its state string. LiveNpcs already leaves it out, and the load
        // must not bring it back.
        std::strcpy(g->GetNpc(2)->m_szState, "die");
        hero.m_nWaitCount = 4242;  // not saved: tells the old role from a new one
    }
    // Changes everything the save holds, so that a load has to bring it back.
    void Spoil() {
        CRole& hero = *g->m_pPlayer;
        hero.m_nMoney = 5;
        // A new empty bag, so the bag seen after a load cannot be left over from before it.
        hero.m_pItemPack = std::make_unique<CUserItemPack>(9);
        hero.m_pEquipment->SetItem(0, 0);
        g->m_mapGirlLove.clear();
        g->m_vecNotes = {"a newer note"};
        g->m_pMissionSystem->ClearMissions();
        g->e_killCount = 99;
        g->e_brain = 0;
        // Every NPC removed, so any NPC present after a load comes from the save alone.
        g->DelAllNPCInMap();
    }
    // A key pressed through the window procedure.
    void Key(int vk) const { plat::sendMessage(g->m_hWnd, plat::WM_KEYDOWN, static_cast<plat::WParam>(vk), 0); }
    // A left click on a button of a panel.
    void Click(const CButton& b) const {
        // Clicks the centre of the button's rectangle. A button from (100, 200) to (140, 220) is
        // clicked at (120, 210).
        ClickAt({(b.m_rcButton.left + b.m_rcButton.right) / 2, (b.m_rcButton.top + b.m_rcButton.bottom) / 2});
    }
    // In the save panel, buttons 1 to 6 are the slots. In the menus, the index picks the entry the
    // scripts test clicks.
    void Click(const CPanel& panel, int button) const { Click(panel.m_vecButtons[static_cast<std::size_t>(button)]); }
    // The pixels of the back buffer in the rain's two colours.
    int RainPixels() const {
        // Counts, over the whole 640x480 back buffer, the pixels that exactly equal white or the
        // (200, 200, 200) grey in the surface's 16-bit format. Scenery may hold these colours too,
        // so tests compare with a dry frame's count and never with zero.
        plat::Surface& back = *g->m_pGraph->m_pSurface[SURFACE_BACK];
        const std::uint16_t white = back.format().fromColour(plat::rgb(255, 255, 255));
        const std::uint16_t grey = back.format().fromColour(plat::rgb(200, 200, 200));
        int n = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) n += back.rowPointer(y)[x] == white || back.rowPointer(y)[x] == grey;
        return n;
    }
    // The load panel opened from a state, a slot chosen and the load carried out to play.
    bool Load(int slot, int from, int returnState) {
        // The state is set by hand first, because ShowSavePanel records the state it was opened
        // from as the load's origin, which decides whether the load keeps the hero.
        g->m_nState = from;
        g->ShowSavePanel(1, returnState);
        // RequestLoadGame returns 1 only for a slot it accepts; the game then fades toward
        // loading. RunTo runs frames until play and is taken to have reached it when its result is
        // positive.
        if (g->m_nState != GS_LOAD || g->RequestLoadGame(slot) != 1) return false;
        return RunTo(GS_PLAY) > 0;
    }
};

TEST(SavesTest, ALateGameLoadsBackFromEitherMenuWithStacksReflowedAndTheDeadLeftBehind) {
    // The same save is loaded twice. From the game menu it returns to play. From the main menu it
    // returns to the main menu, which makes the load a new game.
    for (int from : {GS_GAME_MENU, GS_MAIN_MENU}) {
        SCOPED_TRACE(from == GS_MAIN_MENU ? "from the main menu" : "from the game menu");
        Village v;
        ASSERT_TRUE(v.Begin());
        CGame& game = *v.g;
        v.Prepare();
        const std::vector<std::string> npcs = v.LiveNpcs();
        const std::string dead = game.GetNpc(2)->m_szName;
        ASSERT_EQ(std::count(npcs.begin(), npcs.end(), dead), 0);
        // Snapshot taken before the save. It is compared with the loaded game further down, once
        // the parts a load rebuilds are removed from both.
        SSaveData saved = game.CollectSaveData();
        // The save runs in the save state, as it would from the save panel.
        game.m_nState = GS_SAVE;
        game.SaveGame(1);
        ASSERT_TRUE(testsupport::fileExists(v.Slot(1)));
        EXPECT_STREQ(v.Tip().m_szText, "Game Data Saved.");

        v.Spoil();
        // Kept so that a game-menu load can be shown to reuse the same role object.
        CRole* before = game.m_pPlayer;
        ASSERT_TRUE(v.Load(1, from, from == GS_MAIN_MENU ? GS_MAIN_MENU : GS_PLAY));
        // The wait count is never saved. Only when the old role survives, as in a game-menu load,
        // can it still read 4242; a main-menu load builds a new role.
        EXPECT_EQ(game.m_pPlayer->m_nWaitCount == 4242, from == GS_GAME_MENU) << "only a main-menu load is a new game";
        if (from == GS_GAME_MENU) {
            EXPECT_EQ(game.m_pPlayer, before);
        }
        // The player panel must follow whichever role is current, whether old or new.
        EXPECT_EQ(game.m_pPlayerPanel->m_pPlayer, game.m_pPlayer);

        // Stacks are rebuilt by the bag's rule, sub-bags close up, a bag saved without
        // contents stays without, and later sub-bags keep their own slots.
        CUserItemPack& bag = v.Bag();
        // The five potions come back as stacks of 4 and 1 instead of 3 and 2. The counts change,
        // but the slots 0 and 2 they sit in do not.
        EXPECT_EQ(v.Items(&bag), (std::vector<int>{RED_POTION, POUCH, RED_POTION, SATCHEL, TRAVEL_CHEST, COPPER_RING,
                                                   0, 0, 0}));
        EXPECT_EQ(bag.GetCount(0), 4);
        EXPECT_EQ(bag.GetCount(2), 1);
        // The pouch's hole at slot 1 is closed: the pendant moves up from slot 2 to slot 1.
        EXPECT_EQ(v.Items(bag.GetBag(1)), (std::vector<int>{5, JADE_PENDANT, 0, 0, 0, 0, 0, 0, 0}));
        EXPECT_EQ(bag.GetBag(3), nullptr);
        std::vector<int> chest(25, 0);
        chest[0] = BLUE_POTION;
        chest[1] = FLAME_BOOK;
        EXPECT_EQ(v.Items(bag.GetBag(4)), chest);

        // The saved NPCs come back once each, the dying one not at all.
        EXPECT_EQ(v.LiveNpcs(), npcs);
        EXPECT_EQ(game.e_brain, 1);
        EXPECT_EQ(game.m_pPlayer->m_nDirection, 3);

        // The rest as it was saved, the player's exact position included.
        SSaveData loaded = game.CollectSaveData();
        // Bag and NPCs are expected to differ after a load, with stacks re-flowed and NPCs placed
        // anew. Both snapshots drop them before the whole-struct comparison.
        for (SSaveData* d : {&saved, &loaded}) {
            d->m_bag.clear();
            d->m_npcs.clear();
        }
        EXPECT_TRUE(loaded == saved);
        // Checked on its own, so a position mismatch reports the numbers rather than a bare false.
        EXPECT_EQ(loaded.m_player.m_nX, saved.m_player.m_nX);
        EXPECT_EQ(loaded.m_missions.size(), 2u);
        EXPECT_EQ(game.m_pMissionSystem->GetProgress("wolves"), 1);
        EXPECT_EQ(game.m_mapGirlLove.at("Mira"), 3);
        EXPECT_EQ(game.m_vecFactions, (std::vector<std::string>{"", "Kestrune"}));
        // The kill count and rain flag saved by Prepare are traced while loading, in this exact
        // line.
        EXPECT_NE(v.host->allTraces().find("e_killCount=7,e_brain=1\n"), std::string::npos);
    }
}

TEST(SavesTest, TheWriterAndReaderTraceTheirSections) {
    Village v;
    ASSERT_TRUE(v.Begin());
    v.Prepare();
    // Prepare's own traces are dropped, so the checks below see only the save's.
    v.host->traces.clear();
    v.g->SaveGame(1);
    const std::string saving = v.host->allTraces();
    // Each line below must appear at least once among the save's traces. The message names the
    // line that is missing.
    for (const char* line : {"get bag2\n", "start to save weapon pack.\n", "weapon count=4\n", "item=4\n", "item=6\n",
                             "girl love ok...\n", "menpai enmity ok...\n", "vip info ok...\n", "player's faction ok...\n",
                             "player's rongru ok...\n", "player's note ok...\n", "mission count=2\n",
                             "the 0 mission:wolves\n", "the 1 mission:talk\n", "mission ok...\n", "save ok...\n"})
        EXPECT_NE(saving.find(line), std::string::npos) << line;
    // Counts occurrences of a line, overlapping ones included, since the search restarts one byte
    // after each match.
    auto count = [](const std::string& all, const std::string& line) {
        int n = 0;
        for (std::size_t at = all.find(line); at != std::string::npos; at = all.find(line, at + 1)) ++n;
        return n;
    };
    // The satchel is counted too, though it holds no contents.
    EXPECT_EQ(count(saving, "get bag2\n"), 3);  // pouch, satchel, chest
    v.host->traces.clear();
    ASSERT_TRUE(v.Load(1, GS_GAME_MENU, GS_PLAY));
    const std::string loading = v.host->allTraces();
    // The queue holds the three bag slots 1, 3 and 4. Only the pouch (9) and the chest (25) get
    // item counts and bag positions.
    for (const char* line : {"add to bag queue:1\n", "add to bag queue:3\n", "add to bag queue:4\n", "itemcnt:9\n",
                             "itemcnt:25\n", "add to bag:5\n", "bag position:1\n", "bag position:4\n", "set bag\n"})
        EXPECT_NE(loading.find(line), std::string::npos) << line;
    // One add-to-bag trace per sub-bag slot read: 9 + 25 = 34. The satchel adds none.
    EXPECT_EQ(count(loading, "add to bag:"), 9 + 25);
    // Only two sub-bags are set, for the pouch and the chest. The satchel's slot gets none.
    EXPECT_EQ(count(loading, "set bag\n"), 2);
}

TEST(SavesTest, GoldenBytesOfASmallSaveAtHalfPastFiveUtcOnTheLastOfMarch) {
    Village v;
    ASSERT_TRUE(v.Begin());
    CGame& game = *v.g;
    // The host's clock fields as the fixture orders them. In the expected text below, the hour 17
    // shows as 25 (the panel test's 23 as 31) and the day stays 31.
    v.host->utc = {2011, 3, 4, 31, 17, 30, 0, 0};
    // The only NPC left is Tobin, placed by hand at (1700, 800), so the NPC section is a single
    // record.
    game.DelAllNPCInMap();
    ASSERT_TRUE(game.AddNPC("Tobin", 18, 13));
    game.GetNpc(1)->m_nX = 1700;
    game.GetNpc(1)->m_nY = 800;
    CRole& hero = *game.m_pPlayer;
    // Every number of the player block its own value, so that a swap shows.
    hero.m_nDefence = 2;
    hero.SetDirection(5);
    hero.m_nHitRate = 70;
    hero.m_nLevel = 3;
    hero.m_nMoney = 150;
    hero.m_nMoral = -1;
    hero.m_nExp = 40;
    hero.m_nHP = 99;
    hero.m_nMP = 45;
    // Supplies the pair 1, 2 that sits between MP and attack in the expected player block.
    hero.SetCurrentSkill(1, 2);
    hero.m_nAttack = 11;
    hero.m_nNextExp = 300;
    hero.m_nHPLimit = 140;
    hero.m_nMPLimit = 86;
    hero.m_nX = 1600;
    hero.m_nY = 820;
    // One learned skill, written as a count of 1 followed by id 1 and level 2.
    hero.m_vecSkills = {{1, 2}};
    hero.m_pItemPack = std::make_unique<CUserItemPack>(9);
    // Two potions stack into slot 0 with a count of 2. The other eight slots stay empty.
    ASSERT_TRUE(v.Bag().Add(RED_POTION) && v.Bag().Add(RED_POTION));
    // A 4-slot equipment pack with the sword in slot 0. It is saved as a count of 4 and four ids.
    hero.m_pEquipment = std::make_unique<CWeaponItemPack>(4);
    hero.m_pEquipment->SetItem(SHORT_SWORD, 0);
    game.m_mapVIPInfo = {{"elder", 1}};
    game.m_vecNotes = {"Tobin sells potions."};
    game.e_killCount = 3;
    game.e_brain = 0;
    game.SaveGame(4);

    // Four magic bytes, then the 30-byte time text.
    std::string expected = "zsvd" + field("2011/3/31-25:30:0", 30);
    // The first 92 bytes of the village map file stand as the header. The save writes the entered
    // file's name into it, and here that name is main.map either way (checked below).
    expected += testsupport::readFile(v.demo.file("map/main.map")).substr(0, 92);
    // Tobin's record of name, x and y, then an end record whose name field reads "npc over".
    expected += field("Tobin", 30) + le32(1700) + le32(800) + field("npc over", 30);
    for (int value : {2, 5, 70, 3, 150, -1, 40, 99, 45, 1, 2, 11, 300, 140, 86, 1600, 820}) expected += le32(value);
    expected += le32(1) + le32(1) + le32(2);
    expected += le32(9) + le32(RED_POTION) + le32(2);
    // Each empty bag slot is written as id 0 with count 1.
    for (int i = 1; i < 9; ++i) expected += le32(0) + le32(1);
    // Nine -1 values follow, one for each bag slot. This bag holds no bag item.
    for (int i = 0; i < 9; ++i) expected += le32(-1);
    expected += le32(4) + le32(SHORT_SWORD) + le32(0) + le32(0) + le32(0);
    expected += le32(0) + le32(0);                                 // girl love, faction enmity
    expected += le32(1) + field("elder", 30) + le32(1);            // VIP info
    expected += le32(0) + le32(0);                                 // factions, honour lines
    expected += le32(1) + field("Tobin sells potions.", 255);      // notes
    expected += le32(0) + le32(3) + le32(0);                       // no missions, 3 kills, dry
    // Four bytes of magic and 30 of time text put the map header at offset 34. Its file name
    // starts 4 bytes further, at 38.
    EXPECT_EQ(expected.substr(34 + 4, 9), std::string("main.map\0", 9));
    // The whole file is compared byte for byte, so any field out of order or off by one byte
    // shows.
    EXPECT_EQ(testsupport::readFile(v.Slot(4)), expected);
}

TEST(SavesTest, ThePanelsCaptionTheirSlotsFromTheFilesHeads) {
    Village v;
    ASSERT_TRUE(v.Begin());
    CGame& game = *v.g;
    // Another clock. The caption below shows hour 23 as 31.
    v.host->utc = {2011, 12, 6, 31, 23, 59, 59, 0};
    game.SaveGame(1);
    const std::string save = testsupport::readFile(v.Slot(1));
    // Slot 3 is cut at 125 bytes, one short of the 4 + 30 + 92 = 126-byte head. Slot 4 has the
    // magic in capitals. Slot 5 is exactly the 126-byte head with nothing after it.
    testsupport::writeFile(v.Slot(3), save.substr(0, 125));
    testsupport::writeFile(v.Slot(4), "ZSVD" + save.substr(4));
    testsupport::writeFile(v.Slot(5), save.substr(0, 126));  // a head alone still names its slot

    game.m_nState = GS_GAME_MENU;
    // The back buffer is filled with a marker. Finding it on the temporary surface shows that the
    // panel copies the buffer as drawn beneath itself.
    game.m_pGraph->m_pSurface[SURFACE_BACK]->fill(nullptr, 0x1234);
    game.ShowSavePanel(0, GS_MAIN_MENU);
    EXPECT_EQ(game.m_nState, GS_SAVE);
    EXPECT_EQ(game.m_pGraph->m_pSurface[SURFACE_TEMP]->rowPointer(200)[300], 0x1234) << "over the back buffer as drawn";
    CSavePanel& panel = *game.m_pSavePanel;
    EXPECT_EQ(panel.m_vecLabels[0].m_vecLines, std::vector<std::string>{"<3Save Game/>"});
    // The map's name followed by the save's time text in parentheses.
    const std::string caption = "Kestrune Village(2011/12/31-31:59:59)";
    // Slots 1 and 5 are captioned. The short head (3) and the wrong magic (4) read as empty, just
    // like the missing files of slots 2 and 6.
    const std::vector<std::string> captions = {caption, "No Saved Data", "No Saved Data", "No Saved Data", caption,
                                               "No Saved Data"};
    for (int n = 1; n <= 6; ++n) EXPECT_EQ(panel.m_vecButtons[static_cast<std::size_t>(n)].GetText(), captions[n - 1u]) << n;
    // Only the load panel records an origin; the save panel leaves it 0.
    EXPECT_EQ(game.m_nLoadFromState, 0) << "the save panel keeps no load state";

    game.m_nState = GS_GAME_MENU;
    game.ShowSavePanel(1, GS_PLAY);
    EXPECT_EQ(game.m_nState, GS_LOAD);
    EXPECT_EQ(game.m_nLoadFromState, GS_GAME_MENU);
    EXPECT_EQ(game.m_nLoadReturnState, GS_PLAY);
    EXPECT_EQ(panel.m_vecLabels[0].m_vecLines, std::vector<std::string>{"<3Load Game/>"});
    for (int n = 1; n <= 6; ++n) EXPECT_EQ(panel.m_vecButtons[static_cast<std::size_t>(n)].GetText(), captions[n - 1u]) << n;

    // Slots that hold no save do nothing when chosen; a save cut short cannot be read and says
    // so, whatever its caption.
    for (int n : {2, 4}) {
        v.ClearTip();
        EXPECT_EQ(game.RequestLoadGame(n), 0) << n;
        EXPECT_EQ(game.m_nState, GS_LOAD) << n;
        EXPECT_EQ(v.Tip().m_nTimer, 0) << n;
    }
    // Both have the magic but cannot be decoded. This holds even for slot 5, which has a caption,
    // so they show the unreadable message.
    for (int n : {3, 5}) {
        v.ClearTip();
        EXPECT_EQ(game.RequestLoadGame(n), 0) << n;
        EXPECT_STREQ(v.Tip().m_szText, CGame::kSaveUnreadable) << n;
    }
    // An accepted slot is remembered, and the game fades toward the loading state. The file is
    // read again there.
    EXPECT_EQ(game.RequestLoadGame(1), 1);
    EXPECT_EQ(game.m_nLoadSlot, 1);
    EXPECT_EQ(game.m_nState, GS_FADE);
    EXPECT_EQ(game.m_fade.m_nNextState, GS_GAME_LOADING);
}

TEST(SavesTest, EveryTruncationIsRefusedWithTheGameUnchangedAndThePanelOpen) {
    Village v;
    ASSERT_TRUE(v.Begin());
    CGame& game = *v.g;
    v.Prepare();
    game.SaveGame(1);
    const std::string save = testsupport::readFile(v.Slot(1));
    v.Spoil();
    game.m_nState = GS_GAME_MENU;
    game.ShowSavePanel(1, GS_PLAY);
    // The state after the spoil, which no refused load may change.
    const std::string state = v.State();
    ASSERT_GT(save.size(), 1500u);
    // Every prefix from 0 bytes up to one byte short of the whole file, more than 1500 cases.
    for (std::size_t n = 0; n < save.size(); ++n) {
        testsupport::writeFile(v.Slot(2), save.substr(0, n));
        v.ClearTip();
        ASSERT_EQ(game.RequestLoadGame(2), 0) << n;
        ASSERT_EQ(game.m_nState, GS_LOAD) << n;
        // Fewer than the four bytes of the magic are no save at all.
        if (n < 4) {
            ASSERT_EQ(v.Tip().m_nTimer, 0) << n;
        } else {
            ASSERT_STREQ(v.Tip().m_szText, CGame::kSaveUnreadable) << n;
        }
        ASSERT_EQ(v.State(), state) << n;
    }
    // One log line for each refused prefix that holds the magic. Lengths 4 to size - 1 give size -
    // 4 lines; shorter prefixes log nothing.
    EXPECT_EQ(v.LogLines("saves\\2.sav cannot be loaded: "), static_cast<int>(save.size()) - 4);
}

TEST(SavesTest, CorruptSavesAreRefusedWithTheirReasonLogged) {
    Village v;
    ASSERT_TRUE(v.Begin());
    CGame& game = *v.g;
    v.Prepare();
    const SSaveData good = game.CollectSaveData();
    // The highest id in the item database. One past it is refused.
    const int maxItem = game.m_pItemDB->GetMaxID();
    using Edit = std::function<void(SSaveData&, std::string&)>;
    // Changes the decoded struct and encodes it again, so the file is well formed except for the
    // changed value.
    auto data = [](std::function<void(SSaveData&)> change) {
        return Edit([change](SSaveData& d, std::string& bytes) {
            change(d);
            bytes = d.Encode();
        });
    };
    // Clears bytes 4 to 23 of the saved map header, the 20-byte file-name field, then writes name
    // there.
    auto map = [](const char* name) {
        return [name](SSaveData& d) {
            std::fill(d.m_mapHeader.begin() + 4, d.m_mapHeader.begin() + 24, 0);
            std::memcpy(d.m_mapHeader.data() + 4, name, std::strlen(name));
        };
    };
    struct Case {
        const char* what;
        Edit edit;
        std::string reason;
    };
    // Files of map\ that the game cannot enter: one that is no map, and a copy of the village
    // whose start cell lies off its grid.
    v.demo.own("map/main.map");
    // Two hundred x bytes, which do not begin with a map file's magic.
    testsupport::writeFile(v.demo.file("map/notamap.map"), std::string(200, 'x'));
    std::string offStart = testsupport::readFile(v.demo.file("map/main.map"));
    // Bytes 68 to 75 become the ints 100000 and -100000. The expected reason reports them as the
    // start cell.
    offStart.replace(68, 8, le32(100000) + le32(-100000));
    testsupport::writeFile(v.demo.file("map/offstart.map"), offStart);
    // The village places this many NPCs: a save of its map never holds more.
    const int places = game.m_mapHeader.m_nPlacementCount;
    ASSERT_GT(places, 1);
    const Case cases[] = {
        {"no end record",
         [](SSaveData&, std::string& b) {
             // Cut at the end record and followed by a half NPC record (name, x, y), so the file
             // ends before any end record.
             const std::size_t end = b.find("npc over");
             b = b.substr(0, end) + field("Tobin", 30) + le32(1) + le32(2);
         },
         "before their end record"},
        {"n 8", data([](SSaveData& d) { d.m_bag.resize(8); }), "the bag has 8 slots, not 9"},
        {"e 5", data([](SSaveData& d) { d.m_equipment.push_back(0); }), "the equipment has 5 slots, not 4"},
        {"m 10", data([](SSaveData& d) { d.m_bag[1].m_subBag.resize(10); }), "10 slots for a bag of 9"},
        {"m on a slot without a bag", data([](SSaveData& d) { d.m_bag[5].m_subBag.assign(9, 0); }),
         "the slot holds no bag item"},
        {"an id past the database", data([maxItem](SSaveData& d) { d.m_bag[6].m_nItem = maxItem + 1; }),
         "is not in the item database"},
        {"count 6", data([](SSaveData& d) { d.m_bag[0].m_nCount = 6; }), "count 6 of item 1 is outside 1 to 5"},
        {"direction 9", data([](SSaveData& d) { d.m_player.m_nDirection = 9; }), "direction 9 is outside 1 to 8"},
        {"an unterminated key",
         [](SSaveData&, std::string& b) { b.replace(b.find(field("Mira", 30) + le32(3)), 30, std::string(30, 'k')); },
         "girl love entry 0 key has no end"},
        {"map \"..\\x\"", data(map("..\\x")), "is not a plain file name"},
        {"a map that is not there", data(map("gone.map")), "saved on the map gone.map, which is not in map\\"},
        {"a map file that is no map", data(map("notamap.map")),
         "saved on the map notamap.map, which cannot be entered: it does not begin with a map file's magic"},
        {"a map whose start cell is off its grid", data(map("offstart.map")),
         "saved on the map offstart.map, which cannot be entered: its start cell (100000, -100000) is not on its"},
        {"a position far off the map", data([](SSaveData& d) { d.m_player.m_nX = d.m_player.m_nY = -(1 << 24); }),
         "the player stands at (-16777216, -16777216), on cell"},
        {"a position four cells before the grid",
         data([](SSaveData& d) {
             // y is -4 × 32 = -128, four 32-pixel rows above the grid. The expected reason names
             // cell (-4, -4).
             d.m_player.m_nX = 1568;
             d.m_player.m_nY = -4 * 32;
         }),
         "on cell (-4, -4), off the"},
        {"more NPCs than the map places",
         data([places](SSaveData& d) { d.m_npcs.resize(static_cast<std::size_t>(places) + 1, d.m_npcs[0]); }),
         "it holds " + std::to_string(places + 1) + " NPCs, more than the " + std::to_string(places) +
             " that the map main.map places"},
        {"a file longer than any save",
         [](SSaveData&, std::string& b) { b.resize(SSaveData::kMaxFileSize + 1, '\0'); },
         "it holds 1048577 bytes, more than the 1048576 of any save"},
    };
    // The panel is opened once. Every refused case must leave it open and the game unchanged.
    game.m_nState = GS_GAME_MENU;
    game.ShowSavePanel(1, GS_PLAY);
    const std::string state = v.State();
    // Each case starts from the good data, so only its own edit breaks the file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SSaveData d = good;
        std::string bytes = d.Encode();
        c.edit(d, bytes);
        testsupport::writeFile(v.Slot(6), bytes);
        v.ClearTip();
        // Lines with this reason already in the log are counted first, so exactly one more is
        // expected after the request.
        const int logged = v.LogLines(c.reason);
        EXPECT_EQ(game.RequestLoadGame(6), 0);
        EXPECT_EQ(game.m_nState, GS_LOAD);
        EXPECT_STREQ(v.Tip().m_szText, CGame::kSaveUnreadable);
        EXPECT_EQ(v.LogLines(c.reason), logged + 1);
        EXPECT_EQ(v.State(), state);
    }
}

TEST(SavesTest, ASaveOfAsManyNpcsAsItsMapPlacesLoadsThemAllNumberedInTurn) {
    Village v;
    ASSERT_TRUE(v.Begin());
    CGame& game = *v.g;
    SSaveData save = game.CollectSaveData();
    ASSERT_FALSE(save.m_npcs.empty());
    // The most NPCs that pass: every one a copy of the first, and one the NPC file lacks,
    // which is left out without taking a number.
    const std::size_t places = static_cast<std::size_t>(game.m_mapHeader.m_nPlacementCount);
    save.m_npcs.assign(places - 1, save.m_npcs[0]);
    // Nobody has the first NPC's position. The NPC file lacks it, so it is skipped, and the
    // numbering of the rest closes up to 1 … places - 1.
    save.m_npcs.insert(save.m_npcs.begin() + 1, SSaveNpc{"Nobody", save.m_npcs[0].m_nX, save.m_npcs[0].m_nY});
    testsupport::writeFile(v.Slot(4), save.Encode());
    game.m_nState = GS_GAME_MENU;
    game.ShowSavePanel(1, GS_PLAY);
    ASSERT_EQ(game.RequestLoadGame(4), 1);
    ASSERT_GT(v.RunTo(GS_PLAY), 0);
    int number = 0;
    // Each node's index and its role's index must equal its 1-based place in the list.
    for (SRoleNode* node = game.m_pNpcList->m_pNext; node; node = node->m_pNext) {
        ++number;
        ASSERT_NE(node->m_pRole, nullptr);
        EXPECT_EQ(node->m_nIndex, number);
        EXPECT_EQ(node->m_pRole->GetIndex(), number);
        EXPECT_EQ(node->m_pRole->m_szName, save.m_npcs[0].m_strName);
    }
    EXPECT_EQ(number, static_cast<int>(places) - 1);
}

TEST(SavesTest, ASlotFileOfGigabytesIsRefusedBeforeItIsRead) {
    Village v;
    ASSERT_TRUE(v.Begin());
    CGame& game = *v.g;
    v.Prepare();
    game.SaveGame(5);
    // The save with 3 GiB of holes after it: read whole it would take that much memory, and
    // the game runs where its address space can grow by 64 MB only.
    std::filesystem::resize_file(v.Slot(5), 3ull << 30);
    game.m_nState = GS_GAME_MENU;
    game.ShowSavePanel(1, GS_PLAY);
    const std::string state = v.State();
    // The checks run in a child limited to 64 MiB (64 << 20 bytes). Its status must be 0.
    EXPECT_EQ(testsupport::runWithMemoryLimit(64u << 20, [&] {
                  v.ClearTip();
                  EXPECT_EQ(game.RequestLoadGame(5), 0);
                  EXPECT_STREQ(v.Tip().m_szText, CGame::kSaveUnreadable);
                  EXPECT_EQ(game.m_nState, GS_LOAD);
                  // Calls LoadGame directly, as the loading state would after the fade. It must
                  // refuse on its own as well.
                  game.m_nLoadSlot = 5;
                  EXPECT_EQ(game.LoadGame(), 0);
                  EXPECT_EQ(v.State(), state);
                  // Two lines, one from the request and one from the direct LoadGame.
                  EXPECT_EQ(v.LogLines("saves\\5.sav cannot be loaded: it holds 3221225472 bytes"), 2);
              }),
              0);
    // Its head still captions the slot; a file without the magic is no save at all.
    game.ShowSavePanel(1, GS_PLAY);
    EXPECT_NE(std::string(game.m_pSavePanel->m_vecButtons[5].GetText()).find("Kestrune Village"), std::string::npos);
    // Four bytes that are not the magic, grown to 3 GiB: no save, so no tip.
    testsupport::writeFile(v.Slot(5), "none");
    std::filesystem::resize_file(v.Slot(5), 3ull << 30);
    v.ClearTip();
    EXPECT_EQ(game.RequestLoadGame(5), 0);
    EXPECT_EQ(v.Tip().m_nTimer, 0);
}

TEST(SavesTest, ASaveBrokenAfterItWasChosenSendsTheLoadBackToThePanelOnce) {
    Village v;
    ASSERT_TRUE(v.Begin());
    CGame& game = *v.g;
    v.Prepare();
    game.SaveGame(3);
    v.Spoil();
    game.m_nState = GS_GAME_MENU;
    game.ShowSavePanel(1, GS_PLAY);
    const std::string state = v.State();
    // Accepted while the file is whole.
    ASSERT_EQ(game.RequestLoadGame(3), 1);
    std::string bytes = testsupport::readFile(v.Slot(3));
    // One byte removed after the choice, so that the load itself meets the broken file.
    bytes.pop_back();
    testsupport::writeFile(v.Slot(3), bytes);
    // Reaches the loading state. The next frame performs the load.
    ASSERT_GT(v.RunTo(GS_LOAD_GAME), 0);
    v.ClearTip();
    // That frame refuses the file and returns to the panel, leaving the spoiled state as it was.
    game.RunFrame();
    EXPECT_EQ(game.m_nState, GS_LOAD);
    EXPECT_STREQ(v.Tip().m_szText, CGame::kSaveUnreadable);
    EXPECT_EQ(v.State(), state);
    // Five more frames stay in the panel and log nothing more: the load is given up once and not
    // retried.
    for (int i = 0; i < 5; ++i) game.RunFrame();
    EXPECT_EQ(game.m_nState, GS_LOAD);
    EXPECT_EQ(v.LogLines("the load of slot 3 was given up"), 1);
    EXPECT_EQ(game.m_nLoadReturnState, GS_PLAY) << "the panel still goes back to play";
}

TEST(SavesTest, AWriteThatFailsKeepsTheOldSaveAndClaimsNothing) {
    struct Case {
        const char* what;
        std::function<void(plat::headless::Host&)> fail;
    };
    // Failures injected into the host's atomic write, at a byte offset or at the named step.
    const Case cases[] = {
        {"the write stops at byte 700", [](plat::headless::Host& h) { h.writeFailAt = 700; }},
        {"the write stops at once", [](plat::headless::Host& h) { h.writeFailAt = 0; }},
        {"fsync fails", [](plat::headless::Host& h) { h.failures.insert("atomicWrite.fsync"); }},
        {"rename fails", [](plat::headless::Host& h) { h.failures.insert("atomicWrite.rename"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Village v;
        ASSERT_TRUE(v.Begin());
        CGame& game = *v.g;
        // A good save taken first. The failed save must leave exactly these bytes.
        game.SaveGame(2);
        const std::string old = testsupport::readFile(v.Slot(2));
        // Prepare changes the game, so a successful second save would differ from the old file.
        v.Prepare();
        c.fail(*v.host);
        v.ClearTip();
        v.host->traces.clear();
        game.SaveGame(2);
        EXPECT_EQ(testsupport::readFile(v.Slot(2)), old);
        // The temporary file the write went through must be gone as well.
        EXPECT_EQ(v.SaveFolder(), std::vector<std::string>{"2.sav"}) << "no temporary file stays";
        EXPECT_EQ(v.Tip().m_nTimer, 0);
        // The writer's final trace must not appear.
        EXPECT_EQ(v.host->allTraces().find("save ok"), std::string::npos);
        EXPECT_EQ(v.LogLines("saves\\2.sav could not be written"), 1);
    }
    // Without the folder nothing is saved, and nothing is claimed.
    Village v;
    ASSERT_TRUE(v.Begin());
    // remove deletes only an empty folder. Nothing has been saved into it here.
    std::filesystem::remove(v.demo.file("saves"));
    v.ClearTip();
    v.g->SaveGame(1);
    EXPECT_FALSE(std::filesystem::exists(v.demo.file("saves")));
    EXPECT_EQ(v.Tip().m_nTimer, 0);
}

TEST(SavesTest, LongTextsAreCutOnSavingWithALineInTheLog) {
    Village v;
    ASSERT_TRUE(v.Begin());
    CGame& game = *v.g;
    // A 30-byte faction name and a 300-byte note. They load back as 29 and 254 bytes, one byte
    // short of their 30- and 255-byte fields.
    game.m_vecFactions = {std::string(30, 'f')};
    game.m_vecNotes = {std::string(300, 'n')};
    game.DelAllNPCInMap();
    ASSERT_TRUE(game.AddNPC("Tobin", 18, 13));
    // An NPC bearing the end record's name is left out of the save, so after the load no NPC
    // remains.
    std::strcpy(game.GetNpc(1)->m_szName, "npc over");
    game.SaveGame(1);
    EXPECT_EQ(v.LogLines("saves\\1.sav: faction name"), 1);
    EXPECT_EQ(v.LogLines("saves\\1.sav: note"), 1);
    EXPECT_EQ(v.LogLines("saves\\1.sav: NPC named \"npc over\" not saved"), 1);
    ASSERT_TRUE(v.Load(1, GS_GAME_MENU, GS_PLAY));
    EXPECT_EQ(game.m_vecFactions, std::vector<std::string>{std::string(29, 'f')});
    EXPECT_EQ(game.m_vecNotes, std::vector<std::string>{std::string(254, 'n')});
    EXPECT_TRUE(v.LiveNpcs().empty());
}


TEST(SavesTest, ASaveMadeInTheRainRainsAgainWithFreshDropsAndADrySaveStopsTheRain) {
    std::string dry, wet, flagged;
    {
        Village v;
        ASSERT_TRUE(v.Begin());
        v.g->SaveGame(2);
        dry = testsupport::readFile(v.Slot(2));
        // Rain sets the flag to 1. The wet save is taken after it, the dry one before it.
        v.g->Rain();
        ASSERT_EQ(v.g->e_brain, 1);
        v.g->SaveGame(1);
        wet = testsupport::readFile(v.Slot(1));
        // Any flag but 0 is rain.
        SSaveData d = v.g->CollectSaveData();
        d.m_nRain = 7;
        flagged = d.Encode();
    }
    // A fresh game, its load chosen in the main menu: the first play frame draws the rain.
    Village v;
    std::filesystem::create_directory(v.demo.file("saves"));
    ASSERT_TRUE(v.Start());
    v.g = v.game.get();
    testsupport::writeFile(v.Slot(1), wet);
    testsupport::writeFile(v.Slot(2), dry);
    testsupport::writeFile(v.Slot(3), flagged);
    CGame& game = *v.g;
    // No drops exist before any rainy load.
    ASSERT_EQ(game.m_pRainDrops, nullptr);
    ASSERT_TRUE(v.Load(2, GS_MAIN_MENU, GS_MAIN_MENU));
    // The count of rain-coloured pixels in a dry frame is the baseline for the checks below.
    game.RunFrame();
    const int dryPixels = v.RainPixels();
    ASSERT_TRUE(v.Load(1, GS_MAIN_MENU, GS_MAIN_MENU));
    EXPECT_EQ(game.e_brain, 1);
    ASSERT_NE(game.m_pRainDrops, nullptr);
    // A rainy load makes between 50 and 199 drops.
    EXPECT_GE(game.m_nRainCount, 50);
    EXPECT_LE(game.m_nRainCount, 199);
    game.RunFrame();
    // At least 50 drops of 6 pixels each above the dry count: 300 more pixels.
    EXPECT_GT(v.RainPixels(), dryPixels + 50 * 6) << "streaks of at least 50 drops";

    // The dry save loaded over the rain from the game menu stops it; the flag 7 starts it.
    ASSERT_TRUE(v.Load(2, GS_GAME_MENU, GS_PLAY));
    EXPECT_EQ(game.e_brain, 0);
    game.RunFrame();
    // Exactly the dry count again, so no drop from the earlier rain is still drawn.
    EXPECT_EQ(v.RainPixels(), dryPixels);
    ASSERT_TRUE(v.Load(3, GS_GAME_MENU, GS_PLAY));
    EXPECT_EQ(game.e_brain, 1);
    game.RunFrame();
    EXPECT_GT(v.RainPixels(), dryPixels + 50 * 6);
}

TEST(SavesTest, AScriptLetGoByItsTalkBoxRunsNoLineInAGameLoadedOverIt) {
    // The load chosen in the game menu, or in the main menu reached from the game menu or
    // from the death screen.
    enum Way { kGameMenu, kMainMenu, kDeath };
    // Three paths to the load panel. Each must drop the script that was let go.
    for (Way way : {kGameMenu, kMainMenu, kDeath}) {
        SCOPED_TRACE(way == kGameMenu ? "loaded from the game menu"
                     : way == kMainMenu ? "loaded from the main menu that the game menu led to"
                                        : "loaded from the main menu after a death");
        Village v;
        ASSERT_TRUE(v.Begin());
        CGame& game = *v.g;
        // A question first, so that the game holds the name of a variable to answer into.
        testsupport::WriteScripts(v.demo, {{"gift.gsp",
                                            {"SetInt(ready,0)", "Ask(Tobin,Ready?,NULL,ready)", "Say(Tobin,Take this.,NULL)",
                                             "AddMoney(777)", "AddNote(a gift from Tobin)"}}});
        // Saved before the script runs, so the loaded money and notes are those without the gift.
        game.SaveGame(1);
        const int money = game.m_pPlayer->m_nMoney;
        const std::vector<std::string> notes = game.m_vecNotes;
        ASSERT_EQ(game.RunScript("gift.gsp", 0), 1);
        ASSERT_EQ(game.m_nState, GS_TALK);
        // Answers the Ask with yes. The script goes on to its Say and opens the talk box again.
        v.Click(*game.m_pTalk->m_pYesButton);
        ASSERT_GT(v.RunTo(GS_TALK), 0) << "the script goes on to its Say";
        ASSERT_EQ(game.m_strAskVar, "ready");
        // The talk box clicked away: the script is let go for the next play frame; Esc comes first.
        v.ClickAt({320, 400});
        ASSERT_EQ(game.m_nState, GS_PLAY);
        ASSERT_NE(game.m_pScript, nullptr);
        if (way == kDeath) {
            // The state is set by hand, as the death screen leaves it. A click there leads to the
            // main menu.
            game.m_nState = GS_DEAD;  // as the death screen leaves it
            v.ClickAt({320, 240});
        } else {
            v.Key(plat::VK_ESCAPE);
            ASSERT_EQ(game.m_nState, GS_GAME_MENU);
            // Entry 4 of the game menu leads to the main menu. Entry 2, used below, opens the load
            // panel.
            if (way == kMainMenu) v.Click(*game.m_pMenuPanel, 4);
        }
        if (way != kGameMenu) {
            ASSERT_GT(v.RunTo(GS_MAIN_MENU), 0);
            EXPECT_EQ(game.m_pScript, nullptr);
            EXPECT_EQ(game.m_strAskVar, "");
            // Entry 1 of the main menu opens the load panel.
            v.Click(*game.m_pMainMenuPanel, 1);
        } else {
            v.Click(*game.m_pMenuPanel, 2);
        }
        ASSERT_EQ(game.m_nState, GS_LOAD);
        // Button 1 of the load panel is slot 1.
        v.Click(*game.m_pSavePanel, 1);
        ASSERT_GT(v.RunTo(GS_PLAY), 0);
        EXPECT_EQ(game.m_pScript, nullptr);
        EXPECT_EQ(game.m_strAskVar, "");
        // Twenty frames in play. Had the script survived, the money would have risen by 777 and a
        // note been added.
        for (int i = 0; i < 20; ++i) game.RunFrame();
        EXPECT_EQ(game.m_nState, GS_PLAY);
        EXPECT_EQ(game.m_pPlayer->m_nMoney, money);
        EXPECT_EQ(game.m_vecNotes, notes);
    }
}

TEST(SavesTest, ALoadWhileABlowsEffectRunsTakesTheSavedSkillAndDrawsNoMoreOfTheEffect) {
    Village v;
    ASSERT_TRUE(v.Begin());
    CGame& game = *v.g;
    CRole& hero = *game.m_pPlayer;
    ASSERT_EQ(hero.LearnSkill("Flame Strike"), 1);
    // Skill id 1 made current and its icon set. The icon's text is kept to compare after the load.
    ASSERT_EQ(hero.SetCurrentSkill(1, 1), 1);
    game.m_pPlayerPanel->SetSkillIcon(1);
    const std::string strikeIcon = game.m_pPlayerPanel->m_vecButtons[CPlayerPanel::kSkillButton].GetText();
    game.SaveGame(1);
    // Flame Strike chosen by its key, then its blow lands: the effect runs for six frames.
    v.Key('Q');
    ASSERT_EQ(hero.m_pSkill->GetID(), 2);
    ASSERT_NE(game.m_pPlayerPanel->m_vecButtons[CPlayerPanel::kSkillButton].GetText(), strikeIcon);
    // The blow lands 40 pixels to the hero's side and its effect starts.
    hero.m_pSkill->StartEffect(hero.m_nX + 40, hero.m_nY);
    ASSERT_EQ(hero.m_pSkill->IsEffectActive(), 1);
    v.Key(plat::VK_ESCAPE);
    ASSERT_EQ(game.m_nState, GS_GAME_MENU);
    // Load entry of the game menu, then slot 1.
    v.Click(*game.m_pMenuPanel, 2);
    v.Click(*game.m_pSavePanel, 1);
    ASSERT_GT(v.RunTo(GS_PLAY), 0);
    ASSERT_EQ(game.m_pPlayer, &hero) << "a load from the game menu keeps the hero";
    // The saved current skill, id 1 at level 1, replaces the chosen one, and the icon follows it.
    EXPECT_EQ(hero.m_pSkill->GetID(), 1);
    EXPECT_EQ(hero.m_pSkill->GetLevel(), 1);
    EXPECT_EQ(game.m_pPlayerPanel->m_vecButtons[CPlayerPanel::kSkillButton].GetText(), strikeIcon);
    EXPECT_EQ(hero.m_pSkill->IsEffectActive(), 0);
    // Nor does the effect come back in the frames that follow.
    for (int i = 0; i < 8; ++i) {
        game.RunFrame();
        EXPECT_EQ(hero.m_pSkill->IsEffectActive(), 0) << i;
    }
}

// Skills of every kind of level limit: the demo's three, Strike's maximum made 0, and three
// more of maximum levels -3, 1 and 7.
enum : int { ZERO_STRIKE = 1, BELOW = 4, SINGLE = 5, SEVEN = 6 };
void WriteSkillLimits(StartedGame& g) {
    TCDataBase<SSkillInfo> demo;
    // The demo's skill database is read with the arguments its loader takes.
    ASSERT_TRUE(demo.Load((testsupport::buildDir() + "/demo/data/skill.skl").c_str(), 8, SSkillInfo::kMagic));
    std::vector<SSkillInfo> skills;
    for (int id = 1; id <= demo.GetMaxID(); ++id) skills.push_back(demo.Get(id));
    ASSERT_EQ(skills.size(), 3u);
    // The first skill, id 1 (ZERO_STRIKE), gets maximum level 0.
    skills[0].m_nMaxLevel = 0;
    const struct {
        const char* name;
        int maxLevel;
    } more[] = {{"Below", -3}, {"Single", 1}, {"Seven", 7}};
    for (const auto& m : more) {
        // Each extra skill copies the first under a new name. Key 0 binds it to no key. They take
        // ids 4, 5 and 6 in order.
        SSkillInfo s = skills[0];
        std::memset(s.m_szName, 0, sizeof s.m_szName);
        std::strcpy(s.m_szName, m.name);
        s.m_nMaxLevel = m.maxLevel;
        s.m_cKey = 0;
        skills.push_back(s);
    }
    // Written to the test's own copy of the skill file before Begin loads it.
    testsupport::writeFile(g.demo.own("data/skill.skl"), tools::encodeSkillDatabase(skills));
}

TEST(SavesTest, EveryStateTheGameCanSaveLoadsBackEqual) {
    const std::string longKey(29, 'k');
    const std::string longLine(254, 'l');
    struct Row {
        const char* what;
        std::function<void(Village&)> make;
    };
    const Row rows[] = {
        {"a new hero, whose first skill has maximum level 0, current at level 0",
         [](Village& v) { ASSERT_EQ(v.g->m_pPlayer->m_pSkill->GetLevel(), 0); }},
        {"a skill of maximum level -3 current",
         [](Village& v) {
             ASSERT_EQ(v.g->m_pPlayer->LearnSkill("Below"), 1);
             ASSERT_EQ(v.g->m_pPlayer->SetCurrentSkill(BELOW, 1), 1);
             ASSERT_EQ(v.g->m_pPlayer->m_pSkill->GetLevel(), -3);
         }},
        {"a skill of maximum level 1 current",
         [](Village& v) {
             ASSERT_EQ(v.g->m_pPlayer->LearnSkill("Single"), 1);
             ASSERT_EQ(v.g->m_pPlayer->SetCurrentSkill(SINGLE, 1), 1);
         }},
        {"a skill raised by its books to its maximum level 7, current",
         [](Village& v) {
             // Pushed directly at level 7, as books would raise it, then made current at that
             // level.
             v.g->m_pPlayer->m_vecSkills.push_back({SEVEN, 7});
             ASSERT_EQ(v.g->m_pPlayer->SetCurrentSkill(SEVEN, 7), 1);
         }},
        {"the longest texts the fields hold",
         [&](Village& v) {
             CGame& g = *v.g;
             // Keys of 29 bytes, the longest a 30-byte field holds with its end.
             g.m_mapGirlLove[longKey] = 9;
             g.m_mapFactionEnmity[longKey] = 60;
             g.m_mapVIPInfo[longKey] = -1;
             g.m_mapVIPInfo["\xC1\xE1\xC0\xBC" + std::string(25, 'v')] = 2;
             g.m_vecFactions = {longKey, ""};
             g.m_vecHonour = {longLine};
             g.AddNote(longLine.substr(2));
             g.m_pMissionSystem->AddMission(std::string(99, 'm'), std::string(99, 't'), MK_KILL_ROLE,
                                            std::string(51, 'r'), 3, 1, 1);
         }},
        {"an empty bag and nothing equipped",
         [](Village& v) {
             v.g->m_pPlayer->m_pItemPack = std::make_unique<CUserItemPack>(9);
             v.g->m_pPlayer->m_pEquipment = std::make_unique<CWeaponItemPack>(4);
         }},
        {"a full bag of full stacks and full sub-bags, everything equipped",
         [](Village& v) {
             CRole& hero = *v.g->m_pPlayer;
             hero.m_pItemPack = std::make_unique<CUserItemPack>(9);
             CUserItemPack& bag = *hero.m_pItemPack;
             for (int id : {RED_POTION, BLUE_POTION})
                 for (int i = 0; i < 5; ++i) ASSERT_TRUE(bag.Add(id));
             for (int id : {SHORT_SWORD, POUCH, SATCHEL, TRAVEL_CHEST, LEATHER_ARMOUR, COPPER_RING, FLAME_BOOK})
                 ASSERT_TRUE(bag.Add(id));
             for (int slot : {3, 4, 5}) {
                 CItemPack* sub = bag.GetBag(slot);
                 ASSERT_NE(sub, nullptr);
                 for (int k = 0; k < sub->GetSize(); ++k) sub->SetItem(k % 2 ? RED_POTION : JADE_PENDANT, k);
             }
             ASSERT_FALSE(bag.Add(SHORT_SWORD)) << "the bag is full";
             hero.m_pEquipment->SetItem(SHORT_SWORD, 0);
             hero.m_pEquipment->SetItem(LEATHER_ARMOUR, 1);
             hero.m_pEquipment->SetItem(JADE_PENDANT, 2);
             hero.m_pEquipment->SetItem(COPPER_RING, 3);
         }},
        {"many missions, notes, lines and stored values, the most kills, rain",
         [](Village& v) {
             CGame& g = *v.g;
             // 500 missions across kinds 0 to 2. Kind 2 has no target name, and the counts and
             // flags vary with i.
             for (int i = 0; i < 500; ++i)
                 g.m_pMissionSystem->AddMission("m" + std::to_string(i), "t", i % 3, i % 3 == 2 ? "" : "Wolf", i, i % 2,
                                                i % 2);
             for (int i = 0; i < 1000; ++i) {
                 g.AddNote("note " + std::to_string(i));
                 g.AddHonor("honour " + std::to_string(i));
             }
             for (int i = 0; i < 300; ++i) {
                 const std::string key = "key" + std::to_string(i);
                 g.ChangeGirlLove(key.c_str(), i, 1);
                 g.ChangeFactionEnmity(key.c_str(), i, 0);
                 g.SetVIPInfo(key.c_str(), -i);
                 g.ChangeFaction(key.c_str(), 1);
             }
             // INT_MAX kills must survive the round trip.
             g.e_killCount = INT_MAX;
             g.Rain();
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Village v;
        WriteSkillLimits(v);
        ASSERT_TRUE(v.Begin());
        CGame& game = *v.g;
        row.make(v);
        // An ASSERT inside a row's lambda ends only the lambda, so the test checks for it here and
        // stops.
        if (::testing::Test::HasFatalFailure()) return;
        SSaveData saved = game.CollectSaveData();
        const std::string bytes = saved.Encode();
        SSaveData read;
        std::string error;
        // Decoded directly against the game's databases. A failure prints the decoder's error
        // text.
        ASSERT_TRUE(SSaveData::Decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), *game.m_pItemDB,
                                      *game.m_pSkillDB, read, &error))
            << error;
        EXPECT_TRUE(read == saved);
        v.Spoil();
        // Applied directly to the spoiled game, with no panel or fade.
        game.ApplySaveData(read);
        SSaveData again = game.CollectSaveData();
        // The NPCs come back by name, on their cells rather than at their points.
        ASSERT_EQ(again.m_npcs.size(), saved.m_npcs.size());
        // Names are compared in order. Positions are not, since NPCs return on their cells.
        for (std::size_t i = 0; i < saved.m_npcs.size(); ++i) EXPECT_EQ(again.m_npcs[i].m_strName, saved.m_npcs[i].m_strName);
        again.m_npcs.clear();
        saved.m_npcs.clear();
        EXPECT_TRUE(again == saved);
        // The game says it saved what it can load.
        v.ClearTip();
        // A real save of the same state must claim success, and its slot must be accepted by the
        // load panel.
        game.SaveGame(5);
        EXPECT_STREQ(v.Tip().m_szText, "Game Data Saved.");
        game.m_nState = GS_GAME_MENU;
        game.ShowSavePanel(1, GS_PLAY);
        EXPECT_EQ(game.RequestLoadGame(5), 1);
    }
}

TEST(SavesTest, AMapWhoseHeaderNameFillsItsFieldIsNotSavedUnderAnotherName) {
    Village v;
    // A copy of the village under a name of 20 bytes, which its header holds without an end,
    // and a second map under the 19 bytes that a cut would leave.
    const std::string name = "twentybytesname1.map";
    // Twenty bytes fill the header's name field, leaving no room for a NUL.
    ASSERT_EQ(name.size(), 20u);
    v.demo.own("map/main.map");
    std::string village = testsupport::readFile(v.demo.file("map/main.map"));
    // The village copied under the full 20-byte name, with no end in its header's field.
    std::memcpy(village.data() + 4, name.data(), 20);
    testsupport::writeFile(v.demo.file("map/" + name), village);
    std::string other = testsupport::readFile(v.demo.file("map/main.map"));
    // A second map named by the first 19 bytes, with its end at byte 23.
    std::memcpy(other.data() + 4, name.data(), 19);
    other[4 + 19] = '\0';
    testsupport::writeFile(v.demo.file("map/" + name.substr(0, 19)), other);
    std::filesystem::create_directory(v.demo.file("saves"));
    ASSERT_TRUE(v.Start());
    v.g = v.game.get();
    ASSERT_TRUE(v.Enter(name.c_str(), -1, -1, 5, 1));
    v.ClearTip();
    v.g->SaveGame(1);
    // No file is written, since the save would not load back.
    EXPECT_FALSE(testsupport::fileExists(v.Slot(1)));
    EXPECT_EQ(v.Tip().m_nTimer, 0) << "nothing is claimed";
    EXPECT_EQ(v.LogLines("saves\\1.sav not saved: the game could not load it back"), 1);
    EXPECT_EQ(v.LogLines("the map header's file name has no end within its 20 bytes"), 1);
}

TEST(SavesTest, ASaveNamesTheMapFileTheGameEnteredWhateverItsHeaderSays) {
    // Copies of the village whose headers name a map that is not there and a map that is:
    // the save takes the name of the file entered, and loads back onto that very map.
    Village v;
    v.demo.own("map/main.map");
    const std::string village = testsupport::readFile(v.demo.file("map/main.map"));
    struct Case {
        const char* file;
        const char* header;
    };
    const Case cases[] = {{"main.map", "gone.map"}, {"hamlet.map", "whisperwood.map"}};
    for (const Case& c : cases) {
        std::string bytes = village;
        // Clears the 20-byte name field at offset 4 and writes the case's header name there.
        std::fill(bytes.begin() + 4, bytes.begin() + 24, '\0');
        std::memcpy(bytes.data() + 4, c.header, std::strlen(c.header));
        testsupport::writeFile(v.demo.file(std::string("map/") + c.file), bytes);
    }
    std::filesystem::create_directory(v.demo.file("saves"));
    ASSERT_TRUE(v.Start());
    v.g = v.game.get();
    CGame& game = *v.g;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(v.Enter(c.file, -1, -1, 5, 1));
        ASSERT_STREQ(game.m_mapHeader.m_szFileName, c.header);
        v.ClearTip();
        game.SaveGame(1);
        EXPECT_STREQ(v.Tip().m_szText, "Game Data Saved.");
        const std::string save = testsupport::readFile(v.Slot(1));
        ASSERT_GT(save.size(), 126u);
        // The saved name, at 38 and padded to 20 bytes, is the entered file's name, not the
        // header's.
        EXPECT_EQ(save.substr(34 + 4, 20), field(c.file, 20));
        // The rest of the header is the map's own.
        EXPECT_EQ(save.substr(34 + 24, 92 - 24), village.substr(24, 92 - 24));
        // Another map is entered first, so the load has to switch maps.
        ASSERT_TRUE(v.Enter("watchtower.map", -1, -1, 5, 0));
        ASSERT_TRUE(v.Load(1, GS_GAME_MENU, GS_PLAY));
        EXPECT_EQ(game.m_strMapFile, c.file);
        EXPECT_STREQ(game.m_mapHeader.m_szName, "Kestrune Village");
        // One live NPC for each placement of the village.
        EXPECT_EQ(v.LiveNpcs().size(), static_cast<std::size_t>(game.m_mapHeader.m_nPlacementCount));
    }
}

TEST(SavesTest, ASaveTheLoadWouldRefuseNeverTakesTheSlotOfAGoodOne) {
    // The map the game stands on gone from map\ or turned into something else: the load would
    // refuse a save that names it, so none is written and the slot keeps its good save.
    struct Case {
        const char* what;
        std::function<void(testsupport::DemoDir&)> change;
        const char* reason;
    };
    const Case cases[] = {
        {"the map removed", [](testsupport::DemoDir& d) { d.remove("map/main.map"); }, "which is not in map\\"},
        {"the map no map any more",
         [](testsupport::DemoDir& d) { testsupport::writeFile(d.own("map/main.map"), std::string(200, 'x')); },
         "which cannot be entered: it does not begin with a map file's magic"},
        {"the map a FIFO", [](testsupport::DemoDir& d) { d.fifo("map/main.map"); }, "which is not in map\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Village v;
        ASSERT_TRUE(v.Begin());
        CGame& game = *v.g;
        game.SaveGame(1);
        const std::string good = testsupport::readFile(v.Slot(1));
        ASSERT_FALSE(good.empty());
        v.Prepare();
        c.change(v.demo);
        // In a child that gives up after a while: the FIFO must not hold the save up.
        const int status = testsupport::runWithAlarm(30, [&] {
            v.ClearTip();
            game.SaveGame(1);
            EXPECT_EQ(testsupport::readFile(v.Slot(1)), good);
            EXPECT_EQ(v.Tip().m_nTimer, 0) << "nothing is claimed";
            EXPECT_EQ(v.LogLines("saves\\1.sav not saved: the game could not load it back"), 1);
            EXPECT_EQ(v.LogLines(c.reason), 1);
        });
        EXPECT_EQ(status, 0);
    }
}

TEST(SavesTest, AHeroOnAnEdgeOfTheMapIsSavedAndLoadsBack) {
    // On every corner cell, put there by a map change (the frame's centre on the box's corner)
    // and by a new game (the frame standing on the box): the centre lies outside the grid, yet
    // where the game itself puts the hero.
    Village v;
    ASSERT_TRUE(v.Begin());
    CGame& game = *v.g;
    // The grid has n cells a side. The four corners are (0, 0) through (n - 1, n - 1).
    const int n = game.m_mapHeader.m_nSize;
    for (int newGame : {0, 1})
        for (const plat::Point cell : {plat::Point{0, 0}, plat::Point{0, n - 1}, plat::Point{n - 1, 0},
                                       plat::Point{n - 1, n - 1}}) {
            SCOPED_TRACE(std::to_string(cell.x) + "," + std::to_string(cell.y) + (newGame ? " new game" : ""));
            ASSERT_TRUE(v.Enter("main.map", cell.x, cell.y, 5, newGame));
            const plat::Point at{game.m_pPlayer->m_nX, game.m_pPlayer->m_nY};
            v.ClearTip();
            game.SaveGame(2);
            ASSERT_STREQ(v.Tip().m_szText, "Game Data Saved.");
            ASSERT_TRUE(v.Load(2, GS_GAME_MENU, GS_PLAY));
            // The loaded position equals the one the game put the hero on, exactly.
            EXPECT_EQ((plat::Point{game.m_pPlayer->m_nX, game.m_pPlayer->m_nY}), at);
        }
}

TEST(SavesTest, SlotsThatAreNoFilesAreNoSavesAndNothingWaitsForThem) {
    // A FIFO that nobody writes into holds an open for good and a link to /dev/zero never
    // ends: the panel opens every slot for its caption. The child gives up after a while and
    // may not take more than a little memory, so that a fault fails rather than holds up the
    // suite.
    Village v;
    ASSERT_TRUE(v.Begin());
    CGame& game = *v.g;
    game.SaveGame(1);
    // Slot 2 is a FIFO and slot 3 a link to /dev/zero. Slot 4 is a folder, and slot 5 a link to
    // the FIFO.
    ASSERT_EQ(::mkfifo(v.Slot(2).c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", v.Slot(3));
    std::filesystem::create_directory(v.Slot(4));
    std::filesystem::create_symlink(v.Slot(2), v.Slot(5));
    game.m_nState = GS_GAME_MENU;
    const std::string state = v.State();
    // A child limited to 256 MiB, with its own 30-second alarm.
    const int status = testsupport::runWithMemoryLimit(256u << 20, [&] {
        ::alarm(30);
        game.ShowSavePanel(1, GS_PLAY);
        const CSavePanel& panel = *game.m_pSavePanel;
        EXPECT_NE(std::string(panel.m_vecButtons[1].GetText()), "No Saved Data");
        // Every slot that is no regular file reads as empty. Slot 6 has no file.
        for (int n = 2; n <= 6; ++n) EXPECT_EQ(panel.m_vecButtons[static_cast<std::size_t>(n)].GetText(), std::string("No Saved Data")) << n;
        for (int n = 2; n <= 5; ++n) {
            v.ClearTip();
            EXPECT_EQ(game.RequestLoadGame(n), 0) << n;
            EXPECT_EQ(v.Tip().m_nTimer, 0) << n;
            EXPECT_EQ(game.m_nState, GS_LOAD) << n;
            // The direct LoadGame must refuse each of them as well, without waiting.
            game.m_nLoadSlot = n;
            EXPECT_EQ(game.LoadGame(), 0) << n;
            EXPECT_EQ(v.State(), state) << n;
        }
        ::alarm(0);
    });
    // An exit by SIGALRM reports 128 + SIGALRM. The message then says which slot held the game up.
    EXPECT_EQ(status, 0) << (status == 128 + SIGALRM ? "the game waited for a slot" : "");
}

TEST(SavesTest, ASaveWhoseFolderCannotBeSyncedIsSavedAndSaysSoInTheLog) {
    Village v;
    ASSERT_TRUE(v.Begin());
    CGame& game = *v.g;
    game.SaveGame(2);
    v.Prepare();
    v.host->failures.insert("atomicWrite.syncFolder");
    v.ClearTip();
    game.SaveGame(2);
    // The file holds exactly the current state's bytes, since the host's clock stands still.
    EXPECT_EQ(testsupport::readFile(v.Slot(2)), v.State());
    EXPECT_STREQ(v.Tip().m_szText, "Game Data Saved.");
    EXPECT_EQ(v.LogLines("saves\\2.sav is saved, but its folder could not be synced"), 1);
    // The save succeeded, so the log must not say the slot kept its old contents.
    EXPECT_EQ(v.LogLines("the slot keeps what it held"), 0);
    v.host->failures.clear();
}

}  // namespace
