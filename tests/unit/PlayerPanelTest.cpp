// The player panel on a description of this test: its loading (the quick slots in their rows,
// the skill button's icon), what lies under the cursor and the on-panel test, the drawing (the
// cells a frame late, stack counts, bars, short tips, item and skill tips, the picked item), the
// click table of its equipment cells and quick slots with the sounds, tips and beeps, the skill
// page, the right click, and the contents of bag items carried on the cursor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DataBaseWriter.h"
#include "ItemPack.h"
#include "PackPanel.h"
#include "PanelFixture.h"
#include "PlayerPanel.h"
#include "PmgWriter.h"
#include "Role.h"
#include "RoleDesc.h"
#include "Skill.h"
#include "SkillInfo.h"
#include "Tip.h"

namespace {

// The panel at (0, 380), 640x100. Its picture is magenta in the top-right corner (x 580 on,
// y below 40): a gap where clicks reach the map. The skill page starts above the panel.
std::string description(int lines = 1, int skillX = 8) {
    // The sections' coordinates are offsets from the panel's corner at (0, 380). The skill button
    // at 8, 8 ends up at (8, 388), and the EX bar at y 90 starts at row 470. A test can change two
    // values: the number of quick-slot rows and the skill page's x. Every line ends in CRLF.
    return "[panel]\r\nbgpic=ui/strip.bmp\r\nx=0\r\ny=380\r\nw=640\r\nh=100\r\n"
           "[HPrect]\r\nx=300\r\ny=8\r\nw=80\r\nh=8\r\n"
           "[MPrect]\r\nx=300\r\ny=20\r\nw=80\r\nh=8\r\n"
           "[EXrect]\r\nx=560\r\ny=90\r\nw=78\r\nh=6\r\n"
           "[skillButton]\r\ntext=ui/slot.bmp\r\ntype=1\r\nx=8\r\ny=8\r\n"
           "[propertyButton]\r\ntext=ui/p1.bmp\r\ntype=1\r\nx=60\r\ny=8\r\n"
           "[noteButton]\r\ntext=ui/p2.bmp\r\ntype=1\r\nx=84\r\ny=8\r\n"
           "[rrButton]\r\ntext=ui/p3.bmp\r\ntype=1\r\nx=108\r\ny=8\r\n"
           "[missionButton]\r\ntext=ui/p4.bmp\r\ntype=1\r\nx=132\r\ny=8\r\n"
           "[menuButton]\r\ntext=ui/p5.bmp\r\ntype=1\r\nx=156\r\ny=8\r\n"
           "[moneyLbl]\r\nlines=1\r\nx=200\r\ny=8\r\nlineChars=10\r\n"
           "[levelLbl]\r\nlines=1\r\nx=250\r\ny=8\r\nlineChars=4\r\n"
           "[weaponButtons]\r\nWuX=400\r\nWuY=8\r\nJiaX=436\r\nJiaY=8\r\nShi1X=400\r\nShi1Y=44\r\nShi2X=436\r\nShi2Y=44\r\n"
           "[itemButtons]\r\nlines=" +
           std::to_string(lines) +
           "\r\nfirstBtnX=60\r\nfirstBtnY=50\r\nxDis=4\r\nyDis=6\r\n"
           "[skillImages]\r\nx=" +
           std::to_string(skillX) + "\r\ny=-40\r\nwidth=32\r\nheight=32\r\n";
}

// Item ids follow the order of the records PlayerScreen writes, starting at 1, and kItemCount is
// the last id. Ids such as 77 and 99 lie outside the database.
enum Item {
    kPotion = 1,  // consumable, 20
    kSword,       // weapon, 100, attack +8
    kBlade,       // weapon, level 3
    kArmour,      // armour, defence +6, HP limit +20
    kRing,        // ornament, hit rate +4
    kPouch,       // bag of 9
    kSatchel,     // bag of 16
    kFlameBook,   // teaches Flame
    kFree,        // consumable of price 0
    kLost,        // consumable whose picture is missing
    kCursed,      // consumable of a price below 0
    kItemCount = kCursed
};

// Skill ids follow the order of the skill records, and kSkillCount is the last one.
enum Skill { kStrike = 1, kFlame, kMend, kQuiet, kSkillCount = kQuiet };

// The record is zero-initialised and its strings are copied with one byte to spare, so each keeps
// a terminating zero however long the argument.
SItemInfo item(const char* name, int type, int price, const char* picture, int level = 1) {
    SItemInfo i{};
    std::strncpy(i.m_szName, name, sizeof i.m_szName - 1);
    i.m_nType = type;
    i.m_nPrice = price;
    std::strncpy(i.m_szPicture, picture, sizeof i.m_szPicture - 1);
    i.m_nLevel = level;
    return i;
}

// Every skill gets the same description and a maximum level of 5. A key of 0 stands for no
// shortcut key, which the tip shows as "-".
SSkillInfo skill(const char* name, int type, int power, int growth, char key, const char* icon, int mp = 0) {
    SSkillInfo s{};
    std::strncpy(s.m_szName, name, sizeof s.m_szName - 1);
    std::strncpy(s.m_szDescription, "A skill of the test.", sizeof s.m_szDescription - 1);
    s.m_nType = type;
    s.m_nPower = power;
    s.m_nMaxLevel = 5;
    s.m_nGrowth = growth;
    std::strncpy(s.m_szIcon, icon, sizeof s.m_szIcon - 1);
    s.m_nMP = mp;
    s.m_cKey = key;
    return s;
}

// A sound's index in this array is written into every sample of its WAV as 0x40 plus the index,
// which is how PlayerScreen::sounds tells the sounds apart.
const char* const kSounds[] = {"buy.wav",         "sell.wav",  "pick_item.wav", "weapon.wav", "armor.wav", "baldric.wav",
                               "potiondrink.wav", "book.wav",  "bag.wav",       "level_up.wav"};

// kWood is the panel picture's colour; barWidth looks for it to find where a bar stops.
const plat::Colour kWood = plat::rgb(90, 60, 30);
const plat::Colour kMagenta = plat::rgb(255, 0, 255);

// A colour per item picture, told apart on the screen.
plat::Colour pictureColour(int n) { return plat::rgb(40 + 17 * n, 200 - 13 * n, 60 + 11 * n); }

// The screen with the packages of the description, the item and skill databases, the sounds
// told apart by their bytes and a hero role of level 1 with 100 HP, knowing Strike.
struct PlayerScreen : PanelScreen {
    TCDataBase<SItemInfo> items;
    TCDataBase<SSkillInfo> skills;
    std::unique_ptr<CRole> hero;
    // The number of plays that sounds() has already reported.
    std::size_t heard = 0;

