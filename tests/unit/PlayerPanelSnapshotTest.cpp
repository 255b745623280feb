// The demo's player panel drawn with the real fonts from the demo's packages, databases and the
// hero's role file, over the title picture, compared with reviewed snapshots: the strip with its
// bars, a stack of three potions, the equipment worn and the HP bar's short tip; and the skill
// page open with the tip of Flame Strike.
// VORN_UPDATE_SNAPSHOTS=1 writes the snapshots instead (look at them before committing them); a
// mismatch leaves the picture drawn in the build folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "DataBase.h"
#include "ItemPack.h"
#include "PanelFixture.h"
#include "Png.h"
#include "PlayerPanel.h"
#include "Role.h"
#include "SkillInfo.h"
#include "Snapshot.h"

namespace {

// The demo's packages and data files linked into the test's folder, the databases and the hero
// at level 2 with money, wounds, experience, a stocked bag and worn equipment.
struct DemoPlayerScreen : PanelScreen {
    TCDataBase<SItemInfo> items;
    TCDataBase<SSkillInfo> skills;
    std::unique_ptr<CRole> hero;

    DemoPlayerScreen() : PanelScreen(false) {
        const std::string demo = testsupport::buildDir() + "/demo/";
        for (const char* name : {"main.qpk", "ui.qpk", "items.qpk", "skill.qpk", "role.qpk"})
            std::filesystem::create_symlink(demo + name, dir.file(name));
        std::filesystem::create_directories(dir.file("data"));
        std::filesystem::create_symlink(demo + "data/role.pmg", dir.file("data/role.pmg"));
        const char* packages[PACKAGE_COUNT] = {"role.qpk", "ui.qpk", "", "items.qpk", "skill.qpk", ""};
        for (int i = 0; i < PACKAGE_COUNT; ++i) std::snprintf(graph.m_szPackage[i], sizeof graph.m_szPackage[i], "%s", packages[i]);
        EXPECT_TRUE(items.Load((demo + "data/items.itm").c_str(), 8, SItemInfo::kMagic));
        EXPECT_TRUE(skills.Load((demo + "data/skill.skl").c_str(), 8, SSkillInfo::kMagic));
        CItemPack::s_dataBase = &items;
        CRole::s_dataBase = &items;
        CRole::s_skillDataBase = &skills;
        CRole::s_pGraph = &graph;
        hero = std::make_unique<CRole>("role.pmg", "hero", 1000, 800, 10, 100, 1);
        EXPECT_TRUE(hero->IsLoaded());
        hero->LevelUp();
        hero->m_nHP = 80;
        hero->m_nMP = 30;
        hero->m_nExp = 150;
        hero->m_nMoney = 1250;
        graph.BltBitmap(PACKAGE_UI, "title.bmp", SURFACE_BACK, 0, 0);
    }
    ~DemoPlayerScreen() {
        hero.reset();
        CItemPack::s_dataBase = nullptr;
        CRole::s_dataBase = nullptr;
        CRole::s_skillDataBase = nullptr;
        CRole::s_pGraph = nullptr;
    }

    int id(const std::string& name) const {
        for (int i = 1; i <= items.GetMaxID(); ++i)
            if (name == items.Get(i).m_szName) return i;
        ADD_FAILURE() << name;
        return 0;
    }
    std::unique_ptr<CPlayerPanel> panel() {
        auto p = std::make_unique<CPlayerPanel>(&items, &skills, hero.get());
        EXPECT_TRUE(p->LoadIni("playerpanel.ini", "main.qpk"));
        return p;
    }
};

void expectSnapshot(PanelScreen& s, const std::string& name) {
    plat::Surface* back = s.back();
    const testsupport::RgbImage image =
        testsupport::fromPixels16(back->rowPointer(0), back->width(), back->height(), back->pitchBytes(), back->format().is555());
    testsupport::ExpectSnapshot(image, name);
}

TEST(PlayerPanelSnapshotTest, TheStripWithBarsAStackOfThreeEquipmentAndTheHPTip) {
    DemoPlayerScreen s;
    CUserItemPack& bag = *s.hero->m_pItemPack;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(bag.Add(s.id("Red Potion")));
    ASSERT_TRUE(bag.Add(s.id("Blue Potion")));
    bag.SetItem(s.id("Flame Strike"), 3);
    ASSERT_TRUE(bag.Add(s.id("Pouch")));
    s.hero->m_pEquipment->SetItem(s.id("Short Sword"), 0);
    s.hero->m_pEquipment->SetItem(s.id("Leather Armour"), 1);
    s.hero->m_pEquipment->SetItem(s.id("Jade Pendant"), 2);
    auto p = s.panel();
    ASSERT_EQ(bag.GetCount(0), 3);
    // The cursor on the HP bar; the first frame brings the cells up to date, the second shows them.
    const CPlayerPanel::SBar& hp = p->m_aBars[0];
    s.cursorAt(p->m_nX + hp.m_nX + hp.m_nWidth / 2, p->m_nY + hp.m_nY + 4);
    p->UpdateHover();
    ASSERT_EQ(p->m_nHoverIndex, CPlayerPanel::kHoverHP);
    p->Draw();
    s.graph.BltBitmap(PACKAGE_UI, "title.bmp", SURFACE_BACK, 0, 0);
    p->Draw();
    expectSnapshot(s, "player_strip");
}

TEST(PlayerPanelSnapshotTest, TheSkillPageWithTheTipOfFlameStrike) {
    DemoPlayerScreen s;
    s.hero->m_vecSkills = {{1, 1}, {2, 3}, {3, 1}};
    auto p = s.panel();
    const plat::Rect& skillButton = p->m_vecButtons[0].m_rcButton;
    s.cursorAt(skillButton.left + 8, skillButton.top + 8);
    int fromShop = 0, held = 0, money = 0;
    ASSERT_EQ(p->OnClick(fromShop, held, money), 0);
    ASSERT_EQ(p->m_vecButtons.size(), 22u);
    const plat::Rect& flame = p->m_vecButtons[20].m_rcButton;
    s.cursorAt(flame.left + 20, flame.top + 10);
    p->UpdateHover();
    ASSERT_EQ(p->m_nHoverIndex, 20);
    ASSERT_TRUE(p->IsMouseOver());
    p->Draw();
    expectSnapshot(s, "player_skill_page");
}

}  // namespace
