// The player panel's description on any text, then the panel hovered, drawn and pressed with
// the left and the right button across the screen and on its cells, with every kind of held
// item (a shop's good or an own one, ids inside and outside the item database), the skill page
// opened and closed while the known skills change, and bag items carried with their contents and
// released. The text's own bytes also choose the bag, the equipment, the skills, the role's
// numbers and the money. Nothing may be read or written outside a buffer, a pack or a surface,
// and nothing may leak.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "DataBase.h"
#include "DataBaseWriter.h"
#include "Graph.h"
#include "HeldItem.h"
#include "ItemPack.h"
#include "PackageWriter.h"
#include "PlayerPanel.h"
#include "PmgWriter.h"
#include "Role.h"
#include "RoleDesc.h"
#include "SkillInfo.h"
#include "plat/headless.h"
#include "plat/window.h"

namespace {

struct Screen {
    int folder = -1;  // the folder of the run, entered for each input
    int home = -1;    // the fuzzer's own folder, where its corpus paths are relative to
    plat::headless::Host* host = nullptr;
    CGraph graph;
    TCDataBase<SItemInfo> items;
    TCDataBase<SSkillInfo> skills;
    std::string file;
};

// A picture of w x h pixels, magenta in its left half's top rows (a gap): a 24-bit bottom-up BMP.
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
    for (int y = h - h / 4; y < h; ++y)  // bottom-up: the last rows are the picture's top
        for (int x = 0; x < w / 2; ++x) {
            const std::size_t at = 54 + static_cast<std::size_t>(y) * stride + 3 * static_cast<std::size_t>(x);
            b[at] = '\xFF';
            b[at + 1] = 0;
            b[at + 2] = '\xFF';
        }
    return b;
}