    // Builds everything in the test's working folder: the ui pictures, both databases, the item
    // and skill packages, the descriptions in main.qpk, the sounds and the hero's role file. The
    // statics set here are cleared again by the destructor.
    explicit PlayerScreen(const Entries& descriptions = {{"playerpanel.ini", description()}}) {
        // The strip is wood except for magenta where x is 580 or more and y is below 40. The panel
        // does not count that gap as its own under the cursor.
        writeUi({{"strip.bmp", pictureBmp(640, 100, [](int x, int y) { return x >= 580 && y < 40 ? kMagenta : kWood; })},
                 {"slot.bmp", solidPicture(32, 32, plat::rgb(30, 30, 30))},
                 {"p1.bmp", solidPicture(20, 20, plat::rgb(200, 0, 0))},
                 {"p2.bmp", solidPicture(20, 20, plat::rgb(0, 200, 0))},
                 {"p3.bmp", solidPicture(20, 20, plat::rgb(0, 0, 200))},
                 {"p4.bmp", solidPicture(20, 20, plat::rgb(200, 200, 0))},
                 {"p5.bmp", solidPicture(20, 20, plat::rgb(0, 200, 200))}});
        // Records go in the order of the Item enum, so item id n is record n − 1.
        std::vector<SItemInfo> itemRecords = {
            item("Potion", IT_CONSUMABLE, 20, "potion.bmp"), item("Sword", IT_WEAPON, 100, "sword.bmp"),
            item("Blade", IT_WEAPON, 300, "blade.bmp", 3),  item("Armour", IT_ARMOUR, 150, "armour.bmp"),
            item("Ring", IT_ORNAMENT, 50, "ring.bmp"),      item("Pouch", IT_BAG_9, 40, "pouch.bmp"),
            item("Satchel", IT_BAG_16, 120, "satchel.bmp"), item("Flame", IT_SKILL_BOOK, 300, "book.bmp"),
            item("Free", IT_CONSUMABLE, 0, "free.bmp"),     item("Lost", IT_CONSUMABLE, 5, "missing.bmp"),
            item("Cursed", IT_CONSUMABLE, -5, "cursed.bmp"),
        };
        itemRecords[kSword - 1].m_nAttack = 8;
        itemRecords[kArmour - 1].m_nDefence = 6;
        itemRecords[kArmour - 1].m_nMaxHP = 20;
        itemRecords[kRing - 1].m_nHitRate = 4;
        // The description is forty bytes long, and the item tip breaks it into two lines of 20.
        std::strcpy(itemRecords[kSword - 1].m_szDescription, "Forged steel blade of the northern smith");
        std::strcpy(itemRecords[kSword - 1].m_szExtra, "Attack +8");
        testsupport::writeFile("items.itm", tools::encodeItemDatabase(itemRecords));
        EXPECT_TRUE(items.Load("items.itm", 8, SItemInfo::kMagic));
        std::vector<SSkillInfo> skillRecords = {
            skill("Strike", 1, 10, 10, 'A', "strike.bmp"), skill("Flame", 1, 10, 50, 'Q', "flame.bmp", 10),
            skill("Mend", 0, 40, 25, 'W', "mend.bmp", 15), skill("Quiet", 1, 5, 0, 0, "quiet.bmp")};
        testsupport::writeFile("skill.skl", tools::encodeSkillDatabase(skillRecords));
        EXPECT_TRUE(skills.Load("skill.skl", 8, SSkillInfo::kMagic));

        Entries pictures;
        // Every item except kLost gets a 32x32 picture in its own colour, so Lost has a picture
        // name but no picture.
        for (int id = 1; id <= kItemCount; ++id)
            if (id != kLost) pictures.push_back({itemRecords[id - 1].m_szPicture, solidPicture(32, 32, pictureColour(id))});
        writePackage("items.qpk", pictures);
        Entries icons;
        // Skill icons use the colours of 21 to 24, so they differ from every item's colour.
        for (int id = 1; id <= kSkillCount; ++id)
            icons.push_back({skillRecords[id - 1].m_szIcon, solidPicture(32, 32, pictureColour(20 + id))});
        writePackage("skill.qpk", icons);
        writePackage("role.qpk", {});
        // These package slots let references such as "items\\potion.bmp" and "skill\\strike.bmp"
        // find the packages written above.
        std::snprintf(graph.m_szPackage[PACKAGE_ITEMS], sizeof graph.m_szPackage[PACKAGE_ITEMS], "%s", "items.qpk");
        std::snprintf(graph.m_szPackage[PACKAGE_SKILL], sizeof graph.m_szPackage[PACKAGE_SKILL], "%s", "skill.qpk");
        std::snprintf(graph.m_szPackage[PACKAGE_ROLE], sizeof graph.m_szPackage[PACKAGE_ROLE], "%s", "role.qpk");
        writePackage("main.qpk", descriptions);

        // The item pack and the role reach the databases and the renderer through these statics.
        CItemPack::s_dataBase = &items;
        CRole::s_dataBase = &items;
        CRole::s_skillDataBase = &skills;
        CRole::s_pGraph = &graph;

        // Sounds on: each one a WAV whose samples hold its own index.
        EXPECT_TRUE(CSound::InitDirectSound(nullptr));
        std::filesystem::create_directories("sound");
        // PCM, one channel, 11025 samples a second, one byte per sample.
        const plat::wav::Format format{plat::wav::kPcm, 1, 11025, 11025, 1, 8};
        for (std::size_t i = 0; i < std::size(kSounds); ++i)
            testsupport::writeFile(std::string("sound/") + kSounds[i],
                                   tools::writeWav(format, std::string(2000, static_cast<char>(0x40 + i))));

        // The hero: a role file with the four animations, so that the role has its skill.
        tools::RoleDescription role;
        std::string error;
        // The role is written from a text description into data/hero.pmg, the file the CRole below
        // loads; the test stops with the parser's error if it fails.
        EXPECT_TRUE(tools::parseRoleDescription(
            "file hero.pmg\nfolder hero\nsize 40 60\nanim stand 1\nanim walk 1\nanim fight 1 1\nanim die 1 1\n", role, error))
            << error;
        std::string bytes;
        // The size callback answers 40x60 for every frame, so no frame pictures have to exist.
        EXPECT_TRUE(tools::encodePmg(
            role, [](const std::string&, int& w, int& h) { return w = 40, h = 60, true; }, bytes, error))
            << error;
        std::filesystem::create_directories("data");
        testsupport::writeFile("data/hero.pmg", bytes);
        hero = std::make_unique<CRole>("hero.pmg", "hero", 1000, 800, 10, 100, 1);
        EXPECT_TRUE(hero->IsLoaded());
    }
    // The hero goes first, while the statics it was made with are still set. Clearing them
    // afterwards keeps a later test from reaching this screen's databases.
    ~PlayerScreen() {
        hero.reset();
        CItemPack::s_dataBase = nullptr;
        CRole::s_dataBase = nullptr;
        CRole::s_skillDataBase = nullptr;
        CRole::s_pGraph = nullptr;
    }

    // Returns a fresh panel over this screen's databases and hero, loaded from the named
    // description in main.qpk; the load must succeed.
    std::unique_ptr<CPlayerPanel> panel(const char* ini = "playerpanel.ini") {
        auto p = std::make_unique<CPlayerPanel>(&items, &skills, hero.get());
        EXPECT_TRUE(p->LoadIni(ini, "main.qpk"));
        return p;
    }
    CUserItemPack& bag() { return *hero->m_pItemPack; }
    CWeaponItemPack& equipment() { return *hero->m_pEquipment; }

    // The cursor on the middle of a button.
    void onButton(const CPlayerPanel& p, int index) {
        const plat::Rect& r = p.m_vecButtons[static_cast<std::size_t>(index)].m_rcButton;
        cursorAt(r.left + r.width() / 2, r.top + r.height() / 2);
    }
    // Puts `count` items of an id into a bag slot.
    void fill(int slot, int id, int count) {
        // One item is placed with SetItem, then count − 1 more are stacked on it, so a count of 1
        // stacks nothing. Every stacking step must succeed.
        bag().SetItem(id, slot);
        int returned = 0;
        for (int i = 1; i < count; ++i) ASSERT_TRUE(bag().StackIntoSlot(id, slot, returned));
    }

