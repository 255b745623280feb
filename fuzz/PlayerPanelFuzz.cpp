// The player panel's description on any text, then the panel hovered, drawn and pressed with
// the left and the right button across the screen and on its cells, with every kind of held
// item (a shop's good or an own one, ids inside and outside the item database), the skill page
// opened and closed while the known skills change, and bag items carried with their contents and
// released. The text's own bytes also choose the bag, the equipment, the skills, the role's
// numbers and the money. Nothing may be read or written outside a buffer, a pack or a surface,
// and nothing may leak.
#include <sys/stat.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "DataBase.h"
#include "DataBaseWriter.h"
#include "FuzzKit.h"
#include "HeldItem.h"
#include "ItemPack.h"
#include "PanelScreen.h"
#include "PlayerPanel.h"
#include "PmgWriter.h"
#include "Role.h"
#include "RoleDesc.h"
#include "SkillInfo.h"

namespace {

fuzz::PanelScreen* g_screen = nullptr;
TCDataBase<SSkillInfo>* g_skills = nullptr;
CRole* g_hero = nullptr;  // the panel's role, kept for every input
SRoleAttr g_start;        // its numbers as it was made
std::string g_result;     // what the presses gave, while the check runs

// Items of every type, with prices and levels at the edges, names and texts up to their
// fields; skill books named like the skills.
std::vector<SItemInfo> itemRecords() {
    std::vector<SItemInfo> records;
    const int prices[4] = {0, 7, INT_MAX, -5};
    for (int type = 0; type < 8; ++type)
        for (int p = 0; p < 4; ++p) {
            SItemInfo r{};
            std::snprintf(r.m_szName, sizeof r.m_szName, "%s", type == 4 ? (p & 1 ? "sb" : "sa") : std::string(type * 7, 'n').c_str());
            std::snprintf(r.m_szDescription, sizeof r.m_szDescription, "%s", std::string(p * 33, 'd').c_str());
            std::snprintf(r.m_szExtra, sizeof r.m_szExtra, "%s", p == 1 ? "<3extra/>" : "");
            // d.bmp, the picture of one item, is missing from the package (each draw of a missing
            // picture writes a log line).
            std::snprintf(r.m_szPicture, sizeof r.m_szPicture, "%c.bmp", type == 7 && p == 3 ? 'd' : "abc"[(type + p) % 3]);
            r.m_nType = type;
            r.m_nPrice = prices[p];
            r.m_nLevel = p == 2 ? INT_MAX : p;
            r.m_nAttack = p == 2 ? INT_MAX : 3;
            r.m_nMaxHP = p == 3 ? INT_MIN : 10;
            records.push_back(r);
        }
    return records;
}

std::vector<SSkillInfo> skillRecords() {
    std::vector<SSkillInfo> records;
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
        records.push_back(r);
    }
    return records;
}

// The hero's role file, made by the role writer.
void writeHero() {
    tools::RoleDescription role;
    std::string error, bytes;
    if (!tools::parseRoleDescription("file hero.pmg\nfolder hero\nsize 40 60\nanim stand 1\nanim walk 1\nanim fight 1 1\nanim die 1 1\n",
                                     role, error) ||
        !tools::encodePmg(role, [](const std::string&, int& w, int& h) { return w = 40, h = 60, true; }, bytes, error))
        std::abort();
    if (::mkdir("data", 0755) != 0) std::abort();
    fuzz::writeFile("data/hero.pmg", bytes);
}

// The hero as it was made: its numbers, an empty bag and no equipment.
void resetHero() {
    g_hero->SetAttributes(g_start, new CUserItemPack(9), new CWeaponItemPack(4));
    s_bHeldFromShop = 0;
    g_result.clear();
    fuzz::clearRecords(*g_screen->host);
}