void writeFile(const char* name, const std::string& bytes) {
    std::FILE* f = std::fopen(name, "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) std::abort();
}

// Everything lives in a folder of its own: the logs, the packages, the databases, the hero's
// role file and the description being read. Each input runs in it.
Screen* setUp() {
    auto& host = plat::headless::install();
    host.display.syntheticFont = true;
    char folder[] = "/tmp/fuzz-playerpanel-XXXXXX";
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
    CRole::s_pGraph = &s->graph;
    // Pictures the seeds name, of several sizes (a strip smaller and larger than its panel).
    writeFile("ui.qpk", tools::packageBytes(tools::treeFromEntries({{"playerpanel.bmp", bmp(640, 80)},
                                                                     {"small.bmp", bmp(100, 20)},
                                                                     {"big.bmp", bmp(660, 90)},
                                                                     {"skill_slot.bmp", bmp(32, 32)},
                                                                     {"page_attr.bmp", bmp(40, 20)}})));
    writeFile("items.qpk",
              tools::packageBytes(tools::treeFromEntries({{"a.bmp", bmp(32, 32)}, {"b.bmp", bmp(20, 12)}, {"c.bmp", bmp(48, 40)}})));
    writeFile("skill.qpk", tools::packageBytes(tools::treeFromEntries({{"i.bmp", bmp(32, 32)}, {"j.bmp", bmp(50, 10)}})));
    std::snprintf(s->graph.m_szPackage[PACKAGE_UI], sizeof s->graph.m_szPackage[PACKAGE_UI], "%s", "ui.qpk");
    std::snprintf(s->graph.m_szPackage[PACKAGE_ITEMS], sizeof s->graph.m_szPackage[PACKAGE_ITEMS], "%s", "items.qpk");
    std::snprintf(s->graph.m_szPackage[PACKAGE_SKILL], sizeof s->graph.m_szPackage[PACKAGE_SKILL], "%s", "skill.qpk");

    // Items of every type, with prices and levels at the edges, names and texts up to their
    // fields; skill books named like the skills.
    std::vector<SItemInfo> records;
    const int prices[4] = {0, 7, INT_MAX, -5};
    for (int type = 0; type < 8; ++type)
        for (int p = 0; p < 4; ++p) {
            SItemInfo r{};
            std::snprintf(r.m_szName, sizeof r.m_szName, "%s", type == 4 ? (p & 1 ? "sb" : "sa") : std::string(type * 7, 'n').c_str());
            std::snprintf(r.m_szDescription, sizeof r.m_szDescription, "%s", std::string(p * 33, 'd').c_str());
            std::snprintf(r.m_szExtra, sizeof r.m_szExtra, "%s", p == 1 ? "<3extra/>" : "");
            // d.bmp is missing from the package.
            std::snprintf(r.m_szPicture, sizeof r.m_szPicture, "%c.bmp", "abcd"[(type + p) & 3]);
            r.m_nType = type;
            r.m_nPrice = prices[p];
            r.m_nLevel = p == 2 ? INT_MAX : p;
            r.m_nAttack = p == 2 ? INT_MAX : 3;
            r.m_nMaxHP = p == 3 ? INT_MIN : 10;
            records.push_back(r);
        }
    writeFile("items.itm", tools::encodeItemDatabase(records));
    if (!s->items.Load("items.itm", 8, SItemInfo::kMagic)) std::abort();
    std::vector<SSkillInfo> skillRecords;
    for (int k = 0; k < 4; ++k) {
        SSkillInfo r{};
        std::snprintf(r.m_szName, sizeof r.m_szName, "%s", k == 0 ? "sa" : k == 1 ? "sb" : std::string(50, 's').c_str());
        std::snprintf(r.m_szDescription, sizeof r.m_szDescription, "%s", std::string(k * 33, 'd').c_str());
        std::snprintf(r.m_szIcon, sizeof r.m_szIcon, "%s", k == 3 ? "gone.bmp" : k & 1 ? "j.bmp" : "i.bmp");
        r.m_nType = k & 1;
        r.m_nPower = k == 2 ? INT_MAX : 10;
        r.m_nMaxLevel = k == 3 ? 0 : 1000000;
        r.m_nGrowth = k == 2 ? 900 : 20;
        r.m_cKey = static_cast<char>(k == 0 ? 0 : 'A' + k);
        skillRecords.push_back(r);
    }
    writeFile("skill.skl", tools::encodeSkillDatabase(skillRecords));
    if (!s->skills.Load("skill.skl", 8, SSkillInfo::kMagic)) std::abort();
    CItemPack::s_dataBase = &s->items;
    CRole::s_dataBase = &s->items;
    CRole::s_skillDataBase = &s->skills;

    tools::RoleDescription role;
    std::string error, bytes;
    if (!tools::parseRoleDescription("file hero.pmg\nfolder hero\nsize 40 60\nanim stand 1\nanim walk 1\nanim fight 1 1\nanim die 1 1\n",
                                     role, error) ||
        !tools::encodePmg(role, [](const std::string&, int& w, int& h) { return w = 40, h = 60, true; }, bytes, error))
        std::abort();
    if (::mkdir("data", 0755) != 0) std::abort();
    writeFile("data/hero.pmg", bytes);
    s->file = "playerpanel.ini";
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
    const int maxItem = s->items.GetMaxID();
    const int maxSkill = s->skills.GetMaxID();
    CRole hero("hero.pmg", "hero", 1000, 800, 10, 100, 1);
    CPlayerPanel panel(&s->items, &s->skills, &hero);
    if (!panel.LoadIni(s->file.c_str(), nullptr)) return 0;

    // The hero's bag, equipment, skills and numbers.
    CUserItemPack& bag = *hero.m_pItemPack;
    for (int k = 0; k < 9; ++k) {
        const int id = bytes.next() % (maxItem + 3) - 1;
        if (bytes.next() & 1) bag.Add(id);
        else bag.SetItem(id, k);
    }
    for (int e = 0; e < 4; ++e) hero.m_pEquipment->CItemPack::SetItem(bytes.next() % (maxItem + 3) - 1, e);
    hero.m_vecSkills.clear();
    for (int k = bytes.next() % 6; k > 0; --k) hero.m_vecSkills.push_back({bytes.next() % (maxSkill + 3) - 1, bytes.next() * 5000});
    hero.m_nLevel = bytes.next() - 10;
    hero.m_nHP = bytes.next() * 3 - 100;
    hero.m_nHPLimit = bytes.next() == 0 ? 0 : bytes.next() * 5 - 300;
    hero.m_nExp = bytes.next() == 0 ? INT_MAX : bytes.next();
    hero.m_nNextExp = bytes.next() - 128;
    panel.SetSkillIcon(bytes.next() % (maxSkill + 3) - 1);

    for (int press = 0; press < 12; ++press) {
        int x, y;
        const int where = bytes.next() % 3;
        if (where < 2 && !panel.m_vecButtons.empty()) {
            // The middle of a button, the skill page's icons included.
            const plat::Rect& r =
                panel.m_vecButtons[static_cast<std::size_t>(bytes.next()) % panel.m_vecButtons.size()].m_rcButton;
            x = r.left + r.width() / 2;
            y = r.top + r.height() / 2;
        } else {
            x = bytes.next() * 3 - 60;
            y = bytes.next() * 2 - 30;
        }
        s->host->cursor = plat::Point{x, y};
        panel.UpdateHover();
        // Drawing the strip is most of a run's time: every other press draws it.
        if (press % 2 == 0) panel.Draw();
        panel.IsMouseOver();
        const int action = bytes.next() % 8;
        if (action < 5) {
            int fromShop = bytes.next() & 1;
            int held = bytes.next() % (maxItem + 3) - 1;
            int money = bytes.next() == 0 ? INT_MAX : bytes.next() * 5;
            panel.m_nPickedItem = bytes.next() & 1 ? held : 0;
            panel.OnClick(fromShop, held, money);
        } else if (action == 5) {
            int slot = 0, type = 0;
            panel.OnRightClick(slot, type);
        } else if (action == 6) {
            // The known skills change while the page may be open.
            if (bytes.next() & 1 && !hero.m_vecSkills.empty()) hero.m_vecSkills.pop_back();
            else hero.m_vecSkills.push_back({bytes.next() % (maxSkill + 3) - 1, bytes.next()});
        } else {
            panel.ReleaseOpenedBag();
        }
    }
    panel.CloseSkillPage();
    panel.ReleaseOpenedBag();
    s_bHeldFromShop = 0;
    return 0;
}