    std::vector<std::string> sounds() {
        // Maps each voice to a sound by the first byte loaded into it; loads of other bytes are
        // ignored.
        std::map<int, std::string> voices;
        for (const auto& load : audio.loads)
            if (!load.bytes.empty() && load.bytes[0] >= 0x40 && load.bytes[0] < 0x40 + std::size(kSounds))
                voices[load.voice] = kSounds[load.bytes[0] - 0x40];
        std::vector<std::string> names;
        // Only plays since the previous call are named. A voice never loaded with one of these
        // sounds gives an empty name.
        for (std::size_t i = heard; i < audio.plays.size(); ++i) names.push_back(voices[audio.plays[i].voice]);
        heard = audio.plays.size();
        return names;
    }
    // The tip's text counts only while its timer runs. Both are cleared, so the next call reports
    // only a tip shown after this one.
    std::string tip() {
        STip* t = graph.m_pTip;
        std::string text = t->m_nTimer > 0 ? t->m_szText : "";
        t->m_nTimer = 0;
        t->m_szText[0] = '\0';
        return text;
    }
    // The host's beep count is read and then reset, like tip().
    int beeps() {
        const int n = host.beeps;
        host.beeps = 0;
        return n;
    }
    // The texts drawn since the last call.
    std::vector<std::string> drawn() {
        std::vector<std::string> out;
        for (const plat::TextRecord& t : texts()) out.push_back(t.bytes);
        texts().clear();
        return out;
    }
};

bool contains(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// --- Loading ---------------------------------------------------------------------------------

TEST(PlayerPanelTest, LoadsItsButtonsLabelsBarsAndTheSkillPagesPlace) {
    // The 19 buttons come in a fixed order: 0 is the skill button, 1 to 5 the page buttons, 6 to 9
    // the equipment cells and 10 to 18 the quick slots. Skill icons are appended after them.
    PlayerScreen s;
    auto p = s.panel();
    EXPECT_EQ(p->m_strBgPic, "ui/strip.bmp");
    EXPECT_EQ(p->m_nX, 0);
    EXPECT_EQ(p->m_nY, 380);
    EXPECT_EQ(p->m_nWidth, 640);
    EXPECT_EQ(p->m_nHeight, 100);
    EXPECT_EQ(p->m_bSkillPage, 0);
    EXPECT_EQ(p->m_nPickedItem, 0);
    EXPECT_EQ(p->m_nHoverIndex, -1);
    ASSERT_EQ(p->m_vecButtons.size(), 19u);
    // The skill button keeps its frame's rectangle and shows the current skill's icon.
    EXPECT_EQ(p->m_vecButtons[0].m_rcButton, (plat::Rect{8, 388, 40, 420}));
    EXPECT_EQ(p->m_vecButtons[0].GetText(), "skill\\strike.bmp");
    for (int i = 1; i <= 5; ++i) {
        const CButton& b = p->m_vecButtons[static_cast<std::size_t>(i)];
        // Page buttons are 20x20 pictures placed 24 pixels apart from x 60: button 1 spans 60 to
        // 80, button 5 spans 156 to 176.
        EXPECT_EQ(b.m_rcButton, (plat::Rect{36 + 24 * i, 388, 56 + 24 * i, 408})) << i;
        EXPECT_EQ(b.GetText(), "ui/p" + std::to_string(i) + ".bmp") << i;
    }
    // None of this panel's buttons plays the hover sound.
    for (const CButton& b : p->m_vecButtons) EXPECT_FALSE(b.m_bPlaySound);
    // The cells take the [weaponButtons] offsets plus the panel's corner and a 32x32 size. They
    // show "NULL" because the hero wears nothing yet.
    const plat::Rect equipment[4] = {{400, 388, 432, 420}, {436, 388, 468, 420}, {400, 424, 432, 456}, {436, 424, 468, 456}};
    for (int e = 0; e < 4; ++e) {
        EXPECT_EQ(p->m_vecButtons[static_cast<std::size_t>(6 + e)].m_rcButton, equipment[e]) << e;
        EXPECT_EQ(p->m_vecButtons[static_cast<std::size_t>(6 + e)].GetText(), "NULL") << e;
    }
    ASSERT_EQ(p->m_vecLabels.size(), 2u);
    EXPECT_EQ(p->m_vecLabels[0].m_nX, 200);
    EXPECT_EQ(p->m_vecLabels[0].m_nY, 388);
    EXPECT_EQ(p->m_vecLabels[0].m_nLineChars, 10);
    EXPECT_EQ(p->m_vecLabels[1].m_nX, 250);
    EXPECT_TRUE(p->m_vecLabels[0].m_bCentred && p->m_vecLabels[1].m_bCentred);
    // The bars keep the description's offsets, unlike the buttons, whose rectangles are in screen
    // coordinates.
    const int bars[3][4] = {{300, 8, 80, 8}, {300, 20, 80, 8}, {560, 90, 78, 6}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p->m_aBars[i].m_nX, bars[i][0]) << i;
        EXPECT_EQ(p->m_aBars[i].m_nY, bars[i][1]) << i;
        EXPECT_EQ(p->m_aBars[i].m_nWidth, bars[i][2]) << i;
        EXPECT_EQ(p->m_aBars[i].m_nHeight, bars[i][3]) << i;
    }
    // A y of −40 puts the page's first row 40 pixels above the panel, at 340.
    EXPECT_EQ(p->m_nSkillX, 8);
    EXPECT_EQ(p->m_nSkillY, -40);
    EXPECT_EQ(p->m_nSkillWidth, 32);
    EXPECT_EQ(p->m_nSkillHeight, 32);
    // LoadIni fails when the description is missing from the package, and also when the package
    // itself is missing.
    CPlayerPanel missing(&s.items, &s.skills, s.hero.get());
    EXPECT_FALSE(missing.LoadIni("nothere.ini", "main.qpk"));
    EXPECT_FALSE(missing.LoadIni("playerpanel.ini", "nothere.qpk"));
}

// The nine quick slots go into rows of 9 / lines slots, using integer division. With 2 lines that
// is 4 per row, so slot 5 stands in column 1 of row 1, at (96, 468). Lines below 1 or above 9 are
// held to that range and logged, so 0 behaves as 1 and 10 as 9.
TEST(PlayerPanelTest, QuickSlotsStandInRowsOfNineDividedByLinesHeldToOneToNine) {
    PlayerScreen s({{"l1.ini", description(1)},
                    {"l2.ini", description(2)},
                    {"l3.ini", description(3)},
                    {"l0.ini", description(0)},
                    {"l10.ini", description(10)}});
    struct Case {
        const char* ini;
        int perRow;
        bool logged;
    } cases[] = {{"l1.ini", 9, false}, {"l2.ini", 4, false}, {"l3.ini", 3, false}, {"l0.ini", 9, true}, {"l10.ini", 1, true}};
    for (const Case& c : cases) {
        auto p = s.panel(c.ini);
        ASSERT_EQ(p->m_vecButtons.size(), 19u) << c.ini;
        for (int k = 0; k < 9; ++k) {
            // Each slot is 32 wide with a gap of 4, and 32 high with a gap of 6. Slots start at x
            // 60 and at y 380 + 50 = 430.
            const int x = 60 + (k % c.perRow) * 36, y = 430 + (k / c.perRow) * 38;
            EXPECT_EQ(p->m_vecButtons[static_cast<std::size_t>(10 + k)].m_rcButton, (plat::Rect{x, y, x + 32, y + 32}))
                << c.ini << " slot " << k;
        }
        EXPECT_EQ(s.log().find(std::string(c.ini) + " [itemButtons]: lines") != std::string::npos, c.logged) << s.log();
    }
}

// --- Under the cursor --------------------------------------------------------------------------

TEST(PlayerPanelTest, TheHoverIndexNamesAButtonACellABarOrNothing) {
    // m_nHoverIndex holds the index of the button under the cursor, −2, −3 or −4 for the HP, MP
    // and EX bars, and −1 for nothing. A bar includes its left and top edges: the MP bar's last
    // pixel is (379, 407), and x 380 already lies outside the HP bar.
    PlayerScreen s;
    auto p = s.panel();
    struct Case {
        int x, y, index;
        bool hovered;  // button 2 drawn hovered
    } cases[] = {
        {90, 395, 2, true},     // the note button
        {20, 400, 0, false},    // the skill button
        {410, 400, 6, false},   // the weapon cell
        {70, 440, 10, false},   // the first quick slot
        {300, 388, -2, false},  // the HP bar's corner
        {379, 407, -3, false},  // the MP bar's last pixel
        {600, 472, -4, false},  // the EX bar
        {380, 388, -1, false},  // just right of the HP bar
        {250, 470, -1, false},  // the wood
    };
    for (const Case& c : cases) {
        s.cursorAt(c.x, c.y);
        p->UpdateHover();
        EXPECT_EQ(p->m_nHoverIndex, c.index) << c.x << "," << c.y;
        // Button 2 is hovered in the first case only, so its hovered look follows the cursor off
        // the button.
        EXPECT_EQ(p->m_vecButtons[2].m_bHover, c.hovered) << c.x << "," << c.y;
        EXPECT_FALSE(p->m_vecButtons[6].m_bHover) << "cells are never drawn hovered";
    }
}

// IsMouseOver reads the panel's own picture at the cursor and counts only pixels that are not
// magenta, for back buffers of either pixel format. The gap spans x 580 to 639 and y 380 to 419,
// so (639, 419) is inside it and (600, 420) lies below it.
TEST(PlayerPanelTest, TheCursorIsOnThePanelWhereItsPictureIsOpaqueInEitherPixelFormat) {
    for (bool format555 : {false, true}) {
        PlayerScreen s;
        // A renderer of the format asked for, with the screen's packages.
        s.host.display.format555 = format555;
        CGraph graph;
        ASSERT_TRUE(graph.InitDDraw(1));
        ASSERT_EQ(graph.m_pSurface[SURFACE_BACK]->format().is555(), format555);
        // The package names are copied, so the panel loads the same pictures through the new
        // renderer.
        std::memcpy(graph.m_szPackage, s.graph.m_szPackage, sizeof graph.m_szPackage);
        // Panels and buttons draw through these statics; they are pointed back at the screen's
        // renderer before the next pass of the loop.
        CPanel::s_pGraph = &graph;
        CButton::s_pGraph = &graph;
        auto p = s.panel();
        // What the layers hold does not matter: the panel reads its own picture.
        for (int surface : {SURFACE_MIDDLE, SURFACE_OBJECT})
            graph.m_pSurface[surface]->fill(nullptr, graph.m_pSurface[surface]->colourKey());
        struct Case {
            int x, y;
            bool over;
        } cases[] = {
            {300, 470, true},   // the wood
            {0, 380, true},     // the corner
            {639, 479, true},   // the last pixel
            {579, 390, true},   // left of the gap
            {600, 390, false},  // in the gap
            {639, 419, false},  // the gap's last pixel
            {600, 420, true},   // below the gap
            {300, 379, false},  // above the panel
        };
        for (const Case& c : cases) {
            s.cursorAt(c.x, c.y);
            EXPECT_EQ(p->IsMouseOver(), c.over) << c.x << "," << c.y << (format555 ? " 5-5-5" : " 5-6-5");
        }
        // A skill icon above the panel counts while the page is open.
        s.onButton(*p, 0);
        int fromShop = 0, held = 0, money = 0;
        ASSERT_EQ(p->OnClick(fromShop, held, money), 0);
        // (20, 350) lies inside the first icon, which spans y 340 to 371 above the panel.
        s.cursorAt(20, 350);
        EXPECT_TRUE(p->IsMouseOver());
        // CloseSkillPage returns true when it closed an open page; after that the same point is
        // off the panel again.
        ASSERT_TRUE(p->CloseSkillPage());
        EXPECT_FALSE(p->IsMouseOver());
        // The layers' corners were left as they were.
        EXPECT_EQ(graph.m_pSurface[SURFACE_OBJECT]->rowPointer(10)[10], graph.m_pSurface[SURFACE_OBJECT]->colourKey());
        p.reset();
        CPanel::s_pGraph = &s.graph;
        CButton::s_pGraph = &s.graph;
    }
}

// Without its picture the panel counts no pixel as its own. A click away from the buttons returns
// −2 and passes through, while page button 3 still answers with its index. The missing picture is
// logged.
TEST(PlayerPanelTest, APanelWithoutItsPictureLetsEveryClickThroughButItsButtons) {
    PlayerScreen s({{"playerpanel.ini", description()}, {"nopic.ini", [] {
                        std::string d = description();
                        d.replace(d.find("ui/strip.bmp"), 12, "ui/gone.bmp");
                        return d;
                    }()}});
    auto p = s.panel("nopic.ini");
    s.cursorAt(300, 470);
    EXPECT_FALSE(p->IsMouseOver());
    int fromShop = 0, held = 0, money = 0;
    EXPECT_EQ(p->OnClick(fromShop, held, money), -2);
    s.onButton(*p, 3);
    EXPECT_EQ(p->OnClick(fromShop, held, money), 3);
    EXPECT_NE(s.log().find("player panel: the picture ui/gone.bmp cannot be read"), std::string::npos);
}

// --- Drawing ---------------------------------------------------------------------------------

// Columns of the back buffer's row y that the bar starting at x0 filled.
int barWidth(PlayerScreen& s, int x0, int y, int width) {
    // Counts pixels from x0 along row y until the first wood pixel, up to width; a bar's outline
    // and fill are not wood.
    const std::uint16_t wood = to565(kWood);
    int n = 0;
    while (n < width && s.pixel(x0 + n, y) != wood) ++n;
    return n;
}

// A bar's filled width is its share value / limit of the bar's width, truncated and held to
// 0..width, and 0 when the limit is 0 or less. MP 1/3 of 80 is 26.67, drawn as 26. EX 99/100 of 78
// is 77.2, drawn as 77. HP 150/100 is full at 80, and −10/100 is empty.
TEST(PlayerPanelTest, BarsFillTheirShareOfTheWidthTruncated) {
    struct Case {
        int hp, hpLimit, mp, mpLimit, exp, nextExp;
        int hpWidth, mpWidth, exWidth;
    } cases[] = {
        {50, 100, 1, 3, 0, 100, 40, 26, 0},
        {100, 100, 0, 50, 99, 100, 80, 0, 77},
        {150, 100, 50, 0, 5, -4, 80, 0, 0},  // above the limit: full; a limit of 0 or less: empty
        {-10, 100, 49, 50, 100, 100, 0, 78, 78},
    };
    for (const Case& c : cases) {
        PlayerScreen s;
        auto p = s.panel();
        s.hero->m_nHP = c.hp;
        s.hero->m_nHPLimit = c.hpLimit;
        s.hero->m_nMP = c.mp;
        s.hero->m_nMPLimit = c.mpLimit;
        s.hero->m_nExp = c.exp;
        s.hero->m_nNextExp = c.nextExp;
        // The cursor at (0, 0) is off the panel, so no tip covers the bars.
        s.cursorAt(0, 0);
        p->UpdateHover();
        p->Draw();
        // Rows 392, 404 and 472 run through the HP, MP and EX bars, which start at y 388, 400 and
        // 470.
        EXPECT_EQ(barWidth(s, 300, 392, 80), c.hpWidth) << c.hp << "/" << c.hpLimit;
        EXPECT_EQ(barWidth(s, 300, 404, 80), c.mpWidth) << c.mp << "/" << c.mpLimit;
        EXPECT_EQ(barWidth(s, 560, 472, 78), c.exWidth) << c.exp << "/" << c.nextExp;
        // Only a bar wider than 2 has fill columns between its two outline columns.
        if (c.hpWidth > 2) {
            // A red fill inside a black outline.
            EXPECT_EQ(s.pixel(300, 392), to565(0));
            EXPECT_EQ(s.pixel(301, 392), to565(plat::rgb(255, 0, 0)));
            EXPECT_EQ(s.pixel(300 + c.hpWidth - 1, 392), to565(0));
        }
    }
}

// The panel is loaded before the bag and equipment change. Draw shows the cells as they stand and
// then reloads their pictures, so the new items appear only on the next Draw. Item 99, outside the
// database, makes a "NULL" cell, while Lost keeps its picture name and rectangle without a
// picture.
TEST(PlayerPanelTest, TheCellsFollowTheBagAndEquipmentOneFrameLaterWithStackCounts) {
    PlayerScreen s;
    auto p = s.panel();
    s.cursorAt(0, 0);
    s.fill(0, kPotion, 3);
    s.fill(1, kRing, 1);
    s.fill(2, 99, 1);  // outside the item database: an empty cell
    s.fill(3, kLost, 2);
    s.equipment().SetItem(kSword, 0);
    const std::uint16_t potion = to565(pictureColour(kPotion)), sword = to565(pictureColour(kSword));
    p->Draw();
    // This frame still shows the cells as they were loaded.
    EXPECT_NE(s.pixel(60 + 16, 430 + 20), potion);
    EXPECT_NE(s.pixel(400 + 16, 388 + 20), sword);
    EXPECT_EQ(p->m_vecButtons[10].GetText(), "items\\potion.bmp");
    EXPECT_EQ(p->m_vecButtons[11].GetText(), "items\\ring.bmp");
    EXPECT_EQ(p->m_vecButtons[12].GetText(), "NULL");
    EXPECT_EQ(p->m_vecButtons[13].GetText(), "items\\missing.bmp");
    EXPECT_EQ(p->m_vecButtons[6].GetText(), "items\\sword.bmp");
    // A cell whose picture is missing keeps its 32x32 rectangle.
    EXPECT_EQ(p->m_vecButtons[13].m_rcButton.width(), 32);
    s.texts().clear();
    p->Draw();
    EXPECT_EQ(s.pixel(60 + 16, 430 + 20), potion);
    EXPECT_EQ(s.pixel(400 + 16, 388 + 20), sword);
    // The counts above 1 at the cells' top-left corners, in white; the labels' money and level.
    std::vector<plat::TextRecord> counts;
    // The counts are the plain texts aligned left-top: 3 potions in slot 0 at (60, 430) and 2 of
    // Lost in slot 3 at 60 + 3 × 36. Single items get no count.
    for (const plat::TextRecord& t : s.texts())
        if (!t.drawText && t.align == (plat::TA_LEFT | plat::TA_TOP)) counts.push_back(t);
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[0].bytes, "3");
    EXPECT_EQ(counts[0].x, 60);
    EXPECT_EQ(counts[0].y, 430);
    EXPECT_EQ(counts[0].colour, 0xFFFFFFu);
    EXPECT_EQ(counts[1].bytes, "2");
    EXPECT_EQ(counts[1].x, 60 + 3 * 36);
    // The centred texts include the labels: money "0" and level "1", in the colours checked.
    std::map<std::string, plat::Colour> labels;
    for (const plat::TextRecord& t : s.texts())
        if (t.align == plat::TA_CENTER) labels[t.bytes] = t.colour;
    EXPECT_EQ(labels.at("0"), plat::rgb(0, 255, 255));
    EXPECT_EQ(labels.at("1"), plat::rgb(255, 255, 255));
}

