// The pack panel: its description, the grids of a bag and of a shop, the click table (take, put
// back, buy, sell, swap, refusals with their tips and beeps, the sounds that play), the item
// tip with its red price and level, the held item at the cursor, and a sub-bag freed while a
// panel shows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "HeldItem.h"
#include "ItemPack.h"
#include "ItemTable.h"
#include "Mission.h"
#include "PackPanel.h"
#include "PanelFixture.h"
#include "Tip.h"

namespace {

// The description: the first panel at (20, 40), the second at (300, 40). The 3x3 picture is
// 150x150 with cells from (10, 40) 4 apart across and 6 down; the exit button (20x20) at
// (140, 4) reaches 10 pixels past the picture's right edge.
const char* const kDescription =
    "[panel]\r\nx1=20\r\ny1=40\r\nx2=300\r\ny2=40\r\n"
    "[3x3itemButton]\r\nbgpic=ui/bg3.bmp\r\npicWidth=150\r\npicHeight=150\r\nfirstBtnX=10\r\nfirstBtnY=40\r\n"
    "xDis=4\r\nyDis=6\r\n"
    "[4x4itemButton]\r\nbgpic=ui/bg4.bmp\r\npicWidth=180\r\npicHeight=190\r\nfirstBtnX=12\r\nfirstBtnY=42\r\n"
    "xDis=2\r\nyDis=2\r\n"
    "[5x5itemButton]\r\nbgpic=ui/bg5.bmp\r\npicWidth=200\r\npicHeight=230\r\nfirstBtnX=14\r\nfirstBtnY=44\r\n"
    "xDis=3\r\nyDis=5\r\n"
    "[exitButton]\r\ntext=ui/x.bmp\r\ntype=1\r\nx=140\r\ny=4\r\n"
    "[titleLabel]\r\nlines=1\r\nx=75\r\ny=8\r\nlineChars=20\r\n";

// Each id is the 1-based row of kItems, so kItems[id - 1] is that item's row; the click table
// relies on this to find the picture a bag cell should show after a click. kItemCount equals the
// number of rows.
enum Id {
    kPotion = 1,   // consumable, 20
    kSword = 2,    // weapon, 7, level 3
    kRing = 3,     // ornament, 1
    kPouch = 4,    // a bag of 9 slots, 40
    kScroll = 5,   // consumable, free
    kCursed = 6,   // consumable of a price below 0
    kChest = 7,    // a bag of 25 slots
    kLost = 8,     // consumable whose picture is missing
    kItemCount = 8
};

// Rows give name, type, price, level, picture, description and extra text, in id order. Type 0
// holds the four consumables that a seller of type 0 offers (Potion, Scroll, Cursed, Lost), and
// type 5 is the Pouch alone. The Sword's 40-byte description and its extra line are what the tip
// cases wrap and colour.
const std::vector<testsupport::ItemRow> kItems = {
    {"Potion", 0, 20, 1, "potion.bmp", "A red draught.", ""},
    {"Sword", 1, 7, 3, "sword.bmp", "Forged steel blade of the northern smith", "Attack +8"},
    {"Ring", 3, 1, 1, "ring.bmp", "", ""},
    {"Pouch", 5, 40, 1, "pouch.bmp", "", ""},
    {"Scroll", 0, 0, 1, "scroll.bmp", "", ""},
    {"Cursed", 0, -5, 1, "cursed.bmp", "", ""},
    {"Chest", 7, 300, 1, "chest.bmp", "", ""},
    {"Lost", 0, 3, 1, "missing.bmp", "", ""},
};

// The index of each name here is written into its WAV's samples as 0x40 + index, and sounds() maps
// the first byte back to the name, so the order only has to match between those two places.
const char* const kSounds[] = {"buy.wav", "sell.wav", "pick_item.wav", "button_over.wav"};

// The screen with the packages, the item database, sounds told apart by their bytes, the
// mission book and a player of money 50 and level 1.
struct PackScreen : PanelScreen {
    // Loaded from kItems by the constructor and installed as CItemPack::s_dataBase; the destructor
    // clears that pointer again.
    TCDataBase<SItemInfo> items;
    // Read through reader() each time a panel asks, so a case may change it before building its
    // panels, as the tip cases do.
    SPackPlayer player{50, 1};

    // Writes every file the description names: background pictures of the sizes it declares and a
    // 20x20 exit picture. Then come the items package, the description in main.qpk, the database
    // and one WAV per sound.
    PackScreen() {
        writeUi({{"bg3.bmp", solidPicture(150, 150, plat::rgb(90, 60, 30))},
                 {"bg4.bmp", solidPicture(180, 190, plat::rgb(90, 60, 30))},
                 {"bg5.bmp", solidPicture(200, 230, plat::rgb(90, 60, 30))},
                 {"x.bmp", solidPicture(20, 20, plat::rgb(160, 20, 20))}});
        // Every row but Lost gets a solid picture in its own colour, so kLost exercises a cell and
        // a held item whose picture is missing.
        Entries pictures;
        for (const auto& row : kItems)
            if (row.picture != "missing.bmp") {
                // The 24x24 ring picture lets the held-item case check that a smaller picture
                // fills only the top-left of the 32x32 square.
                const int size = row.picture == "ring.bmp" ? 24 : 32;  // a picture smaller than its cell
                pictures.push_back({row.picture, solidPicture(size, size, itemColour(row.name))});
            }
        writePackage("items.qpk", pictures);
        // snprintf copies the package name into the fixed-size array, truncating it if it were
        // longer than the array.
        std::snprintf(graph.m_szPackage[PACKAGE_ITEMS], sizeof graph.m_szPackage[PACKAGE_ITEMS], "%s", "items.qpk");
        writePackage("main.qpk", {{"packpanel.ini", kDescription}});
        testsupport::loadItems(items, kItems);
        // A static pointer shared by every CItemPack; it must point at a database that outlives
        // all packs built in the case.
        CItemPack::s_dataBase = &items;
        // Each sound is a WAV whose samples hold its own index.
        EXPECT_TRUE(CSound::InitDirectSound(nullptr));
        std::filesystem::create_directories(dir.file("sound"));
        // Mono 8-bit PCM at 11025 Hz, one byte per sample frame, so each 2000-byte file is 2000
        // equal samples.
        plat::wav::Format format{plat::wav::kPcm, 1, 11025, 11025, 1, 8};
        // Sound i is filled with the byte 0x40 + i, which sounds() reads back from the bytes the
        // audio backend recorded as loaded.
        for (std::size_t i = 0; i < std::size(kSounds); ++i)
            testsupport::writeFile(dir.file(std::string("sound/") + kSounds[i]),
                                   tools::writeWav(format, std::string(2000, static_cast<char>(0x40 + i))));
    }
    // Leaves no pointer to this screen's database behind for later screens or for the hook's
    // callers.
    ~PackScreen() { CItemPack::s_dataBase = nullptr; }