std::string describeHero() {
    const CRole& hero = *g_hero;
    std::string state = g_result;
    SRoleAttr attr;
    hero.GetAttributes(attr);
    state += "numbers";
    for (int v : {attr.m_nX, attr.m_nY, attr.m_nDirection, attr.m_nMoney, attr.m_nLevel, attr.m_nHPLimit, attr.m_nHP,
                  attr.m_nMPLimit, attr.m_nMP, attr.m_nNextExp, attr.m_nExp, attr.m_nAttack, attr.m_nDefence,
                  attr.m_nMoral, attr.m_nHitRate, attr.m_nSkill, attr.m_nSkillLevel})
        state += " " + std::to_string(v);
    state += "\nskills";
    for (const SKnownSkill& k : hero.m_vecSkills) state += " " + std::to_string(k.m_nSkill) + ":" + std::to_string(k.m_nLevel);
    state += "\nbag";
    for (int k = 0; k < hero.m_pItemPack->GetSize(); ++k)
        state += " " + std::to_string(hero.m_pItemPack->GetItem(k)) + "x" + std::to_string(hero.m_pItemPack->GetCount(k)) +
                 (hero.m_pItemPack->GetBag(k) ? "+bag" : "");
    state += hero.m_pItemPack->GetHeldBag() ? " held bag" : "";
    state += "\nequipment";
    for (int k = 0; k < hero.m_pEquipment->GetSize(); ++k) state += " " + std::to_string(hero.m_pEquipment->GetItem(k));
    state += "\nheld from shop " + std::to_string(s_bHeldFromShop) + "\n";
    return state;
}

void runInput(const std::uint8_t* data, std::size_t size) {
    fuzz::PanelScreen* s = g_screen;
    const char* file = s->WriteDescription(data, size);

    fuzz::Bytes bytes{data, size};
    const int maxItem = s->items.GetMaxID();
    const int maxSkill = g_skills->GetMaxID();
    CRole& hero = *g_hero;
    CPlayerPanel panel(&s->items, g_skills, &hero);
    if (!panel.LoadIni(file, nullptr)) return;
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
        // Drawing is most of a run's time: the input's own bytes choose the presses that draw
        // (one in eight of random bytes).
        if (bytes.next() % 8 == 0) panel.Draw();
        panel.IsMouseOver();
        const int action = bytes.next() % 8;
        if (action < 5) {
            int fromShop = bytes.next() & 1;
            int held = bytes.next() % (maxItem + 3) - 1;
            int money = bytes.next() == 0 ? INT_MAX : bytes.next() * 5;
            panel.m_nPickedItem = bytes.next() & 1 ? held : 0;
            const int result = panel.OnClick(fromShop, held, money);
            if (fuzz::checking())
                g_result += "click " + std::to_string(result) + " " + std::to_string(fromShop) + " " + std::to_string(held) +
                            " " + std::to_string(money) + "\n";
        } else if (action == 5) {
            int slot = 0, type = 0;
            const int result = panel.OnRightClick(slot, type);
            if (fuzz::checking())
                g_result += "right " + std::to_string(result) + " " + std::to_string(slot) + " " + std::to_string(type) + "\n";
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
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The renderer keeps the pictures it loaded and the package it read last.
    fuzz::noLeakCheckPerInput(argc, argv);
    // Pictures the seeds name, of several sizes (strips smaller and larger than their panel; the
    // one of the demo's description is a quarter of the game's, as its size changes no path
    // and converting its pixels for each draw was most of a run's time).
    g_screen = new fuzz::PanelScreen(
        "playerpanel",
        {{PACKAGE_UI, "ui.qpk",
          {{"playerpanel.bmp", fuzz::bmp(320, 40, true)},
           {"small.bmp", fuzz::bmp(100, 20, true)},
           {"big.bmp", fuzz::bmp(660, 90, true)},
           {"skill_slot.bmp", fuzz::bmp(32, 32, true)},
           {"page_attr.bmp", fuzz::bmp(40, 20, true)}}},
         {PACKAGE_ITEMS, "items.qpk",
          {{"a.bmp", fuzz::bmp(32, 32, true)}, {"b.bmp", fuzz::bmp(20, 12, true)}, {"c.bmp", fuzz::bmp(48, 40, true)}}},
         {PACKAGE_SKILL, "skill.qpk", {{"i.bmp", fuzz::bmp(32, 32, true)}, {"j.bmp", fuzz::bmp(50, 10, true)}}}},
        itemRecords());
    const fuzz::InFolder in(g_screen->folder);
    g_skills = new TCDataBase<SSkillInfo>();
    fuzz::writeFile("skill.skl", tools::encodeSkillDatabase(skillRecords()));
    if (!g_skills->Load("skill.skl", 8, SSkillInfo::kMagic)) std::abort();
    CRole::s_pGraph = &g_screen->graph;
    CRole::s_dataBase = &g_screen->items;
    CRole::s_skillDataBase = g_skills;
    writeHero();
    g_hero = new CRole("hero.pmg", "hero", 1000, 800, 10, 100, 1);
    g_hero->GetAttributes(g_start);
    resetHero();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::InFolder in(g_screen->folder);
    fuzz::runInput([&] { runInput(data, size); }, resetHero, describeHero);
    return 0;
}