// The darkened box of a short tip: the rectangle of pixels that differ from the same frame
// drawn with the cursor off the panel's tips.
plat::Rect tipBox(PlayerScreen& s, CPlayerPanel& p, int x, int y) {
    // Draws the frame twice over white: once with the hover index the cursor gives, once with the
    // index set to −1. It returns the bounding box of every pixel that differs. The box starts
    // inverted at {640, 480, 0, 0}, so it stays inverted when nothing differs.
    s.cursorAt(x, y);
    p.UpdateHover();
    const std::uint16_t white = to565(0xFFFFFF);
    s.back()->fill(nullptr, white);
    p.Draw();
    std::vector<std::uint16_t> with(640 * 480);
    for (int yy = 0; yy < 480; ++yy)
        for (int xx = 0; xx < 640; ++xx) with[static_cast<std::size_t>(yy * 640 + xx)] = s.pixel(xx, yy);
    // Clearing only the index keeps the rest of the frame, including a page button's hovered look,
    // so the tip alone makes the difference.
    p.m_nHoverIndex = -1;
    s.back()->fill(nullptr, white);
    p.Draw();
    plat::Rect box{640, 480, 0, 0};
    for (int yy = 0; yy < 480; ++yy)
        for (int xx = 0; xx < 640; ++xx)
            if (with[static_cast<std::size_t>(yy * 640 + xx)] != s.pixel(xx, yy))
                box = {std::min(box.left, xx), std::min(box.top, yy), std::max(box.right, xx + 1), std::max(box.bottom, yy + 1)};
    return box;
}