    // The colour depends only on the name, so drawing code and expectations computed from the same
    // name agree. Red and green fall in 40..239 and blue in 40..189, so no item picture is black.
    static plat::Colour itemColour(const std::string& name) {
        const unsigned h = static_cast<unsigned>(std::hash<std::string>{}(name));
        return plat::rgb(40 + static_cast<int>(h % 200), 40 + static_cast<int>(h / 7 % 200), 40 + static_cast<int>(h / 49 % 150));
    }

    // The lambda captures this and returns a copy of player at each call, so a panel always sees
    // the screen's current money and level.
    CPackPanel::PlayerReader reader() {
        return [this] { return player; };
    }
    // A panel loaded as the first (which 0) or the second.
    std::unique_ptr<CPackPanel> panel(int which) {
        auto p = std::make_unique<CPackPanel>(&items, reader());
        // Which 0 takes the first position in the description and anything else the second.
        EXPECT_TRUE(p->LoadIni("packpanel.ini", "main.qpk", which));
        return p;
    }

    // The names of the sounds played since the last call.
    std::vector<std::string> sounds() {
        // Maps each audio voice to the sound whose bytes were loaded into it; loads whose first
        // byte lies outside 0x40..0x43 are ignored.
        std::map<int, std::string> voices;
        for (const auto& load : audio.loads)
            if (!load.bytes.empty() && load.bytes[0] >= 0x40 && load.bytes[0] < 0x40 + std::size(kSounds))
                voices[load.voice] = kSounds[load.bytes[0] - 0x40];
        // A play on a voice with no known load comes out as "", because map operator[] inserts an
        // empty name.
        std::vector<std::string> names;
        for (std::size_t i = heard; i < audio.plays.size(); ++i) names.push_back(voices[audio.plays[i].voice]);
        // Marks every play so far as heard, so callers discard earlier sounds (from opening
        // panels, say) by calling this once before the action.
        heard = audio.plays.size();
        return names;
    }
    std::size_t heard = 0;

