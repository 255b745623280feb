// The pack panel's description on any text, then the panel opened as a bag and as a shop on one
// of its layouts, hovered, drawn and clicked across the screen with every kind of held item, and
// its sub-bag freed while it is shown. The text's own bytes also choose the bag's contents
// (ids inside and outside the item database), the held items and the money. Nothing may be
// read or written outside a buffer, a pack or a surface, and nothing may leak.
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "DataBase.h"
#include "DataBaseWriter.h"
#include "Graph.h"
#include "HeldItem.h"
#include "ItemPack.h"
#include "Mission.h"
#include "PackPanel.h"
#include "PackageWriter.h"
#include "plat/headless.h"
#include "plat/window.h"

namespace {

struct Screen {
    int folder = -1;  // the folder of the run, entered for each input
    int home = -1;    // the fuzzer's own folder, where its corpus paths are relative to
    plat::headless::Host* host = nullptr;
    CGraph graph;
    TCDataBase<SItemInfo> items;
    CMissionSystem* missions = nullptr;
    std::string file;
};

// A picture of w x h pixels of one colour: a 24-bit bottom-up BMP.
std::string bmp(int w, int h) {
    const int stride = (w * 3 + 3) & ~3;
    std::string b(54 + static_cast<std::size_t>(stride) * h, '\x60');
    auto put = [&](std::size_t at, std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, static_cast<std::uint32_t>(b.size()), 4);
    put(6, 0, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<std::uint32_t>(w), 4);
    put(22, static_cast<std::uint32_t>(h), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(30, 0, 4);
    put(34, static_cast<std::uint32_t>(stride * h), 4);
    for (std::size_t i = 38; i < 54; ++i) b[i] = 0;
    return b;
}

// Everything lives in a folder of its own: the renderer's and the missions' logs, the packages,
// the item database and the description being read. Each input runs in it.
Screen* setUp() {
    auto& host = plat::headless::install();
    host.display.syntheticFont = true;
    char folder[] = "/tmp/fuzz-packpanel-XXXXXX";
    const int home = ::open(".", O_RDONLY | O_DIRECTORY);
    if (home < 0 || !::mkdtemp(folder) || ::chdir(folder) != 0) std::abort();
    plat::WindowClass wc;
    wc.name = "VoZEDI";
    wc.proc = &plat::defWindowProc;
    plat::registerWindowClass(wc);
    plat::showWindow(plat::createWindow("VoZEDI", "Kestrune", plat::WindowStyle::Overlapped, 0, 0, 640, 480), true);
    auto* s = new Screen();
    s->home = home;
    s->folder = ::open(".", O_RDONLY | O_DIRECTORY);
    if (s->folder < 0) std::abort();
    s->host = &host;
    if (!s->graph.InitDDraw(1)) std::abort();
    CPanel::s_pGraph = &s->graph;
    CButton::s_pGraph = &s->graph;
    // Pictures the seeds name, of several sizes (items smaller and larger than a cell).
    const std::string ui = tools::packageBytes(tools::treeFromEntries(
        {{"bg.bmp", bmp(200, 240)}, {"x.bmp", bmp(20, 20)}, {"pack_3x3.bmp", bmp(216, 182)}, {"pack_close.bmp", bmp(24, 24)}}));
    const std::string items = tools::packageBytes(
        tools::treeFromEntries({{"a.bmp", bmp(32, 32)}, {"b.bmp", bmp(20, 12)}, {"c.bmp", bmp(48, 40)}}));
    std::FILE* f = std::fopen("ui.qpk", "wb");
    if (!f || std::fwrite(ui.data(), 1, ui.size(), f) != ui.size() || std::fclose(f) != 0) std::abort();
    f = std::fopen("items.qpk", "wb");
    if (!f || std::fwrite(items.data(), 1, items.size(), f) != items.size() || std::fclose(f) != 0) std::abort();
    std::snprintf(s->graph.m_szPackage[PACKAGE_UI], sizeof s->graph.m_szPackage[PACKAGE_UI], "%s", "ui.qpk");
    std::snprintf(s->graph.m_szPackage[PACKAGE_ITEMS], sizeof s->graph.m_szPackage[PACKAGE_ITEMS], "%s", "items.qpk");
    // Items of every type, with prices at the edges, names and texts up to their fields.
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
    const std::string db = tools::encodeItemDatabase(records);
    f = std::fopen("items.itm", "wb");
    if (!f || std::fwrite(db.data(), 1, db.size(), f) != db.size() || std::fclose(f) != 0) std::abort();
    if (!s->items.Load("items.itm", 8, SItemInfo::kMagic)) std::abort();
    CItemPack::s_dataBase = &s->items;
    s->missions = new CMissionSystem();
    s->missions->AddMission("m", "t", MK_GET_ITEMS, "nnnnnnn", 3, 1, 0);
    s->file = "packpanel.ini";
    return s;
}

// Runs in the run's folder and goes back to the fuzzer's own.
struct InFolder {
    explicit InFolder(const Screen& s) : home(s.home) {
        if (::fchdir(s.folder) != 0) std::abort();
    }
    ~InFolder() {
        if (::fchdir(home) != 0) std::abort();
    }
    int home;
};

// Control values taken from the text itself.
struct Bytes {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    int next() { return size ? data[at++ % size] : 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Screen* s = setUp();
    const InFolder in(*s);
    std::FILE* f = std::fopen(s->file.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    Bytes bytes{data, size};
    const int maxId = s->items.GetMaxID();
    CPackPanel panel(&s->items, [&bytes] { return SPackPlayer{bytes.next() * 3, bytes.next() % 8}; });
    if (!panel.LoadIni(s->file.c_str(), nullptr, bytes.next() & 1)) return 0;

    // One layout per input keeps the runs short: drawing the grids is most of their time.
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
                panel.Draw();
                int fromShop = bytes.next() & 1;
                int held = bytes.next() % (maxId + 3) - 1;
                int money = bytes.next() == 0 ? INT_MAX : bytes.next() * 5;
                panel.m_nHeldItem = bytes.next() & 1 ? held : 0;
                panel.OnClick(fromShop, held, money, s->missions);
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
        panel.OnClick(fromShop, held, money, s->missions);
    }
    s_bHeldFromShop = 0;
    return 0;
}