// The HP bar's tip shows HP over its limit, and the EX bar's shows the experience over the next
// level's, 100 for this hero. A page button's tip is its name and key. "7/100" is (5 + 4) × 8 = 72
// wide, so the box moved back from the edges starts at (563, 457).
TEST(PlayerPanelTest, ShortTipsNameTheBarsValuesAndThePageButtonsKeysAndStayOnTheScreen) {
    PlayerScreen s;
    auto p = s.panel();
    s.hero->m_nHP = 80;
    s.hero->m_nHPLimit = 120;
    s.hero->m_nExp = 7;
    struct Case {
        int x, y;
        const char* text;
        plat::Rect box;  // (len + 4) x 8 pixels wide, one 18-pixel line high
    } cases[] = {
        {310, 390, "80/120", {310, 390, 310 + 80, 408}},
        {90, 395, "Note(F2)", {90, 395, 90 + 96, 413}},
        {160, 395, "Menu(Esc)", {160, 395, 160 + 104, 413}},
        // Near the right and the bottom edges: the box ends at 635 and at 475.
        {630, 472, "7/100", {635 - 72, 475 - 18, 635, 475}},
    };
    for (const Case& c : cases) {
        s.texts().clear();
        EXPECT_EQ(tipBox(s, *p, c.x, c.y), c.box) << c.text;
        bool found = false;
        for (const plat::TextRecord& t : s.texts())
            if (t.drawText && t.bytes == c.text) {
                found = true;
                EXPECT_EQ(t.colour, 0xFFFFFFu);
                EXPECT_EQ(t.rect, c.box);
                EXPECT_EQ(t.format, plat::DT_CENTER | plat::DT_VCENTER | plat::DT_WORDBREAK | plat::DT_NOCLIP);
            }
        EXPECT_TRUE(found) << c.text;
    }
    // Each page button's tip names its page and its key.
    const char* const pages[5] = {"Attribute(F1)", "Note(F2)", "Honour(F3)", "Mission(F4)", "Menu(Esc)"};
    for (int i = 1; i <= 5; ++i) {
        s.onButton(*p, i);
        p->UpdateHover();
        s.texts().clear();
        p->Draw();
        EXPECT_TRUE(contains(s.drawn(), pages[i - 1])) << i;
    }
}

// The pieces of the tip drawn with the cursor at a button, in order.
std::vector<std::pair<std::string, plat::Colour>> tipPieces(PlayerScreen& s, CPlayerPanel& p, int index) {
    // Keeps the centred plain texts drawn while the cursor is on the button. It leaves out the
    // money and level labels at x 200 and 250, the DrawText short tips and anything from row 470
    // down.
    s.onButton(p, index);
    p.UpdateHover();
    s.texts().clear();
    p.Draw();
    std::vector<std::pair<std::string, plat::Colour>> pieces;
    for (const plat::TextRecord& t : s.texts())
        if (t.align == plat::TA_CENTER && t.y < 470 && !t.drawText && t.x != 200 && t.x != 250) pieces.push_back({t.bytes, t.colour});
    return pieces;
}

// An item tip lists the name, the price and the needed level, then the description in 20-byte
// lines and the extra text when present. The Blade needs level 3 against the hero's 1, so that
// line is red. A price below 0 is shown as 0. Empty cells give no tip, in the bag and on the body
// alike.
TEST(PlayerPanelTest, ItemTipsShowThePriceUncolouredAndALevelOutOfReachInRed) {
    constexpr plat::Colour white = 0xFFFFFF, red = 0x0000FF, yellow = 0x00FFFF, green = 0x00FF00;
    PlayerScreen s;
    auto p = s.panel();
    s.bag().SetItem(kBlade, 0);
    s.bag().SetItem(kCursed, 1);
    s.equipment().SetItem(kSword, 0);
    // One Draw first, so the cells take up the items set above before any tip is drawn.
    p->Draw();
    EXPECT_EQ(tipPieces(s, *p, 10), (std::vector<std::pair<std::string, plat::Colour>>{
                                        {"Blade", yellow}, {"price:300", white}, {"need level:3", red}}));
    EXPECT_EQ(tipPieces(s, *p, 11), (std::vector<std::pair<std::string, plat::Colour>>{
                                        {"Cursed", yellow}, {"price:0", white}, {"need level:1", white}}));
    EXPECT_EQ(tipPieces(s, *p, 6), (std::vector<std::pair<std::string, plat::Colour>>{{"Sword", yellow},
                                                                                       {"price:100", white},
                                                                                       {"need level:1", white},
                                                                                       {"Forged steel blade o", white},
                                                                                       {"f the northern smith", white},
                                                                                       {"Attack +8", green}}));
    // Empty cells have no tip.
    EXPECT_TRUE(tipPieces(s, *p, 12).empty());
    EXPECT_TRUE(tipPieces(s, *p, 7).empty());
}

// The expected values fit power × (1 + growth / 100) raised to level − 1, truncated. Flame at
// level 3 is 10 × 1.5 × 1.5 = 22.5, shown as 22. Mend at level 2 is 40 × 1.25 = 50. Level 9 is
// held to the maximum of 5: 10 × 1.5 to the fourth is 50.6, shown as 50. Type 0 shows "resume hp"
// and type 1 "damage".
TEST(PlayerPanelTest, SkillTipsShowThePowerAtTheLevelHeldToTheSkillsMaximum) {
    struct Case {
        const char* what;
        int button;  // 0 the current skill, 19 on the page's icons
        int skill, level;
        std::vector<std::string> lines;
    } cases[] = {
        {"base 10, growth 50, level 3", 0, kFlame, 3,
         {"Flame", "(shortcut key: Q)", "level: 3", "damage: 22", "cost mp: 10"}},
        {"a level beyond the maximum", 0, kFlame, 9, {"Flame", "(shortcut key: Q)", "level: 5", "damage: 50", "cost mp: 10"}},
        {"a healing skill", 19, kMend, 2, {"Mend", "(shortcut key: W)", "level: 2", "resume hp: 50", "cost mp: 15"}},
        {"a skill without a key", 19, kQuiet, 1, {"Quiet", "(shortcut key: -)", "level: 1", "damage: 5", "cost mp: 0"}},
    };
    for (const Case& c : cases) {
        PlayerScreen s;
        s.hero->m_vecSkills = {{c.skill, c.level}};
        if (c.button == 0) {
            // The current skill is the one whose tip the skill button at index 0 shows.
            ASSERT_TRUE(s.hero->SetCurrentSkill(c.skill, c.level));
        }
        auto p = s.panel();
        // Button 19 exists only while the page is open, as its first icon.
        if (c.button == 19) {
            s.onButton(*p, 0);
            int fromShop = 0, held = 0, money = 0;
            ASSERT_EQ(p->OnClick(fromShop, held, money), 0);
        }
        std::vector<std::string> lines;
        for (const auto& piece : tipPieces(s, *p, c.button)) lines.push_back(piece.first);
        // Only the first lines are compared, since the tip may go on with more.
        ASSERT_GE(lines.size(), c.lines.size()) << c.what;
        lines.resize(c.lines.size());
        EXPECT_EQ(lines, c.lines) << c.what;
    }
}

// The picked item's 32x32 picture is centred on the cursor, so a cursor at (300, 200) puts its
// corner at (284, 184).
TEST(PlayerPanelTest, ThePickedItemIsDrawnUnderTheCursor) {
    PlayerScreen s;
    auto p = s.panel();
    p->m_nPickedItem = kRing;
    s.cursorAt(300, 200);
    p->UpdateHover();
    p->Draw();
    EXPECT_EQ(s.pixel(300, 200), to565(pictureColour(kRing)));
    EXPECT_EQ(s.pixel(284 + 2, 184 + 2), to565(pictureColour(kRing)));
    // An id outside the database draws nothing.
    s.back()->fill(nullptr, 0);
    p->m_nPickedItem = 77;
    p->Draw();
    EXPECT_EQ(s.pixel(300, 200), 0);
}

// SetSkillIcon ignores ids outside 1 to the database's count and keeps the last icon. With an
// empty skill database, the skill button keeps its frame picture even after loading.
TEST(PlayerPanelTest, TheSkillIconFollowsKnownSkillIdsOnly) {
    PlayerScreen s;
    auto p = s.panel();
    p->SetSkillIcon(kMend);
    EXPECT_EQ(p->m_vecButtons[0].GetText(), "skill\\mend.bmp");
    for (int id : {0, -3, kSkillCount + 1}) {
        p->SetSkillIcon(id);
        EXPECT_EQ(p->m_vecButtons[0].GetText(), "skill\\mend.bmp") << id;
    }
    TCDataBase<SSkillInfo> none;
    CPlayerPanel empty(&s.items, &none, s.hero.get());
    ASSERT_TRUE(empty.LoadIni("playerpanel.ini", "main.qpk"));
    EXPECT_EQ(empty.m_vecButtons[0].GetText(), "ui/slot.bmp");
    empty.SetSkillIcon(1);
    EXPECT_EQ(empty.m_vecButtons[0].GetText(), "ui/slot.bmp");
}