    // The tip shown since the last call, "" for none.
    std::string tip() {
        STip* t = graph.m_pTip;
        // A tip counts only while its timer runs; clearing the timer and text afterwards means the
        // next call reports only a tip raised after this one.
        std::string text = t->m_nTimer > 0 ? t->m_szText : "";
        t->m_nTimer = 0;
        t->m_szText[0] = '\0';
        return text;
    }
    int beeps() {
        // Returns the beeps since the last call and resets the count, so each case sees only its
        // own.
        const int n = host.beeps;
        host.beeps = 0;
        return n;
    }
    // The view point of cell k of a panel at (px, py) on the 3x3 layout.
    static plat::Point cell3(int px, int py, int k) { return {px + 10 + (k % 3) * 36 + 5, py + 40 + (k / 3) * 38 + 5}; }
};

TEST(PackPanelTest, LoadsItsPlaceLayoutsExitButtonAndTitle) {
    PackScreen s;
    // Which 7 checks that any value other than 0 takes the second position at (300, 40).
    for (int which : {0, 1, 7}) {
        CPackPanel panel(&s.items, s.reader());
        EXPECT_TRUE(panel.IsHidden());
        ASSERT_TRUE(panel.LoadIni("packpanel.ini", "main.qpk", which));
        EXPECT_EQ(panel.m_nX, which == 0 ? 20 : 300) << which;
        EXPECT_EQ(panel.m_nY, 40);
        EXPECT_TRUE(panel.IsHidden());
        ASSERT_EQ(panel.m_vecButtons.size(), 1u);
        // The exit button sits at the panel's place plus (140, 4) and is 20x20, so with y at 40 it
        // spans 44..64; before any opening it is the only button.
        EXPECT_EQ(panel.m_vecButtons[0].m_rcButton, (plat::Rect{panel.m_nX + 140, 44, panel.m_nX + 160, 64}));
        EXPECT_TRUE(panel.m_vecButtons[0].m_bPlaySound);
        EXPECT_EQ(panel.m_vecButtons[0].m_strHoverPic, "");
        ASSERT_EQ(panel.m_vecLabels.size(), 1u);
        const SPanelLabel& title = panel.m_vecLabels[0];
        EXPECT_TRUE(title.m_bCentred);
        EXPECT_EQ(title.m_nX, panel.m_nX + 75);
        // The title's y is the panel's 40 plus the description's 8.
        EXPECT_EQ(title.m_nY, 48);
        EXPECT_EQ(title.m_nMaxLines, 1);
        EXPECT_EQ(title.m_nLineChars, 20);
        EXPECT_EQ(title.m_crColor, 0u);
        EXPECT_TRUE(title.m_vecLines.empty());
    }
    CPackPanel panel(&s.items, s.reader());
    ASSERT_TRUE(panel.LoadIni("packpanel.ini", "main.qpk", 0));
    // The three layouts, in 3x3, 4x4, 5x5 order, exactly as the description's sections give them.
    const SPackLayout expected[3] = {{"ui/bg3.bmp", 150, 150, 10, 40, 4, 6},
                                     {"ui/bg4.bmp", 180, 190, 12, 42, 2, 2},
                                     {"ui/bg5.bmp", 200, 230, 14, 44, 3, 5}};
    for (int i = 0; i < 3; ++i) {
        const SPackLayout& l = panel.m_aLayouts[i];
        EXPECT_EQ(l.m_strBgPic, expected[i].m_strBgPic) << i;
        EXPECT_EQ(l.m_nPicWidth, expected[i].m_nPicWidth) << i;
        EXPECT_EQ(l.m_nPicHeight, expected[i].m_nPicHeight) << i;
        EXPECT_EQ(l.m_nFirstBtnX, expected[i].m_nFirstBtnX) << i;
        EXPECT_EQ(l.m_nFirstBtnY, expected[i].m_nFirstBtnY) << i;
        EXPECT_EQ(l.m_nXDis, expected[i].m_nXDis) << i;
        EXPECT_EQ(l.m_nYDis, expected[i].m_nYDis) << i;
    }
    // A missing description or a missing package fails, and the check below expects the layouts
    // loaded earlier to remain.
    EXPECT_FALSE(panel.LoadIni("nothere.ini", "main.qpk", 0));
    EXPECT_FALSE(panel.LoadIni("packpanel.ini", "nothere.qpk", 0));
    EXPECT_EQ(panel.m_aLayouts[2].m_nPicHeight, 230) << "a failed load changes nothing";
}

TEST(PackPanelTest, GridsPlaceOneCellPerSlotRowByRow) {
    PackScreen s;
    auto panel = s.panel(0);
    struct Case {
        int layout, firstX, firstY, pitchX, pitchY;
    } cases[] = {{0, 30, 80, 36, 38}, {1, 32, 82, 34, 34}, {2, 34, 84, 35, 37}};
    for (const Case& c : cases) {
        // The layout index 0, 1, 2 stands for a grid of 3, 4 or 5 cells a side.
        const int n = c.layout + 3;
        CItemPack bag(n * n);
        bag.SetItem(kPotion, 0);
        // Slot n is the first cell of the second row, and slot n + 1 holds an id that no row of
        // the database has.
        bag.SetItem(kLost, n);      // its picture is missing
        bag.SetItem(99, n + 1);     // outside the database
        ASSERT_TRUE(panel->OpenBag(c.layout, &bag, "My Bag"));
        EXPECT_FALSE(panel->IsHidden());
        EXPECT_FALSE(panel->m_bShop);
        EXPECT_EQ(panel->m_strBgPic, panel->m_aLayouts[c.layout].m_strBgPic);
        // Button 0 stays the exit button; each slot adds one cell button after it, in slot order.
        ASSERT_EQ(panel->m_vecButtons.size(), static_cast<std::size_t>(n * n + 1)) << c.layout;
        for (int k = 0; k < n * n; ++k) {
            const CButton& cell = panel->m_vecButtons[static_cast<std::size_t>(k + 1)];
            const int x = c.firstX + (k % n) * c.pitchX, y = c.firstY + (k / n) * c.pitchY;
            // Every cell takes clicks on 32x32, also where its picture is missing.
            EXPECT_EQ(cell.m_rcButton, (plat::Rect{x, y, x + 32, y + 32})) << c.layout << " cell " << k;
            EXPECT_FALSE(cell.m_bPlaySound);
            // A cell shows "items\" plus its item's picture name even when that picture is
            // missing, and "NULL" for an empty slot or an unknown id.
            const char* picture = k == 0 ? "items\\potion.bmp" : k == n ? "items\\missing.bmp" : "NULL";
            EXPECT_EQ(cell.GetText(), picture) << c.layout << " cell " << k;
        }
        EXPECT_EQ(panel->m_vecLabels[0].m_vecLines, (std::vector<std::string>{"My Bag"}));
    }
    // A bag must fit its grid.
    CItemPack small(4);
    // A 4-slot bag cannot fill the 9 cells of layout 0, a null pack is refused, and layout 3 does
    // not exist.
    EXPECT_FALSE(panel->OpenBag(0, &small, "My Bag"));
    EXPECT_FALSE(panel->OpenBag(0, nullptr, "My Bag"));
    CItemPack nine(9);
    EXPECT_FALSE(panel->OpenBag(3, &nine, "My Bag"));
    EXPECT_FALSE(panel->OpenShop(-1, 0, "Sell Items"));
    // After the refusals the layout is still the 5x5 one from the last successful case.
    EXPECT_EQ(panel->m_nLayout, 2) << "a refused opening changes nothing";
    EXPECT_NE(s.log().find("a bag of 4 slots does not fit the grid of 9 cells"), std::string::npos) << s.log();
}

TEST(PackPanelTest, AShopShowsItsSellerTypeInIdOrderUpToTheCells) {
    PackScreen s;
    auto panel = s.panel(1);
    struct Case {
        int layout, sellerType;
        std::vector<int> goods;
    } cases[] = {
        {2, 0, {kPotion, kScroll, kCursed, kLost}},
        {2, 5, {kPouch}},
        {2, 4, {}},
        {0, 0, {kPotion, kScroll, kCursed, kLost}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(panel->OpenShop(c.layout, c.sellerType, "Sell Items"));
        EXPECT_TRUE(panel->m_bShop);
        std::vector<int> shown;
        // The goods are read through the cell buttons, so only goods that got a cell are compared.
        for (std::size_t b = 1; b < panel->m_vecButtons.size(); ++b) shown.push_back(panel->m_pPack->GetItem(static_cast<int>(b - 1)));
        EXPECT_EQ(shown, c.goods) << "type " << c.sellerType;
    }
    // Thirty goods: the first 25 fill the 5x5 grid, the rest cannot be reached.
    std::vector<testsupport::ItemRow> many(30, {"Bread", 0, 2, 1, "bread.bmp", "", ""});
    TCDataBase<SItemInfo> bakery;
    testsupport::loadItems(bakery, many, "bakery.itm");
    // The static database must be the one the goods come from; the screen's destructor clears it
    // afterwards.
    CItemPack::s_dataBase = &bakery;
    CPackPanel shop(&bakery, s.reader());
    ASSERT_TRUE(shop.LoadIni("packpanel.ini", "main.qpk", 1));
    ASSERT_TRUE(shop.OpenShop(2, 0, "Sell Items"));
    EXPECT_EQ(shop.m_pPack->GetSize(), 30);
    // The pack keeps all 30 goods but only 25 cell buttons follow the exit button.
    ASSERT_EQ(shop.m_vecButtons.size(), 26u);
    // Button 25 is cell 24, column 4 and row 4 of the second panel: left 300+14+4*35 = 454, top
    // 40+44+4*37 = 232.
    EXPECT_EQ(shop.m_vecButtons[25].m_rcButton.left, 300 + 14 + 4 * 35);
    EXPECT_EQ(shop.m_vecButtons[25].m_rcButton.top, 40 + 44 + 4 * 37);
}

// The click table. Panel 1 shows a 3x3 bag at (20, 40); panel 2 a shop of consumables
// (Potion, Scroll, Cursed, Lost) on the 3x3 grid at (300, 40). The mission book counts Swords
// and Potions the player holds.
struct Click {
    const char* what;
    bool shop;       // the press goes to the shop, else to the bag
    // Point -1 is in the picture below the cells, -2 on the exit button, and -3 at x 155, past the
    // 150-wide picture but still on the exit button, which reaches to 160.
    int cell;        // the cell pressed; -1 inside the panel on no cell, -2 the exit button, -3 just
                     // outside the panel area on the exit button
    int slot;        // bag: the id in the cell's slot before
    // held is the id on the cursor shared by both panels, fromShop is nonzero when it came from
    // the shop, and heldCopy is the clicked panel's own m_nHeldItem.
    int held, fromShop, money, heldCopy;
    // result, as the table expects it: the cell number plus 1 when a cell acted, 0 for a closing
    // exit, -1 for a refusal or a click on no cell, and -2 outside the panel.
    int result, heldAfter, fromShopAfter, moneyAfter, slotAfter, heldCopyAfter;
    std::vector<std::string> sounds;
    const char* tip;
    int lost;  // missions told of a loss
};

TEST(PackPanelTest, TheClickTable) {
    const std::vector<std::string> none, pick = {"pick_item.wav"}, buy = {"buy.wav"}, sell = {"sell.wav"};
    const char* const oneGrid = "One grid in bag can only be set into one item.";
    const char* const noMoney = "My money is not enough.";
    const char* const noBag = "Bag can not be put into another bag.";
    // Selling adds half the price rounded toward zero: Sword 7 gives 3, so 10 becomes 13; Ring 1
    // gives 0; Potion 20 gives 10, so 10 becomes 20. Buying the 20 Potion with 20 money leaves 0.
    const Click cases[] = {
        // shop: take and put back
        {"take a good", true, 0, 0, 0, 0, 50, 0, 1, kPotion, 1, 50, 0, kPotion, pick, "", 0},
        {"a good goes back on a cell", true, 2, 0, kPotion, 1, 50, kPotion, 3, 0, 1, 50, 0, 0, none, "", 0},
        {"a good goes back off the cells", true, -1, 0, kPotion, 1, 50, kPotion, -1, 0, 1, 50, 0, 0, none, "", 0},
        {"nothing held off the cells", true, -1, 0, 0, 0, 50, 0, -1, 0, 0, 50, 0, 0, none, "", 0},
        // bag: buying
        {"buy at the price of all the money", false, 0, 0, kPotion, 1, 20, 0, 1, 0, 1, 0, kPotion, 0, buy, "", 0},
        {"buy into a cell that holds an item", false, 4, kRing, kPotion, 1, 50, 0, -1, kPotion, 1, 50, kRing, 0, none, oneGrid, 0},
        {"too little money", false, 0, 0, kPotion, 1, 19, 0, -1, kPotion, 1, 19, 0, 0, none, noMoney, 0},
        {"a good of price 0", false, 0, 0, kScroll, 1, 50, 0, -1, kScroll, 1, 50, 0, 0, none, noMoney, 0},
        {"a price below 0 counts as 0", false, 0, 0, kCursed, 1, 50, 0, -1, kCursed, 1, 50, 0, 0, none, noMoney, 0},
        {"a bag bought into a bag", false, 0, 0, kPouch, 1, 500, 0, -1, kPouch, 1, 500, 0, 0, none, noBag, 0},
        // shop: selling for half the price, rounded toward zero
        {"sell at 7 on a cell", true, 1, 0, kSword, 0, 10, 0, 2, 0, 0, 13, 0, 0, sell, "", 1},
        {"sell at 1 off the cells", true, -1, 0, kRing, 0, 10, 0, 2, 0, 0, 10, 0, 0, sell, "", 0},
        {"sell at a price below 0", true, 0, 0, kCursed, 0, 10, 0, 1, 0, 0, 10, 0, 0, sell, "", 0},
        {"sell an own potion", true, 3, 0, kPotion, 0, 10, kPotion, 4, 0, 0, 20, 0, 0, sell, "", 1},
        // bag: swapping
        {"take from a bag cell", false, 2, kSword, 0, 0, 50, 0, 3, kSword, 0, 50, 0, kSword, pick, "", 0},
        {"take after a purchase clears the flag", false, 2, kSword, 0, 1, 50, 0, 3, kSword, 0, 50, 0, kSword, pick, "", 0},
        {"put an own item into an empty cell", false, 5, 0, kRing, 0, 50, kRing, 6, 0, 0, 50, kRing, 0, pick, "", 0},
        {"swap with the cell's item", false, 5, kSword, kRing, 0, 50, 0, 6, kSword, 0, 50, kRing, kSword, pick, "", 0},
        {"the same potion is swapped, not stacked", false, 1, kPotion, kPotion, 0, 50, 0, 2, kPotion, 0, 50, kPotion,
         kPotion, pick, "", 0},
        {"an empty cell with nothing held", false, 8, 0, 0, 0, 50, 0, 9, 0, 0, 50, 0, 0, none, "", 0},
        {"a held bag over a bag cell", false, 0, 0, kPouch, 0, 50, kPouch, -1, kPouch, 0, 50, 0, kPouch, none, noBag, 0},
        {"a held bag over a filled bag cell", false, 0, kRing, kChest, 0, 50, 0, -1, kChest, 0, 50, kRing, 0, none, noBag, 0},
        {"an own item off the bag's cells", false, -1, 0, kRing, 0, 50, 0, -1, kRing, 0, 50, 0, 0, none, "", 0},
        // exit
        {"exit while this panel's item is held", true, -2, 0, kPotion, 1, 50, kPotion, -1, kPotion, 1, 50, 0, kPotion, none,
         "", 0},
        {"exit with nothing held", false, -2, 0, 0, 0, 50, 0, 0, 0, 0, 50, 0, 0, none, "", 0},
        {"exit while another panel's item is held", false, -2, 0, kRing, 0, 50, 0, 0, kRing, 0, 50, 0, 0, none, "", 0},
        {"outside the area, over the exit button", false, -3, 0, kRing, 0, 50, kRing, -2, kRing, 0, 50, 0, kRing, none, "",
         0},
    };
    // A fresh screen, mission book and pair of panels for each case, so no held item, money or
    // sound carries over between rows.
    for (const Click& c : cases) {
        PackScreen s;
        CMissionSystem missions;
        // Two missions count Swords and Potions held; the lost column expects selling one of them
        // to lower that mission's progress.
        missions.AddMission("swords", "Carry swords", MK_GET_ITEMS, "Sword", 5, 0, 0);
        missions.AddMission("potions", "Carry potions", MK_GET_ITEMS, "Potion", 5, 0, 0);
        missions.OnCount("Sword", 0);
        missions.OnCount("Potion", 0);
        auto bagPanel = s.panel(0);
        auto shopPanel = s.panel(1);
        CItemPack bag(9);
        ASSERT_TRUE(bagPanel->OpenBag(0, &bag, "My Bag"));
        ASSERT_TRUE(shopPanel->OpenShop(0, 0, "Sell Items"));
        CPackPanel& panel = c.shop ? *shopPanel : *bagPanel;
        // The slot is filled after the first opening, and the bag opened again so the cell
        // button's picture is taken from the filled slot.
        if (!c.shop && c.cell >= 0) {
            bag.SetItem(c.slot, c.cell);
            ASSERT_TRUE(bagPanel->OpenBag(0, &bag, "My Bag"));
        }
        // The clicked panel's own record of what it lent to the cursor, which decides put-back and
        // exit cases.
        panel.m_nHeldItem = c.heldCopy;
        const plat::Point p = c.cell >= 0   ? PackScreen::cell3(panel.m_nX, panel.m_nY, c.cell)
                              : c.cell == -1 ? plat::Point{panel.m_nX + 5, panel.m_nY + 145}
                              : c.cell == -2 ? plat::Point{panel.m_nX + 145, panel.m_nY + 10}
                                             : plat::Point{panel.m_nX + 155, panel.m_nY + 10};
        // The cursor stands at the chosen point before the click, since OnClick reads it rather
        // than taking a position.
        s.cursorAt(p.x, p.y);
        // Drops the sounds of setup so only the click's sounds are compared.
        s.sounds();
        // OnClick updates these three through references; copies keep the table rows unchanged.
        int fromShop = c.fromShop, held = c.held, money = c.money;
        EXPECT_EQ(panel.OnClick(fromShop, held, money, &missions), c.result) << c.what;
        EXPECT_EQ(held, c.heldAfter) << c.what;
        EXPECT_EQ(fromShop, c.fromShopAfter) << c.what;
        EXPECT_EQ(money, c.moneyAfter) << c.what;
        EXPECT_EQ(panel.m_nHeldItem, c.heldCopyAfter) << c.what;
        if (!c.shop && c.cell >= 0) {
            EXPECT_EQ(bag.GetItem(c.cell), c.slotAfter) << c.what;
            // The button must show the picture of the slot's new item, found through the id's row
            // in kItems.
            const std::string shows = c.slotAfter ? "items\\" + kItems[static_cast<std::size_t>(c.slotAfter - 1)].picture : "NULL";
            EXPECT_EQ(bagPanel->m_vecButtons[static_cast<std::size_t>(c.cell + 1)].GetText(), shows) << c.what;
        }
        EXPECT_EQ(s.sounds(), c.sounds) << c.what;
        const std::string tip = s.tip();
        EXPECT_EQ(tip, c.tip) << c.what;
        // Exactly one beep goes with each tip shown, and none without a tip.
        EXPECT_EQ(s.beeps(), tip.empty() ? 0 : 1) << c.what;
        // Each mission's shortfall below a progress of 1 is summed to give the losses.
        const int lost = (1 - missions.GetProgress("swords")) + (1 - missions.GetProgress("potions"));
        EXPECT_EQ(lost, c.lost) << c.what;
        // The shop's goods are never used up.
        std::vector<int> goods;
        // Whatever was bought or sold, the shop pack still holds its four goods in order.
        for (int k = 0; k < shopPanel->m_pPack->GetSize(); ++k) goods.push_back(shopPanel->m_pPack->GetItem(k));
        EXPECT_EQ(goods, (std::vector<int>{kPotion, kScroll, kCursed, kLost})) << c.what;
    }
}

TEST(PackPanelTest, AHiddenPanelIsNeitherDrawnNorClicked) {
    PackScreen s;
    auto panel = s.panel(0);
    CItemPack bag(9);
    bag.SetItem(kSword, 0);
    ASSERT_TRUE(panel->OpenBag(0, &bag, "My Bag"));
    // SetHidden returns the state before the call: shown after opening, then hidden.
    EXPECT_FALSE(panel->SetHidden(true));
    EXPECT_TRUE(panel->SetHidden(true));
    const plat::Point p = PackScreen::cell3(20, 40, 0);
    s.cursorAt(p.x, p.y);
    int fromShop = 0, held = 0, money = 0;
    // A hidden panel answers -2 to a click on its cell and leaves the bag alone.
    EXPECT_EQ(panel->OnClick(fromShop, held, money, nullptr), -2);
    EXPECT_EQ(bag.GetItem(0), kSword);
    const std::uint16_t behind = to565(plat::rgb(1, 2, 3));
    // The back surface is filled with a marker colour so any drawing by the hidden panel would
    // change the pixel.
    s.back()->fill(nullptr, behind);
    panel->UpdateHover();
    panel->Draw();
    EXPECT_EQ(s.pixel(p.x, p.y), behind);
    EXPECT_TRUE(s.texts().empty());
    // Shown again, it keeps its pack and layout.
    EXPECT_TRUE(panel->SetHidden(false));
    // Shown again with the same pack, a click on cell 0 takes the Sword and returns 1.
    EXPECT_EQ(panel->OnClick(fromShop, held, money, nullptr), 1);
    EXPECT_EQ(held, kSword);
}

// The tip of the hovered cell, drawn at the cursor on a white screen: its pieces and colours,
// and the box height from its line count (18-pixel lines of the test font).
struct TipCase {
    const char* what;
    bool shop;
    int id;
    int money, level;
    std::vector<std::pair<std::string, plat::Colour>> pieces;
    // The tip box's expected height in 18-pixel lines, compared at its bottom edge below.
    int lines;
};

TEST(PackPanelTest, TheItemTipShowsPriceAndLevelInRedWhenTheyAreOutOfReach) {
    constexpr plat::Colour white = 0xFFFFFF, red = 0x0000FF, yellow = 0x00FFFF, green = 0x00FF00;
    const TipCase cases[] = {
        {"a good within reach", true, kPotion, 20, 1,
         {{"Potion", yellow}, {"Price: 20", white}, {"Need Level: 1", white}, {"A red draught.", white}}, 5},
        {"a good dearer than the money", true, kPotion, 19, 1,
         {{"Potion", yellow}, {"Price: 20", red}, {"Need Level: 1", white}, {"A red draught.", white}}, 5},
        {"never red in a bag", false, kPotion, 0, 1,
         {{"Potion", yellow}, {"Price: 20", white}, {"Need Level: 1", white}, {"A red draught.", white}}, 5},
        // 40 bytes of description wrap at 20 columns; lines: 5/20 + 40/20 + 9/20 + 7.
        {"a level too low, with the extra text", false, kSword, 50, 2,
         {{"Sword", yellow},
          {"Price: 7", white},
          {"Need Level: 3", red},
          {"Forged steel blade o", white},
          {"f the northern smith", white},
          {"Attack +8", green}},
         9},
        {"the level reached", true, kSword, 50, 3,
         {{"Sword", yellow},
          {"Price: 7", white},
          {"Need Level: 3", white},
          {"Forged steel blade o", white},
          {"f the northern smith", white},
          {"Attack +8", green}},
         9},
        {"a price below 0 shows 0", true, kCursed, 10, 1, {{"Cursed", yellow}, {"Price: 0", white}, {"Need Level: 1", white}}, 5},
    };
    for (const TipCase& c : cases) {
        PackScreen s;
        s.player = {c.money, c.level};
        auto panel = s.panel(c.shop ? 1 : 0);
        CItemPack bag(9);
        bag.SetItem(c.id, 4);
        if (c.shop) {
            // Opening the shop with the item's own type makes the item one of its goods; for
            // Cursed in type 0 it is the third good, so the search below picks cell 2.
            ASSERT_TRUE(panel->OpenShop(0, static_cast<int>(s.items.Get(c.id).m_nType), "Sell Items"));
        } else {
            ASSERT_TRUE(panel->OpenBag(0, &bag, "My Bag"));
        }
        int cell = 4;
        if (c.shop)
            for (int k = 0; k < panel->m_pPack->GetSize(); ++k)
                if (panel->m_pPack->GetItem(k) == c.id) cell = k;
        const plat::Point p = PackScreen::cell3(panel->m_nX, panel->m_nY, cell);
        s.cursorAt(p.x, p.y);
        panel->UpdateHover();
        EXPECT_EQ(panel->m_nHoverButton, cell + 1) << c.what;
        // A white back lets the box's edge be found where the pixel stops being white.
        const std::uint16_t background = to565(0xFFFFFF);
        s.back()->fill(nullptr, background);
        s.texts().clear();
        panel->Draw();
        std::vector<std::pair<std::string, plat::Colour>> pieces;
        for (const plat::TextRecord& t : s.texts())
            if (t.align == plat::TA_CENTER && t.bytes != "My Bag" && t.bytes != "Sell Items") pieces.push_back({t.bytes, t.colour});
        EXPECT_EQ(pieces, c.pieces) << c.what;
        // The box: 23 letters of 8 pixels wide, lines x 18 + 4 high, from the cursor.
        const int right = p.x + 184 + 3;
        const int column = std::min(right - 1, 639);
        // For 5 lines the box ends 94 rows below the cursor: row p.y+93 is box and p.y+94
        // background.
        const int bottom = p.y + c.lines * 18 + 4;
        EXPECT_NE(s.pixel(column, bottom - 1), background) << c.what;
        EXPECT_EQ(s.pixel(column, bottom), background) << c.what;
    }
}

TEST(PackPanelTest, OnlyTheExitButtonIsHoveredAndAnEmptyCellHasNoTip) {
    PackScreen s;
    CSound over;
    ASSERT_TRUE(over.Load("sound\\button_over.wav"));
    // The static over sound is set so hovering can play it, and cleared at the end so later cases
    // play none.
    CButton::s_pOverSound = &over;
    auto panel = s.panel(0);
    CItemPack bag(9);
    ASSERT_TRUE(panel->OpenBag(0, &bag, "My Bag"));
    s.sounds();
    // On an empty cell: no hover look, no sound, no tip.
    const plat::Point p = PackScreen::cell3(20, 40, 0);
    s.cursorAt(p.x, p.y);
    panel->UpdateHover();
    // An empty cell still counts as hovered (button 1) but gets no hover look.
    EXPECT_EQ(panel->m_nHoverButton, 1);
    EXPECT_FALSE(panel->m_vecButtons[1].m_bHover);
    s.texts().clear();
    panel->Draw();
    ASSERT_EQ(s.texts().size(), 1u);
    EXPECT_EQ(s.texts()[0].bytes, "My Bag");
    EXPECT_TRUE(s.sounds().empty());
    // Between the cells: no hovered cell.
    s.cursorAt(p.x + 29, p.y);
    panel->UpdateHover();
    EXPECT_EQ(panel->m_nHoverButton, 0);
    // On the exit button: hovered, with the hover sound once.
    s.cursorAt(20 + 145, 50);
    panel->UpdateHover();
    EXPECT_TRUE(panel->m_vecButtons[0].m_bHover);
    EXPECT_EQ(panel->m_nHoverButton, 0);
    // Two draws while hovering play the over sound once, not once per draw.
    panel->Draw();
    panel->Draw();
    EXPECT_EQ(s.sounds(), (std::vector<std::string>{"button_over.wav"}));
    CButton::s_pOverSound = nullptr;
}

TEST(PackPanelTest, TheHeldItemIsDrawnUnderTheCursorClippedToTheView) {
    PackScreen s;
    auto panel = s.panel(1);
    ASSERT_TRUE(panel->OpenShop(0, 0, "Sell Items"));
    const std::uint16_t potion = to565(PackScreen::itemColour("Potion"));
    const std::uint16_t behind = to565(plat::rgb(10, 10, 10));
    struct Case {
        int x, y;
    } cases[] = {{400, 300}, {5, 5}, {630, 470}};
    // Cases at the centre and at the top-left and bottom-right edges check the 32x32 square
    // centred on the cursor and clipped to the 640x480 view.
    for (const Case& c : cases) {
        // Something on the scratch corner of the middle layer must not show through.
        s.graph.m_pSurface[SURFACE_MIDDLE]->fill(nullptr, to565(plat::rgb(0, 255, 0)));
        s.back()->fill(nullptr, behind);
        panel->m_nHeldItem = kPotion;
        s.cursorAt(c.x, c.y);
        panel->UpdateHover();
        panel->Draw();
        for (int y = c.y - 20; y < c.y + 20; ++y)
            for (int x = c.x - 20; x < c.x + 20; ++x) {
                if (x < 0 || y < 0 || x >= 640 || y >= 480) continue;
                const bool inside = x >= c.x - 16 && x < c.x + 16 && y >= c.y - 16 && y < c.y + 16;
                // The expectation keeps the 2x2 square at each corner of the 32x32 as background.
                const bool corner = inside && (x < c.x - 14 || x >= c.x + 14) && (y < c.y - 14 || y >= c.y + 14);
                EXPECT_EQ(s.pixel(x, y), inside && !corner ? potion : behind) << c.x << "," << c.y << " at " << x << "," << y;
            }
    }
    // A smaller picture takes its own corner of the 32x32 square; the rest stays transparent.
    s.graph.m_pSurface[SURFACE_MIDDLE]->fill(nullptr, to565(plat::rgb(0, 255, 0)));
    s.back()->fill(nullptr, behind);
    panel->m_nHeldItem = kRing;
    s.cursorAt(400, 300);
    panel->Draw();
    // The square starts at (384, 284) for the cursor at (400, 300); the 24x24 ring fills offsets
    // 0..23, so (12, 12) is ring while (28, 28) and (12, 30) stay background.
    EXPECT_EQ(s.pixel(384 + 12, 284 + 12), to565(PackScreen::itemColour("Ring")));
    EXPECT_EQ(s.pixel(384 + 28, 284 + 28), behind);
    EXPECT_EQ(s.pixel(384 + 12, 284 + 30), behind);
    // An id outside the database, and a missing picture, draw nothing.
    for (int id : {99, static_cast<int>(kLost)}) {
        s.back()->fill(nullptr, behind);
        panel->m_nHeldItem = id;
        s.cursorAt(400, 300);
        panel->Draw();
        EXPECT_EQ(s.pixel(400, 300), behind) << id;
    }
}

TEST(PackPanelTest, ReopeningFreesTheGoodsAndBuildsNewOnes) {
    PackScreen s;
    // Every pack freed is recorded, then handed on to the panels.
    static std::vector<const CItemPack*> freed;
    freed.clear();
    auto shop = s.panel(1);
    struct Recording {
        Recording() {
            // Each freed pack is recorded, then passed on to ForgetPack so panels showing it still
            // react.
            CItemPack::s_pfnFreed = [](const CItemPack* p) {
                freed.push_back(p);
                CPackPanel::ForgetPack(p);
            };
        }
        // Restores an empty hook when the case ends, whatever panels remain.
        ~Recording() { CItemPack::s_pfnFreed = nullptr; }
    } recording;
    ASSERT_TRUE(shop->OpenShop(2, 0, "Sell Items"));
    const CItemPack* goods = shop->m_pPack;
    // A good on the cursor: the next opening clears the held copy.
    s.cursorAt(300 + 14 + 5, 40 + 44 + 5);
    int fromShop = 0, held = 0, money = 0;
    ASSERT_EQ(shop->OnClick(fromShop, held, money, nullptr), 1);
    EXPECT_EQ(shop->m_nHeldItem, kPotion);
    CItemPack bag(9);
    // Opening a bag frees the goods pack the shop built and clears the held copy; the bag itself
    // belongs to the caller.
    ASSERT_TRUE(shop->OpenBag(0, &bag, "My Bag"));
    EXPECT_EQ(freed, (std::vector<const CItemPack*>{goods}));
    EXPECT_FALSE(shop->IsHidden()) << "the goods freed are not the bag shown";
    EXPECT_EQ(shop->m_pPack, &bag);
    EXPECT_EQ(shop->m_nHeldItem, 0);
    // A new opening builds a new goods pack of the four type-0 goods.
    ASSERT_TRUE(shop->OpenShop(2, 0, "Sell Items"));
    EXPECT_EQ(freed.size(), 1u) << "a bag is never freed by the panel";
    EXPECT_NE(shop->m_pPack, &bag);
    EXPECT_EQ(shop->m_pPack->GetSize(), 4);
    // Reopening a shop frees the old goods; destroying the panel frees the last.
    const CItemPack* second = shop->m_pPack;
    ASSERT_TRUE(shop->OpenShop(2, 5, "Sell Items"));
    const CItemPack* third = shop->m_pPack;
    // Destroying the panel frees the goods it still holds, after the two earlier ones.
    shop.reset();
    EXPECT_EQ(freed, (std::vector<const CItemPack*>{goods, second, third}));
}

// The ways a sub-bag is freed while a panel shows it: each hides that panel and clears its pack;
// a panel showing another bag stays as it was.
TEST(PackPanelTest, ASubBagFreedWhileShownHidesItsPanel) {
    struct Case {
        const char* what;
        // Takes the bag by reference so a case may delete it and null the pointer, which makes the
        // final delete a no-op.
        void (*release)(CUserItemPack*& bag);
    } cases[] = {
        {"its bag item removed by a script", [](CUserItemPack*& bag) { ASSERT_TRUE(bag->Remove(kPouch)); }},
        {"its slot emptied", [](CUserItemPack*& bag) { bag->RemoveAt(0); }},
        {"sold or dropped from the cursor",
         [](CUserItemPack*& bag) {
             ASSERT_TRUE(bag->TakeBag(0));
             bag->DeleteHeldBag();
         }},
        {"replaced by another sub-bag", [](CUserItemPack*& bag) { ASSERT_TRUE(bag->SetBag(0, new CItemPack(9))); }},
        {"the whole bag replaced (a game loaded)",
         [](CUserItemPack*& bag) {
             delete bag;
             bag = nullptr;
         }},
    };
    for (const Case& c : cases) {
        PackScreen s;
        auto first = s.panel(0);
        auto second = s.panel(1);
        // Two Pouches are added, so the bag holds two sub-bags and slot 0's is the one shown by
        // the first panel.
        auto* bag = new CUserItemPack(9);
        ASSERT_TRUE(bag->Add(kPouch));
        ASSERT_TRUE(bag->Add(kPouch));
        CItemPack* shown = bag->GetBag(0);
        ASSERT_NE(shown, nullptr);
        shown->SetItem(kRing, 0);
        ASSERT_TRUE(first->OpenBag(0, shown, "My Bag"));
        // The second panel shows a bag that no case touches, so only the freed sub-bag may hide a
        // panel.
        CItemPack other(9);
        ASSERT_TRUE(second->OpenBag(0, &other, "My Bag"));
        c.release(bag);
        EXPECT_TRUE(first->IsHidden()) << c.what;
        EXPECT_EQ(first->m_pPack, nullptr) << c.what;
        // With the pack cleared, only the exit button is left.
        EXPECT_EQ(first->m_vecButtons.size(), 1u) << c.what;
        EXPECT_FALSE(second->IsHidden()) << c.what;
        EXPECT_EQ(second->m_pPack, &other) << c.what;
        // Shown again by mistake, it touches nothing.
        first->SetHidden(false);
        first->UpdateHover();
        first->Draw();
        s.cursorAt(PackScreen::cell3(20, 40, 0).x, PackScreen::cell3(20, 40, 0).y);
        int fromShop = 0, held = kSword, money = 0;
        // A click on where cell 0 was is refused with -1 and leaves the held Sword on the cursor.
        EXPECT_EQ(first->OnClick(fromShop, held, money, nullptr), -1) << c.what;
        EXPECT_EQ(held, kSword) << c.what;
        delete bag;
    }
}

TEST(PackPanelTest, TheFreedHookIsSetWhilePanelsLive) {
    PackScreen s;
    // No panel exists yet, so no freed hook is set.
    EXPECT_EQ(CItemPack::s_pfnFreed, nullptr);
    {
        auto a = s.panel(0);
        auto b = s.panel(1);
        EXPECT_EQ(CItemPack::s_pfnFreed, &CPackPanel::ForgetPack);
        a.reset();
        // One panel is still alive, so the hook stays set after the other is destroyed.
        EXPECT_EQ(CItemPack::s_pfnFreed, &CPackPanel::ForgetPack);
    }
    // With the last panel gone the hook is cleared again.
    EXPECT_EQ(CItemPack::s_pfnFreed, nullptr);
    // The shared held-from-shop flag is left at 0 after panels that never held anything.
    EXPECT_EQ(s_bHeldFromShop, 0);
}

}  // namespace
