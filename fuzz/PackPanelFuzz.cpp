// The pack panel's description on any text, then the panel opened as a bag and as a shop on one
// of its layouts, hovered, drawn and clicked across the screen with every kind of held item, and
// its sub-bag freed while it is shown. The text's own bytes also choose the bag's contents
// (ids inside and outside the item database), the held items and the money. Nothing may be
// read or written outside a buffer, a pack or a surface, and nothing may leak.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzKit.h"
#include "HeldItem.h"
#include "ItemPack.h"
#include "Mission.h"
#include "PackPanel.h"
#include "PanelScreen.h"

namespace {

fuzz::PanelScreen* g_screen = nullptr;
CMissionSystem* g_missions = nullptr;
std::string g_result;  // what the clicks gave, while the check runs

// Items of every type, with prices at the edges, names and texts up to their fields.
std::vector<SItemInfo> itemRecords() {
    std::vector<SItemInfo> records;
    const int prices[5] = {0, 1, 7, INT_MAX, -5};
    for (int type = 0; type < 8; ++type)
        for (int p = 0; p < 5; ++p) {
            const int price = prices[p];
            SItemInfo r{};
            std::snprintf(r.m_szName, sizeof r.m_szName, "%s", std::string(type * 7, 'n').c_str());
            std::snprintf(r.m_szDescription, sizeof r.m_szDescription, "%s", std::string(price & 0x3F, 'd').c_str());
            std::snprintf(r.m_szExtra, sizeof r.m_szExtra, "%s", price == 7 ? "<3extra/>" : "");
            // d.bmp is missing from the package.
            std::snprintf(r.m_szPicture, sizeof r.m_szPicture, "%c.bmp", "abcabcad"[(type + p) & 7]);
            r.m_nType = type;
            r.m_nPrice = price;
            r.m_nLevel = price & 7;
            records.push_back(r);
        }
    return records;
}

// The one mission that buying its item counts for, not yet begun.
void resetMissions() {
    g_missions->ClearMissions();
    g_missions->AddMission("m", "t", MK_GET_ITEMS, "nnnnnnn", 3, 1, 0);
}

void runInput(const std::uint8_t* data, std::size_t size) {
    fuzz::PanelScreen* s = g_screen;
    const char* file = s->WriteDescription(data, size);

    fuzz::Bytes bytes{data, size};
    const int maxId = s->items.GetMaxID();
    CPackPanel panel(&s->items, [&bytes] { return SPackPlayer{bytes.next() * 3, bytes.next() % 8}; });
    if (!panel.LoadIni(file, nullptr, bytes.next() & 1)) return;
    // One layout per input keeps the runs short.
    {
        const int layout = bytes.next() % 3;
        const int cells = (layout + 3) * (layout + 3);
        // A player's bag whose slot 0 holds a bag item of this layout's size: its sub-bag is shown.
        CUserItemPack bag(9);
        if (!bag.Add(1 + 5 * (5 + layout))) std::abort();
        CItemPack* sub = bag.GetBag(0);
        if (!sub || sub->GetSize() != cells) std::abort();
        for (int k = 0; k < cells; ++k) sub->SetItem(bytes.next() % (maxId + 3) - 1, k);

        for (int round = 0; round < 2; ++round) {
            const bool shop = round == 1;
            if (shop ? !panel.OpenShop(layout, bytes.next() % 9, "Sell Items") : !panel.OpenBag(layout, sub, "My Bag"))
                std::abort();
            for (int click = 0; click < 6; ++click) {
                // Cell centres and the screen's edges and beyond.
                int x, y;
                if (click < 3 && panel.m_vecButtons.size() > 1) {
                    const plat::Rect& r = panel.m_vecButtons[1 + static_cast<std::size_t>(bytes.next()) %
                                                                     (panel.m_vecButtons.size() - 1)]
                                              .m_rcButton;
                    x = r.left + 3;
                    y = r.top + 3;
                } else {
                    x = bytes.next() * 3 - 60;
                    y = bytes.next() * 2 - 30;
                }
                s->host->cursor = plat::Point{x, y};
                panel.UpdateHover();
                // Drawing is most of a run's time: the input's own bytes choose the clicks that
                // draw (one in eight of random bytes).
                if (bytes.next() % 8 == 0) panel.Draw();
                int fromShop = bytes.next() & 1;
                int held = bytes.next() % (maxId + 3) - 1;
                int money = bytes.next() == 0 ? INT_MAX : bytes.next() * 5;
                panel.m_nHeldItem = bytes.next() & 1 ? held : 0;
                const int result = panel.OnClick(fromShop, held, money, g_missions);
                if (fuzz::checking())
                    g_result += "click " + std::to_string(result) + " " + std::to_string(fromShop) + " " +
                                std::to_string(held) + " " + std::to_string(money) + "\n";
            }
        }
        // The sub-bag freed while it is shown: the panel must let go of it.
        if (!panel.OpenBag(layout, sub, "My Bag")) std::abort();
        bag.RemoveAt(0);
        if (!panel.IsHidden() || panel.m_pPack) std::abort();
        panel.SetHidden(false);
        panel.UpdateHover();
        panel.Draw();
        int fromShop = 0, held = 1, money = 0;
        panel.OnClick(fromShop, held, money, g_missions);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The renderer keeps the pictures it loaded and the package it read last.
    fuzz::noLeakCheckPerInput(argc, argv);
    // Pictures the seeds name, of several sizes (items smaller and larger than a cell); the
    // backgrounds are a quarter of the game's, as their size changes no path and converting
    // their pixels for each draw was most of a run's time.
    g_screen = new fuzz::PanelScreen(
        "packpanel",
        {{PACKAGE_UI, "ui.qpk",
          {{"bg.bmp", fuzz::bmp(100, 120)},
           {"x.bmp", fuzz::bmp(20, 20)},
           {"pack_3x3.bmp", fuzz::bmp(108, 91)},
           {"pack_close.bmp", fuzz::bmp(24, 24)}}},
         {PACKAGE_ITEMS, "items.qpk", {{"a.bmp", fuzz::bmp(32, 32)}, {"b.bmp", fuzz::bmp(20, 12)}, {"c.bmp", fuzz::bmp(48, 40)}}}},
        itemRecords());
    const fuzz::InFolder in(g_screen->folder);  // the missions' log lies beside them
    g_missions = new CMissionSystem();
    resetMissions();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::InFolder in(g_screen->folder);
    fuzz::runInput([&] { runInput(data, size); },
                   [] {
                       s_bHeldFromShop = 0;
                       resetMissions();
                       fuzz::clearRecords(*g_screen->host);
                       g_result.clear();
                   },
                   [] {
                       std::string state = g_result + "held from shop " + std::to_string(s_bHeldFromShop) + "\n";
                       for (const std::string& line : g_missions->GetMissionTexts()) state += "mission " + line + "\n";
                       state += "progress " + std::to_string(g_missions->GetProgress("m")) + "\n";
                       return state;
                   });
    return 0;
}