// --- The click table ---------------------------------------------------------------------------

struct Click {
    // Describes one click on one cell. It gives the cell's item and stack count before, and the
    // held item, shop flag and money passed in. It then gives the return value, the three values
    // after, and the cell, count and picked item after. Last come the sounds, the tip and the
    // number of beeps the click produced.
    const char* what;
    int button;
    int slotBefore, countBefore;  // the cell's equipment or bag slot
    int held, fromShop, money;
    int result, heldAfter, fromShopAfter, moneyAfter, slotAfter, countAfter, pickedAfter;
    std::vector<std::string> sounds;
    const char* tip;
    int beeps;
};

// Equipment cells 6 to 9 take a weapon, armour and two ornaments and refuse anything else with a
// tip and a beep; shop goods are never equipped. Quick slots stack potions up to 5, swap own
// items, and buy a shop good when the money covers a price above 0, taking the price off. Refused
// clicks return −1 and leave the held item on the cursor. A refused purchase beeps, a refused own
// move does not.
TEST(PlayerPanelTest, TheClickTable) {
    const std::vector<std::string> none, pick = {"pick_item.wav"}, buy = {"buy.wav"};
    const char* const wrongPlace = "you put the wrong place of your equipment.";
    const char* const tooLow = "my level is too low to equip this item.";
    const char* const noMoney = "my money isn't enough";
    const Click cases[] = {
        // equipment
        {"a ring into the first ornament cell", 8, 0, 1, kRing, 0, 50, 8, 0, 0, 50, kRing, 1, 0, {"baldric.wav"}, "", 0},
        {"a ring into the second ornament cell", 9, 0, 1, kRing, 0, 50, 9, 0, 0, 50, kRing, 1, 0, {"baldric.wav"}, "", 0},
        {"a ring on the weapon cell", 6, 0, 1, kRing, 0, 50, -1, kRing, 0, 50, 0, 1, kRing, none, wrongPlace, 1},
        {"a sword on the armour cell", 7, kArmour, 1, kSword, 0, 50, -1, kSword, 0, 50, kArmour, 1, kSword, none, wrongPlace, 1},
        {"a potion on an ornament cell", 9, 0, 1, kPotion, 0, 50, -1, kPotion, 0, 50, 0, 1, kPotion, none, wrongPlace, 1},
        {"an id outside the database", 6, 0, 1, 99, 0, 50, -1, 99, 0, 50, 0, 1, 99, none, wrongPlace, 1},
        {"a blade above the level", 6, 0, 1, kBlade, 0, 50, -1, kBlade, 0, 50, 0, 1, kBlade, none, tooLow, 1},
        {"a shop's good over a cell", 6, 0, 1, kSword, 1, 500, -1, kSword, 1, 500, 0, 1, kSword, none, "", 1},
        {"the weapon taken off", 6, kSword, 1, 0, 0, 50, 6, kSword, 0, 50, 0, 1, kSword, {"weapon.wav"}, "", 0},
        {"armour swapped: the sound of the piece taken off", 7, kArmour, 1, 0, 1, 50, 7, kArmour, 0, 50, 0, 1, kArmour,
         {"armor.wav"}, "", 0},
        {"an empty cell with nothing held", 6, 0, 1, 0, 0, 50, 6, 0, 0, 50, 0, 1, 0, none, "", 0},
        // quick slots: own items
        {"a potion onto a stack of 4 makes 5", 13, kPotion, 4, kPotion, 0, 50, 13, 0, 0, 50, kPotion, 5, 0, pick, "", 0},
        {"a potion onto a stack of 5", 13, kPotion, 5, kPotion, 0, 50, -1, kPotion, 0, 50, kPotion, 5, kPotion, none, "", 0},
        {"one off a stack of 3", 13, kPotion, 3, 0, 0, 50, 13, kPotion, 0, 50, kPotion, 2, kPotion, pick, "", 0},
        {"an own item swapped with a single one", 13, kRing, 1, kSword, 0, 50, 13, kRing, 0, 50, kSword, 1, kRing, pick, "", 0},
        {"an own item onto a stack of another", 13, kPotion, 2, kRing, 0, 50, -1, kRing, 0, 50, kPotion, 2, kRing, none, "", 0},
        {"rings never stack", 13, kRing, 1, kRing, 0, 50, -1, kRing, 0, 50, kRing, 1, kRing, none, "", 0},
        {"an empty slot with nothing held", 13, 0, 1, 0, 0, 50, -1, 0, 0, 50, 0, 1, 0, none, "", 0},
        {"an own item into an empty slot", 13, 0, 1, kSword, 0, 50, 13, 0, 0, 50, kSword, 1, 0, pick, "", 0},
        // quick slots: buying
        {"bought into an empty slot", 13, 0, 1, kPotion, 1, 50, 13, 0, 1, 30, kPotion, 1, 0, buy, "", 0},
        {"bought at the price of all the money", 13, 0, 1, kPotion, 1, 20, 13, 0, 1, 0, kPotion, 1, 0, buy, "", 0},
        {"bought onto the same potion", 13, kPotion, 2, kPotion, 1, 50, 13, 0, 1, 30, kPotion, 3, 0, buy, "", 0},
        {"bought onto a full stack", 13, kPotion, 5, kPotion, 1, 50, -1, kPotion, 1, 50, kPotion, 5, kPotion, none, "", 1},
        {"bought onto another item", 13, kRing, 1, kPotion, 1, 50, -1, kPotion, 1, 50, kRing, 1, kPotion, none, "", 1},
        {"too little money", 13, 0, 1, kPotion, 1, 19, -1, kPotion, 1, 19, 0, 1, kPotion, none, noMoney, 1},
        {"too little money over another item", 13, kRing, 1, kSword, 1, 10, -1, kSword, 1, 10, kRing, 1, kSword, none, noMoney, 1},
        {"a good of price 0", 13, 0, 1, kFree, 1, 50, -1, kFree, 1, 50, 0, 1, kFree, none, noMoney, 1},
        {"a price below 0 counts as 0", 13, 0, 1, kCursed, 1, 50, -1, kCursed, 1, 50, 0, 1, kCursed, none, noMoney, 1},
    };
    for (const Click& c : cases) {
        PlayerScreen s;
        auto p = s.panel();
        // Buttons below 10 are equipment cells, whose slot is the index minus 6. The rest are
        // quick slots over bag slots counted from index 10.
        const bool equipment = c.button < 10;
        const int slot = equipment ? c.button - 6 : c.button - 10;
        if (equipment) {
            s.equipment().SetItem(c.slotBefore, slot);
            // The bonus is added as a real equip would add it, so taking the piece off removes
            // only what was given.
            s.hero->AddEquipBonus(c.slotBefore);
        } else if (c.slotBefore) {
            s.fill(slot, c.slotBefore, c.countBefore);
        }
        // The panel's picked item agrees with the held value, as it does between frames of the
        // game.
        p->m_nPickedItem = c.held;
        s.onButton(*p, c.button);
        // Drains the sounds loaded and played so far, so only the click's own sounds are compared.
        s.sounds();
        int fromShop = c.fromShop, held = c.held, money = c.money;
        EXPECT_EQ(p->OnClick(fromShop, held, money), c.result) << c.what;
        EXPECT_EQ(held, c.heldAfter) << c.what;
        EXPECT_EQ(fromShop, c.fromShopAfter) << c.what;
        EXPECT_EQ(money, c.moneyAfter) << c.what;
        EXPECT_EQ(p->m_nPickedItem, c.pickedAfter) << c.what;
        if (equipment) {
            EXPECT_EQ(s.equipment().GetItem(slot), c.slotAfter) << c.what;
        } else {
            EXPECT_EQ(s.bag().GetItem(slot), c.slotAfter) << c.what;
            EXPECT_EQ(s.bag().GetCount(slot), c.countAfter) << c.what;
        }
        // The cell shows what was placed (nothing when one item was only taken off a stack); a
        // good bought onto its stack is left to the next frame's drawing.
        if (c.result > 0 && !(c.fromShop && c.slotBefore == c.held)) {
            // The placed item is the held one when it left the cursor. Otherwise it is nothing
            // when the stack shrank, as with one potion taken off 3, and otherwise whatever the
            // cell now holds.
            const int placed = c.held != 0 && c.heldAfter != c.held ? c.held : c.countAfter < c.countBefore ? 0 : c.slotAfter;
            // Ids outside 1 to kItemCount show "NULL".
            const std::string shows = placed > 0 && placed <= kItemCount
                                          ? "items\\" + std::string(s.items.Get(placed).m_szPicture)
                                          : "NULL";
            EXPECT_EQ(p->m_vecButtons[static_cast<std::size_t>(c.button)].GetText(), shows) << c.what;
        }
        EXPECT_EQ(s.sounds(), c.sounds) << c.what;
        EXPECT_EQ(s.tip(), c.tip) << c.what;
        EXPECT_EQ(s.beeps(), c.beeps) << c.what;
    }
}

// The sword adds 8 attack, and the armour adds defence 6 and takes the HP limit from 100 to 100 +
// 20 = 120. Clicking the armour cell places the armour and leaves nothing held, so the next click
// on the weapon cell takes the sword off.
TEST(PlayerPanelTest, EquippingMovesTheBonusesWithThePiece) {
    PlayerScreen s;
    auto p = s.panel();
    // The attack before any equipment, to compare against.
    const int attack = s.hero->m_nAttack;
    int fromShop = 0, held = kSword, money = 0;
    s.onButton(*p, 6);
    ASSERT_EQ(p->OnClick(fromShop, held, money), 6);
    EXPECT_EQ(s.hero->m_nAttack, attack + 8);
    // Armour on: defence and HP limit; the weapon off: its attack goes with it.
    held = kArmour;
    s.onButton(*p, 7);
    ASSERT_EQ(p->OnClick(fromShop, held, money), 7);
    EXPECT_EQ(s.hero->m_nDefence, 6);
    EXPECT_EQ(s.hero->m_nHPLimit, 120);
    s.onButton(*p, 6);
    ASSERT_EQ(p->OnClick(fromShop, held, money), 6);
    EXPECT_EQ(held, kSword);
    EXPECT_EQ(s.hero->m_nAttack, attack);
    EXPECT_EQ(s.equipment().GetItem(0), 0);
    // Putting the sword back over the armour cell is refused and changes nothing.
    s.onButton(*p, 7);
    EXPECT_EQ(p->OnClick(fromShop, held, money), -1);
    EXPECT_EQ(s.hero->m_nDefence, 6);
    EXPECT_EQ(s.equipment().GetItem(1), kArmour);
}

// A press on the panel's picture away from its buttons returns −1. A press off the panel returns
// −2: in the gap, above the panel, or where the closed skill page would be. Page buttons return 1
// to 5. None of these presses touches the held ring.
TEST(PlayerPanelTest, PressesOnThePanelButOnNoButtonAndPageButtons) {
    PlayerScreen s;
    auto p = s.panel();
    struct Case {
        int x, y, result;
    } cases[] = {{300, 470, -1}, {600, 390, -2}, {300, 379, -2}, {20, 350, -2}, {70, 395, 1}, {94, 395, 2},
                 {118, 395, 3},  {142, 395, 4},  {166, 395, 5}};
    for (const Case& c : cases) {
        s.cursorAt(c.x, c.y);
        int fromShop = 0, held = kRing, money = 50;
        EXPECT_EQ(p->OnClick(fromShop, held, money), c.result) << c.x << "," << c.y;
        EXPECT_EQ(held, kRing);
    }
}

// --- The skill page ------------------------------------------------------------------------------

TEST(PlayerPanelTest, TheSkillButtonOpensAPageOfOneIconPerKnownSkillAndClosesIt) {
    // Opening appends one 32x32 icon per known skill after the 19 fixed buttons. The icons stand
    // 35 pixels apart from x 8 at y 380 − 40 = 340, and none plays a hover sound. A second press
    // on the skill button closes the page and removes them, after which CloseSkillPage has nothing
    // to close.
    PlayerScreen s;
    s.hero->m_vecSkills = {{kStrike, 1}, {kFlame, 2}, {kMend, 1}};
    auto p = s.panel();
    int fromShop = 0, held = 0, money = 0;
    s.onButton(*p, 0);
    ASSERT_EQ(p->OnClick(fromShop, held, money), 0);
    EXPECT_EQ(p->m_bSkillPage, 1);
    ASSERT_EQ(p->m_vecButtons.size(), 22u);
    const char* icons[3] = {"skill\\strike.bmp", "skill\\flame.bmp", "skill\\mend.bmp"};
    for (int k = 0; k < 3; ++k) {
        const CButton& b = p->m_vecButtons[static_cast<std::size_t>(19 + k)];
        EXPECT_EQ(b.GetText(), icons[k]);
        EXPECT_EQ(b.m_rcButton, (plat::Rect{8 + 35 * k, 340, 40 + 35 * k, 372})) << k;
        EXPECT_FALSE(b.m_bPlaySound);
    }
    s.onButton(*p, 0);
    ASSERT_EQ(p->OnClick(fromShop, held, money), 0);
    EXPECT_EQ(p->m_bSkillPage, 0);
    EXPECT_EQ(p->m_vecButtons.size(), 19u);
    EXPECT_FALSE(p->CloseSkillPage());
}

// With the page at x 560, the icons go at 560 and 595. A third at 630 would run past the 640-pixel
// width, so it starts a new row back at 560, 29 pixels higher at y 311.
TEST(PlayerPanelTest, IconsThatReachTheRightEdgeStartARowHigher) {
    PlayerScreen s({{"playerpanel.ini", description(1, 560)}});
    s.hero->m_vecSkills = {{kStrike, 1}, {kFlame, 1}, {kMend, 1}, {kQuiet, 1}};
    auto p = s.panel();
    int fromShop = 0, held = 0, money = 0;
    s.onButton(*p, 0);
    ASSERT_EQ(p->OnClick(fromShop, held, money), 0);
    ASSERT_EQ(p->m_vecButtons.size(), 23u);
    const plat::Point places[4] = {{560, 340}, {595, 340}, {560, 311}, {595, 311}};
    for (int k = 0; k < 4; ++k) {
        const plat::Rect& r = p->m_vecButtons[static_cast<std::size_t>(19 + k)].m_rcButton;
        EXPECT_EQ((plat::Point{r.left, r.top}), places[k]) << k;
    }
}

// While the hero's state is "fight", choosing an icon returns −1 and changes nothing. Otherwise
// the click returns the icon's index, makes its skill current at the known level, puts its icon on
// the skill button and closes the page.
TEST(PlayerPanelTest, ChoosingAnIconMakesItsSkillCurrentUnlessThePlayerFights) {
    PlayerScreen s;
    s.hero->m_vecSkills = {{kStrike, 1}, {kFlame, 2}, {kMend, 1}};
    auto p = s.panel();
    int fromShop = 0, held = 0, money = 0;
    s.onButton(*p, 0);
    ASSERT_EQ(p->OnClick(fromShop, held, money), 0);
    std::strcpy(s.hero->m_szState, "fight");
    s.onButton(*p, 20);
    EXPECT_EQ(p->OnClick(fromShop, held, money), -1);
    EXPECT_EQ(p->m_bSkillPage, 1);
    EXPECT_EQ(s.hero->m_pSkill->GetID(), kStrike);
    std::strcpy(s.hero->m_szState, "stand");
    EXPECT_EQ(p->OnClick(fromShop, held, money), 20);
    EXPECT_EQ(s.hero->m_pSkill->GetID(), kFlame);
    EXPECT_EQ(s.hero->m_pSkill->GetLevel(), 2);
    EXPECT_EQ(p->m_vecButtons[0].GetText(), "skill\\flame.bmp");
    EXPECT_EQ(p->m_bSkillPage, 0);
    EXPECT_EQ(p->m_vecButtons.size(), 19u);
}

// The icons are not rebuilt when the known skills shrink. Button 21 is still hovered, but with no
// skill behind it there is no tip, and the click returns −1 without changing the current skill;
// the page stays open.
TEST(PlayerPanelTest, IconsPastTheKnownSkillsStandForNothing) {
    PlayerScreen s;
    s.hero->m_vecSkills = {{kStrike, 1}, {kFlame, 2}, {kMend, 1}};
    auto p = s.panel();
    int fromShop = 0, held = 0, money = 0;
    s.onButton(*p, 0);
    ASSERT_EQ(p->OnClick(fromShop, held, money), 0);
    // A script takes two skills away while the page is open.
    s.hero->m_vecSkills.resize(1);
    s.onButton(*p, 21);
    p->UpdateHover();
    EXPECT_EQ(p->m_nHoverIndex, 21);
    s.texts().clear();
    p->Draw();
    EXPECT_FALSE(contains(s.drawn(), "Mend"));
    EXPECT_EQ(p->OnClick(fromShop, held, money), -1);
    EXPECT_EQ(s.hero->m_pSkill->GetID(), kStrike);
    EXPECT_TRUE(p->CloseSkillPage());
}

// --- Right clicks ------------------------------------------------------------------------------

TEST(PlayerPanelTest, ARightClickUsesTheQuickSlotsItem) {
    // OnRightClick returns 1 on a quick slot, with the bag slot and the item type, or −1 as the
    // type for an empty slot. It uses a consumable, here one potion, and plays its sound.
    // Elsewhere on the panel it returns 0, and off the panel −2; in both cases slot and type keep
    // their 77.
    PlayerScreen s;
    auto p = s.panel();
    s.fill(2, kPotion, 3);
    s.hero->m_nHP = 50;
    struct Case {
        const char* what;
        int x, y, result, slot, type;
    } cases[] = {
        {"an empty quick slot", 60 + 16, 446, 1, 0, -1},
        {"a potion", 60 + 72 + 16, 446, 1, 2, IT_CONSUMABLE},
        {"the panel elsewhere", 300, 470, 0, 77, 77},
        {"a page button", 70, 395, 0, 77, 77},
        {"the transparent gap", 600, 390, -2, 77, 77},
        {"above the panel", 300, 300, -2, 77, 77},
    };
    for (const Case& c : cases) {
        s.cursorAt(c.x, c.y);
        s.sounds();
        int slot = 77, type = 77;
        EXPECT_EQ(p->OnRightClick(slot, type), c.result) << c.what;
        EXPECT_EQ(slot, c.slot) << c.what;
        EXPECT_EQ(type, c.type) << c.what;
        EXPECT_EQ(s.sounds(), c.type == IT_CONSUMABLE ? std::vector<std::string>{"potiondrink.wav"} : std::vector<std::string>{})
            << c.what;
    }
    // One of the three potions was used.
    EXPECT_EQ(s.bag().GetCount(2), 2);
}

// Reading a book while the page is open adds the new skill's icon where reopening the page would
// place it, as button 21. With the page closed no button is added. Button 14 is bag slot 4, where
// the book lies.
TEST(PlayerPanelTest, ABookReadWithThePageOpenAppendsItsSkillsIconWhereTheOpeningWouldPutIt) {
    PlayerScreen s({{"playerpanel.ini", description(1, 560)}});
    s.hero->m_vecSkills = {{kStrike, 1}, {kMend, 1}};
    s.bag().SetItem(kFlameBook, 4);
    auto p = s.panel();
    int fromShop = 0, held = 0, money = 0;
    s.onButton(*p, 0);
    ASSERT_EQ(p->OnClick(fromShop, held, money), 0);
    ASSERT_EQ(p->m_vecButtons.size(), 21u);
    s.onButton(*p, 14);
    int slot = 0, type = 0;
    ASSERT_EQ(p->OnRightClick(slot, type), 1);
    EXPECT_EQ(type, IT_SKILL_BOOK);
    ASSERT_EQ(s.hero->m_vecSkills.size(), 3u);
    ASSERT_EQ(p->m_vecButtons.size(), 22u);
    EXPECT_EQ(p->m_vecButtons[21].GetText(), "skill\\flame.bmp");
    // The third icon reaches the right edge: a row higher, back at the page's x.
    EXPECT_EQ(p->m_vecButtons[21].m_rcButton, (plat::Rect{560, 311, 592, 343}));
    // With the page closed a book adds no icon.
    CPlayerPanel closed(&s.items, &s.skills, s.hero.get());
    ASSERT_TRUE(closed.LoadIni("playerpanel.ini", "main.qpk"));
    // Removing the learned skill lets the book teach it again for the second panel.
    s.hero->m_vecSkills.pop_back();
    s.bag().SetItem(kFlameBook, 4);
    s.onButton(closed, 14);
    ASSERT_EQ(closed.OnRightClick(slot, type), 1);
    EXPECT_EQ(closed.m_vecButtons.size(), 19u);
}

// --- Bag items and their contents ---------------------------------------------------------------

TEST(PlayerPanelTest, ABagItemCarriesItsContentsBetweenSlotsAndReleasingFreesThem) {
    // A bag item in a quick slot owns a pack of contents. Picking it up moves the pack to the held
    // bag and leaves the slot without one, and putting it down moves the pack back. Swapping two
    // bag items swaps their packs too. ReleaseOpenedBag drops the held bag item with its contents
    // and clears the picked item.
    PlayerScreen s;
    auto p = s.panel();
    ASSERT_TRUE(s.bag().Add(kPouch));    // slot 0
    ASSERT_TRUE(s.bag().Add(kSatchel));  // slot 1
    CItemPack* a = s.bag().GetBag(0);
    CItemPack* b = s.bag().GetBag(1);
    ASSERT_TRUE(a && b);
    a->SetItem(kPotion, 0);
    b->SetItem(kRing, 5);
    int fromShop = 0, held = 0, money = 0;
    // A taken from its slot: its contents become the held bag.
    s.onButton(*p, 10);
    ASSERT_EQ(p->OnClick(fromShop, held, money), 10);
    EXPECT_EQ(held, kPouch);
    EXPECT_EQ(s.bag().GetHeldBag(), a);
    EXPECT_EQ(s.bag().GetBag(0), nullptr);
    // A put into an empty slot takes them along.
    s.onButton(*p, 12);
    ASSERT_EQ(p->OnClick(fromShop, held, money), 12);
    EXPECT_EQ(s.bag().GetBag(2), a);
    EXPECT_EQ(s.bag().GetHeldBag(), nullptr);
    // A and B swapped: each keeps its own.
    ASSERT_EQ(p->OnClick(fromShop, held, money), 12);
    s.onButton(*p, 11);
    ASSERT_EQ(p->OnClick(fromShop, held, money), 11);
    EXPECT_EQ(held, kSatchel);
    EXPECT_EQ(s.bag().GetItem(1), kPouch);
    EXPECT_EQ(s.bag().GetBag(1), a);
    EXPECT_EQ(s.bag().GetHeldBag(), b);
    EXPECT_EQ(s.bag().GetHeldBag()->GetItem(5), kRing);
    // Released (dropped or sold): the contents go with it.
    p->ReleaseOpenedBag();
    EXPECT_EQ(p->m_nPickedItem, 0);
    EXPECT_EQ(s.bag().GetHeldBag(), nullptr);
    // B's contents went with B, while A, now in slot 1, still holds its potion.
    EXPECT_EQ(s.bag().GetBag(1)->GetItem(0), kPotion);
}

// A pack panel showing a bag item's contents keeps them while the item is carried on the cursor.
// Once the player panel releases the item, the pack panel is hidden and its pointer cleared. Even
// shown again, it then answers clicks with −1.
TEST(PlayerPanelTest, ASubBagShownInAPackPanelIsLetGoWhenItsBagItemLeavesThePlayer) {
    PlayerScreen s;
    s.writePackage("main.qpk", {{"playerpanel.ini", description()},
                                {"packpanel.ini",
                                 "[panel]\r\nx1=20\r\ny1=40\r\nx2=300\r\ny2=40\r\n[3x3itemButton]\r\nbgpic=ui/slot.bmp\r\n"
                                 "picWidth=150\r\npicHeight=150\r\nfirstBtnX=10\r\nfirstBtnY=40\r\nxDis=4\r\nyDis=6\r\n"}});
    auto p = s.panel();
    // The second argument supplies a default SPackPlayer.
    CPackPanel pack(&s.items, [] { return SPackPlayer{}; });
    ASSERT_TRUE(pack.LoadIni("packpanel.ini", "main.qpk", 0));
    ASSERT_TRUE(s.bag().Add(kPouch));
    ASSERT_TRUE(pack.OpenBag(0, s.bag().GetBag(0), "My Bag"));
    int fromShop = 0, held = 0, money = 0;
    s.onButton(*p, 10);
    ASSERT_EQ(p->OnClick(fromShop, held, money), 10);
    EXPECT_FALSE(pack.IsHidden()) << "carried on the cursor, the contents still exist";
    p->ReleaseOpenedBag();
    EXPECT_TRUE(pack.IsHidden());
    EXPECT_EQ(pack.m_pPack, nullptr);
    pack.SetHidden(false);
    s.cursorAt(35, 85);
    pack.UpdateHover();
    pack.Draw();
    EXPECT_EQ(pack.OnClick(fromShop, held, money, nullptr), -1);
}

// Buying the Satchel for 120 leaves 380 of the 500 and gives bag slot 5, button 15, a new pack of
// 16 empty places. Clicking again picks the Satchel up, and that pack becomes the held bag.
TEST(PlayerPanelTest, ABoughtBagComesWithEmptyContentsOfItsSize) {
    PlayerScreen s;
    auto p = s.panel();
    int fromShop = 1, held = kSatchel, money = 500;
    s.onButton(*p, 15);
    ASSERT_EQ(p->OnClick(fromShop, held, money), 15);
    EXPECT_EQ(money, 380);
    ASSERT_NE(s.bag().GetBag(5), nullptr);
    EXPECT_EQ(s.bag().GetBag(5)->GetSize(), 16);
    EXPECT_EQ(s.bag().GetBag(5)->Count(0), 16);
    // And it travels like any other.
    fromShop = 0;
    ASSERT_EQ(p->OnClick(fromShop, held, money), 15);
    EXPECT_EQ(s.bag().GetHeldBag()->GetSize(), 16);
}

}  // namespace
