// A role's numbers: the attribute snapshot and taking one back, levelling up, the signed
// changes, equipment bonuses on and off with their caps and floors, using potions, equipment,
// books and bags from the bag (the swaps, the level refusal, the sounds and the missions'
// losses), and learning, forgetting and choosing skills.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RoleActionFixtures.h"

namespace {

const char* const kHero =
    "file hero.pmg\nfolder hero\nsize 40 60\n"
    "anim stand 1 1\nanim walk 1 1\nanim run 1 1\nanim fight 1 1\nanim die 1 1\n";

// Item ids of the database below.
enum {
    kPotion = 1, kSword, kBlade, kLeather, kPendant, kRing, kBand, kFlameBook, kLoreBook, kPouch, kBiteBook,
    kCharm, kStrikeBook, kMail, kItems = kMail
};

class RoleAttributes : public ::testing::Test {
protected:
    void SetUp() override {
        s.addRole(kHero);
        s.pack();
        s.loadItems({
            itemRecord("Red Potion", IT_CONSUMABLE, 1, {.hp = 60}),
            itemRecord("Short Sword", IT_WEAPON, 1, {.attack = 8}),
            itemRecord("Steel Blade", IT_WEAPON, 3, {.attack = 20, .hitRate = 5}),
            itemRecord("Leather Armour", IT_ARMOUR, 1, {.defence = 6, .maxHP = 20}),
            itemRecord("Jade Pendant", IT_ORNAMENT, 1, {.hitRate = 4, .maxMP = 20}),
            itemRecord("Copper Ring", IT_ORNAMENT, 1, {.moral = 2, .maxHP = 10}),
            itemRecord("Plain Band", IT_ORNAMENT, 1),
            itemRecord("Flame Strike", IT_SKILL_BOOK, 1),
            itemRecord("Forgotten Lore", IT_SKILL_BOOK, 1),
            itemRecord("Pouch", IT_BAG_9, 1),
            itemRecord("Bite", IT_SKILL_BOOK, 1),
            itemRecord("Charm of All", IT_ORNAMENT, 1,
                       {.hp = 10, .mp = 10, .exp = 150, .attack = 1, .defence = 1, .moral = 1, .hitRate = 200,
                        .maxHP = 5, .maxMP = 5}),
            itemRecord("Strike", IT_SKILL_BOOK, 1),
            itemRecord("Iron Mail", IT_ARMOUR, 1, {.hp = 30, .defence = 10, .maxHP = 50}),
        });
        ASSERT_EQ(s.items.GetMaxID(), kItems);
        h = std::make_unique<CRole>("hero.pmg", "varlek", 0, 0, 10, 100, 1);
        h->SetPosition(1000, 800, 5);
        s.sounds();
    }

    CUserItemPack& bag() { return *h->m_pItemPack; }
    CWeaponItemPack& equipment() { return *h->m_pEquipment; }

    ActionScreen s;
    std::unique_ptr<CRole> h;
};

// Packs freed while a test watches.
std::vector<const CItemPack*> g_freed;
void recordFreed(const CItemPack* pack) { g_freed.push_back(pack); }

TEST_F(RoleAttributes, TheSnapshotCarriesEveryAttributeAndTakingOneBackReplacesThem) {
    h->m_nMoney = 7;
    h->m_nMoral = -4;
    h->m_vecSkills.push_back({3, 2});
    SRoleAttr a;
    h->GetAttributes(a);
    EXPECT_EQ(a.m_nX, 1000);
    EXPECT_EQ(a.m_nY, 800);
    EXPECT_EQ(a.m_nDirection, 5);
    EXPECT_EQ(a.m_nMoney, 7);
    EXPECT_EQ(a.m_nLevel, 1);
    EXPECT_EQ(a.m_nHPLimit, 100);
    EXPECT_EQ(a.m_nHP, 100);
    EXPECT_EQ(a.m_nMPLimit, 50);
    EXPECT_EQ(a.m_nMP, 50);
    EXPECT_EQ(a.m_nNextExp, 100);
    EXPECT_EQ(a.m_nExp, 0);
    EXPECT_EQ(a.m_nAttack, 10);
    EXPECT_EQ(a.m_nDefence, 0);
    EXPECT_EQ(a.m_nMoral, -4);
    EXPECT_EQ(a.m_nHitRate, 30);
    EXPECT_EQ(a.m_pItemPack, h->m_pItemPack.get());
    EXPECT_EQ(a.m_pEquipment, h->m_pEquipment.get());
    EXPECT_EQ(a.m_nSkill, 1);
    EXPECT_EQ(a.m_nSkillLevel, 1);
    EXPECT_EQ(a.m_vecSkills, (std::vector<SKnownSkill>{{1, 1}, {3, 2}}));
    // A copy of the list, not the role's own.
    a.m_vecSkills.clear();
    EXPECT_EQ(h->m_vecSkills.size(), 2u);

    SRoleAttr in{1500, 600, 7, 123, 4, 180, 90, 104, 3, 700, 12, 25, 8, -3, 44, nullptr, nullptr, 2, 3,
                 {{1, 2}, {0, 1}, {2, 3}, {99, 1}, {-5, 1}, {3, 1}}};
    CUserItemPack notTaken(9);
    in.m_pItemPack = &notTaken;  // the snapshot's own packs are not used
    auto* newBag = new CUserItemPack(9);
    newBag->Add(kPotion);
    auto* newEquipment = new CWeaponItemPack(4);
    const CItemPack* oldBag = h->m_pItemPack.get();
    const CItemPack* oldEquipment = h->m_pEquipment.get();
    CRole other("hero.pmg", "other", 0, 0, 1, 1, 1);
    h->SetTarget(1, &other);
    h->SetStatus(3);
    g_freed.clear();
    CItemPack::s_pfnFreed = &recordFreed;
    h->SetAttributes(in, newBag, newEquipment);
    CItemPack::s_pfnFreed = nullptr;

    SRoleAttr out;
    h->GetAttributes(out);
    EXPECT_EQ(out.m_nX, 1500);
    EXPECT_EQ(out.m_nY, 600);
    EXPECT_EQ(out.m_nDirection, 7);
    EXPECT_EQ(out.m_nMoney, 123);
    EXPECT_EQ(out.m_nLevel, 4);
    EXPECT_EQ(out.m_nHPLimit, 180);
    EXPECT_EQ(out.m_nHP, 90);
    EXPECT_EQ(out.m_nMPLimit, 104);
    EXPECT_EQ(out.m_nMP, 3);
    EXPECT_EQ(out.m_nNextExp, 700);
    EXPECT_EQ(out.m_nExp, 12);
    EXPECT_EQ(out.m_nAttack, 25);
    EXPECT_EQ(out.m_nDefence, 8);
    EXPECT_EQ(out.m_nMoral, -3);
    EXPECT_EQ(out.m_nHitRate, 44);
    EXPECT_EQ(out.m_nSkill, 2);
    EXPECT_EQ(out.m_nSkillLevel, 3);
    EXPECT_STREQ(h->m_pSkill->GetInfo().m_szName, "Flame Strike");
    // Skill ids the database does not hold are dropped, each with a line.
    EXPECT_EQ(out.m_vecSkills, (std::vector<SKnownSkill>{{1, 2}, {2, 3}, {3, 1}}));
    for (int id : {0, 99, -5})
        EXPECT_EQ(s.logLines("role varlek: known skill " + std::to_string(id) +
                             " is not in the skill database and is dropped"), 1) << id;
    EXPECT_EQ(out.m_pItemPack, newBag);
    EXPECT_EQ(out.m_pEquipment, newEquipment);
    EXPECT_EQ(g_freed, (std::vector<const CItemPack*>{oldBag, oldEquipment}));
    EXPECT_EQ(notTaken.GetItem(0), 0);
    EXPECT_EQ(h->GetTarget(), nullptr);
    EXPECT_EQ(h->m_nTargetIndex, -1);

    // The packs already held, or none, stay; a direction outside 1..8 keeps the current one.
    in.m_nDirection = 12;
    g_freed.clear();
    CItemPack::s_pfnFreed = &recordFreed;
    h->SetAttributes(in, newBag, nullptr);
    h->SetAttributes(in, nullptr, newEquipment);
    CItemPack::s_pfnFreed = nullptr;
    EXPECT_TRUE(g_freed.empty());
    EXPECT_EQ(h->m_pItemPack.get(), newBag);
    EXPECT_EQ(h->m_pEquipment.get(), newEquipment);
    EXPECT_EQ(bag().GetItem(0), kPotion);
    EXPECT_EQ(h->m_nDirection, 7);
    EXPECT_EQ(s.logLines("role varlek: direction 12 is not 1..8, keeps 7"), 2);

    // A role without a skill object reports skill 1 at level 1, and gets one back.
    h->m_pSkill.reset();
    h->GetAttributes(out);
    EXPECT_EQ(out.m_nSkill, 1);
    EXPECT_EQ(out.m_nSkillLevel, 1);
    in.m_nSkill = 3;
    in.m_nSkillLevel = 9;
    h->SetAttributes(in, nullptr, nullptr);
    ASSERT_NE(h->m_pSkill, nullptr);
    EXPECT_EQ(h->m_pSkill->GetID(), 3);
    EXPECT_EQ(h->m_pSkill->GetLevel(), 5);  // capped at the record's maximum
}

TEST_F(RoleAttributes, EachLevelUpRaisesLimitsRefillsThemAndTellsThePlayer) {
    const struct {
        int level, hpLimit, mpLimit, attack, defence, nextExp;
    } levels[] = {
        {2, 120, 68, 15, 2, 280}, {3, 140, 86, 20, 4, 480}, {4, 160, 104, 25, 6, 700}, {5, 180, 122, 30, 8, 940}};
    for (const auto& l : levels) {
        SCOPED_TRACE(l.level);
        h->m_nHP = 1;
        h->m_nMP = 0;
        h->m_nExp = 55;
        h->LevelUp();
        EXPECT_EQ(h->m_nLevel, l.level);
        EXPECT_EQ(h->m_nHPLimit, l.hpLimit);
        EXPECT_EQ(h->m_nHP, l.hpLimit);
        EXPECT_EQ(h->m_nMPLimit, l.mpLimit);
        EXPECT_EQ(h->m_nMP, l.mpLimit);
        EXPECT_EQ(h->m_nAttack, l.attack);
        EXPECT_EQ(h->m_nDefence, l.defence);
        EXPECT_EQ(h->m_nExp, 0);
        EXPECT_EQ(h->m_nNextExp, l.nextExp);
        EXPECT_EQ(s.tip(), "Level Up!");
        EXPECT_EQ(s.sounds(), std::vector<std::string>{"level_up.wav"});
    }

    // Experience reaching the threshold levels up once, whatever is left over.
    auto r = std::make_unique<CRole>("hero.pmg", "r", 0, 0, 10, 100, 1);
    r->ChangeExp('+', 1000);
    EXPECT_EQ(r->m_nLevel, 2);
    EXPECT_EQ(r->m_nExp, 0);
    EXPECT_EQ(r->m_nNextExp, 280);
    r->ChangeExp('+', 279);
    EXPECT_EQ(r->m_nLevel, 2);
    r->ChangeExp('+', 1);
    EXPECT_EQ(r->m_nLevel, 3);

    // Numbers from a save at the end of the int range stay there.
    r->m_nLevel = INT_MAX;
    r->m_nHPLimit = INT_MAX - 5;
    r->m_nMPLimit = INT_MAX;
    r->m_nAttack = INT_MAX - 1;
    r->m_nDefence = INT_MAX;
    r->LevelUp();
    EXPECT_EQ(r->m_nLevel, INT_MAX);
    EXPECT_EQ(r->m_nHPLimit, INT_MAX);
    EXPECT_EQ(r->m_nHP, INT_MAX);
    EXPECT_EQ(r->m_nMPLimit, INT_MAX);
    EXPECT_EQ(r->m_nAttack, INT_MAX);
    EXPECT_EQ(r->m_nDefence, INT_MAX);
    EXPECT_EQ(r->m_nNextExp, INT_MAX);
    r->ChangeExp('+', INT_MAX);
    EXPECT_EQ(r->m_nExp, 0);  // INT_MAX reached the threshold: one more level-up, held at the end
    EXPECT_EQ(r->m_nLevel, INT_MAX);
}

TEST_F(RoleAttributes, TheSignedChangesKeepTheirBounds) {
    using Change = std::function<void(CRole&, char, int)>;
    const Change mp = [](CRole& r, char c, int v) { r.ChangeMP(c, v); };
    const Change hpLimit = [](CRole& r, char c, int v) { r.ChangeHPLimit(c, v); };
    const Change mpLimit = [](CRole& r, char c, int v) { r.ChangeMPLimit(c, v); };
    const Change exp = [](CRole& r, char c, int v) { r.ChangeExp(c, v); };
    const Change attack = [](CRole& r, char c, int v) { r.ChangeAttack(c, v); };
    const Change defence = [](CRole& r, char c, int v) { r.ChangeDefence(c, v); };
    const Change hitRate = [](CRole& r, char c, int v) { r.ChangeHitRate(c, v); };
    const Change money = [](CRole& r, char c, int v) { r.ChangeMoney(c, v); };
    const Change moral = [](CRole& r, char c, int v) { r.ChangeMoral(v, c); };
    const struct {
        const char* what;
        Change change;
        int CRole::*field;
        char sign;
        int value, before, after;
    } rows[] = {
        {"MP up to the limit", mp, &CRole::m_nMP, '+', 30, 40, 50},
        {"MP up", mp, &CRole::m_nMP, '+', 5, 20, 25},
        {"MP above a lowered limit is capped by a gain", mp, &CRole::m_nMP, '+', 5, 60, 50},
        {"MP down to 0", mp, &CRole::m_nMP, '-', 30, 20, 0},
        {"HP limit up", hpLimit, &CRole::m_nHPLimit, '+', 20, 100, 120},
        {"HP limit down to 100", hpLimit, &CRole::m_nHPLimit, '-', 30, 120, 100},
        {"HP limit down", hpLimit, &CRole::m_nHPLimit, '-', 10, 150, 140},
        {"MP limit down, at least 50", mpLimit, &CRole::m_nMPLimit, '-', 10, 50, 50},
        {"MP limit down", mpLimit, &CRole::m_nMPLimit, '-', 30, 120, 90},
        {"MP limit up", mpLimit, &CRole::m_nMPLimit, '+', 30, 50, 80},
        {"exp up", exp, &CRole::m_nExp, '+', 30, 20, 50},
        {"exp down to 0", exp, &CRole::m_nExp, '-', 30, 20, 0},
        {"attack down to 0", attack, &CRole::m_nAttack, '-', 50, 10, 0},
        {"attack up", attack, &CRole::m_nAttack, '+', 5, 10, 15},
        {"defence down to 0", defence, &CRole::m_nDefence, '-', 5, 3, 0},
        {"defence up", defence, &CRole::m_nDefence, '+', 5, 3, 8},
        {"hit rate down to 10", hitRate, &CRole::m_nHitRate, '-', 50, 30, 10},
        {"hit rate up to 100", hitRate, &CRole::m_nHitRate, '+', 200, 30, 100},
        {"money up, saturating", money, &CRole::m_nMoney, '+', 10000, INT_MAX - 5, INT_MAX},
        {"money down to 0", money, &CRole::m_nMoney, '-', 100, 50, 0},
        {"moral below 0", moral, &CRole::m_nMoral, '-', 100, 50, -50},
        {"moral up", moral, &CRole::m_nMoral, '+', 5, -50, -45},
        {"moral down, saturating", moral, &CRole::m_nMoral, '-', INT_MAX, -10, INT_MIN},
        {"exp saturating", exp, &CRole::m_nExp, '-', INT_MIN, 5, INT_MAX},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        CRole role("hero.pmg", "r", 0, 0, 10, 100, 1);
        role.m_nNextExp = INT_MAX;  // no level-up in the way
        role.*r.field = r.before;
        r.change(role, r.sign, r.value);
        EXPECT_EQ(role.*r.field, r.after);
        // Any other sign changes nothing.
        for (char sign : {'*', '\0', 'x'}) {
            role.*r.field = r.before;
            r.change(role, sign, r.value);
            EXPECT_EQ(role.*r.field, r.before) << sign;
        }
    }
    // Changing a limit leaves HP and MP as they are.
    h->ChangeHPLimit('-', 50);
    h->ChangeMPLimit('+', 50);
    EXPECT_EQ(h->m_nHP, 100);
    EXPECT_EQ(h->m_nMP, 50);
}

TEST_F(RoleAttributes, EquipmentBonusesGoOnWithCapsAndComeOffWithFloors) {
    EXPECT_EQ(h->AddEquipBonus(0), 0);
    for (int id : {int{kPotion}, int{kFlameBook}, int{kPouch}, 99}) {
        EXPECT_EQ(h->AddEquipBonus(id), 0) << id;
        EXPECT_EQ(h->m_nAttack, 10);
    }
    EXPECT_EQ(h->AddEquipBonus(kLeather), 1);
    EXPECT_EQ(h->m_nDefence, 6);
    EXPECT_EQ(h->m_nHPLimit, 120);
    EXPECT_EQ(h->m_nHP, 100);  // the limit rises, HP does not

    // Every bonus: HP and MP capped at the limits before the item's own, the exp level-up in
    // between, the hit rate at most 100.
    h->m_nHP = 115;
    h->m_nMP = 45;
    EXPECT_EQ(h->AddEquipBonus(kCharm), 1);
    EXPECT_EQ(h->m_nLevel, 2);
    EXPECT_EQ(h->m_nHPLimit, 145);  // 120, the level's 20, the charm's 5
    EXPECT_EQ(h->m_nHP, 140);       // refilled by the level-up before the charm's limit
    EXPECT_EQ(h->m_nMPLimit, 73);
    EXPECT_EQ(h->m_nMP, 68);
    EXPECT_EQ(h->m_nExp, 0);
    EXPECT_EQ(h->m_nAttack, 16);
    EXPECT_EQ(h->m_nDefence, 6 + 2 + 1);
    EXPECT_EQ(h->m_nMoral, 51);
    EXPECT_EQ(h->m_nHitRate, 100);
    EXPECT_EQ(s.tip(), "Level Up!");

    // Off again: the slot is the caller's; each number falls by the bonus, to its floor.
    ASSERT_EQ(equipment().SetItem(kCharm, 2), 0);
    EXPECT_EQ(h->RemoveEquipBonus(2), kCharm);
    EXPECT_EQ(equipment().GetItem(2), kCharm);
    EXPECT_EQ(h->m_nHP, 130);
    EXPECT_EQ(h->m_nMP, 58);
    EXPECT_EQ(h->m_nExp, 0);
    EXPECT_EQ(h->m_nAttack, 15);
    EXPECT_EQ(h->m_nDefence, 8);
    EXPECT_EQ(h->m_nMoral, 50);
    EXPECT_EQ(h->m_nHitRate, 1);
    EXPECT_EQ(h->m_nHPLimit, 140);
    EXPECT_EQ(h->m_nMPLimit, 68);
    for (int slot : {0, 1, 3, -1, 4}) EXPECT_EQ(h->RemoveEquipBonus(slot), 0) << slot;

    // A piece without bonuses still applies every floor: a negative moral comes back to 0.
    ASSERT_EQ(equipment().SetItem(kBand, 3), 0);
    h->m_nHP = 0;
    h->m_nMP = -2;
    h->m_nExp = -5;
    h->m_nAttack = 0;
    h->m_nDefence = -3;
    h->m_nMoral = -20;
    h->m_nHitRate = 0;
    h->m_nHPLimit = 80;
    h->m_nMPLimit = 20;
    EXPECT_EQ(h->RemoveEquipBonus(3), kBand);
    EXPECT_EQ(h->m_nHP, 1);
    EXPECT_EQ(h->m_nMP, 1);
    EXPECT_EQ(h->m_nExp, 0);
    EXPECT_EQ(h->m_nAttack, 1);
    EXPECT_EQ(h->m_nDefence, 0);
    EXPECT_EQ(h->m_nMoral, 0);
    EXPECT_EQ(h->m_nHitRate, 1);
    EXPECT_EQ(h->m_nHPLimit, 100);
    EXPECT_EQ(h->m_nMPLimit, 50);
    // A lowered limit cuts HP and MP to it.
    ASSERT_EQ(equipment().SetItem(kMail, 1), 0);
    h->m_nHPLimit = 150;
    h->m_nHP = 140;
    h->m_nMPLimit = 60;
    h->m_nMP = 60;
    EXPECT_EQ(h->RemoveEquipBonus(1), kMail);
    EXPECT_EQ(h->m_nHPLimit, 100);
    EXPECT_EQ(h->m_nHP, 100);
    EXPECT_EQ(h->m_nMP, 60);
}

TEST_F(RoleAttributes, UsingAPotionTakesOneOffTheStackAndCountsTheLoss) {
    s.missions->AddMission("potions", "Bring potions", MK_GET_ITEMS, "Red Potion", 5, 0, 0);
    s.missions->AddMission("swords", "Bring a sword", MK_GET_ITEMS, "Short Sword", 1, 0, 0);
    for (int k = 0; k < 3; ++k) ASSERT_TRUE(bag().Add(kPotion));
    ASSERT_EQ(bag().GetCount(0), 3);
    h->m_nHP = 30;
    EXPECT_EQ(h->UseItem(0), IT_CONSUMABLE);
    EXPECT_EQ(h->m_nHP, 90);
    EXPECT_EQ(bag().GetItem(0), kPotion);
    EXPECT_EQ(bag().GetCount(0), 2);
    EXPECT_EQ(s.missions->GetProgress("potions"), -1);
    EXPECT_EQ(s.sounds(), std::vector<std::string>{"potiondrink.wav"});
    EXPECT_EQ(h->UseItem(0), IT_CONSUMABLE);
    EXPECT_EQ(h->m_nHP, 100);  // capped
    EXPECT_EQ(h->UseItem(0), IT_CONSUMABLE);
    EXPECT_EQ(bag().GetItem(0), 0);
    EXPECT_EQ(s.missions->GetProgress("potions"), -3);
    EXPECT_EQ(s.sounds(), (std::vector<std::string>{"potiondrink.wav", "potiondrink.wav"}));

    // Nothing to use: an empty slot, a slot outside the bag, an id the database lacks.
    EXPECT_EQ(h->UseItem(0), -1);
    EXPECT_EQ(h->UseItem(-1), -1);
    EXPECT_EQ(h->UseItem(9), -1);
    EXPECT_EQ(s.logLines("role varlek: bag slot -1 is outside the bag"), 1);
    EXPECT_EQ(s.logLines("role varlek: bag slot 9 is outside the bag"), 1);
    bag().SetItem(99, 8);
    EXPECT_EQ(h->UseItem(8), -1);
    EXPECT_EQ(bag().GetItem(8), 99);
    EXPECT_EQ(s.logLines("role varlek: item 99 in bag slot 8 is not in the item database"), 1);
    EXPECT_TRUE(s.sounds().empty());
    EXPECT_EQ(s.missions->GetProgress("potions"), -3);
    EXPECT_EQ(s.missions->GetProgress("swords"), 0);

    // Without an item database nothing can be used.
    bag().SetItem(kPotion, 1);
    CRole::s_dataBase = nullptr;
    EXPECT_EQ(h->UseItem(1), -1);
    EXPECT_EQ(bag().GetItem(1), kPotion);
}

TEST_F(RoleAttributes, EquipmentSwapsWithThePieceItReplacesAndALevelTooLowIsRefused) {
    s.missions->AddMission("swords", "Bring a sword", MK_GET_ITEMS, "Short Sword", 1, 0, 0);
    bag().SetItem(kSword, 0);
    bag().SetItem(kBlade, 1);
    bag().SetItem(kLeather, 2);

    EXPECT_EQ(h->UseItem(0), IT_WEAPON);
    EXPECT_EQ(h->m_nAttack, 18);
    EXPECT_EQ(bag().GetItem(0), 0);
    EXPECT_EQ(equipment().GetItem(0), kSword);
    EXPECT_EQ(s.sounds(), std::vector<std::string>{"weapon.wav"});
    EXPECT_EQ(s.missions->GetProgress("swords"), 0);  // equipment is not lost

    // Above the role's level: a tip and a beep, nothing else.
    EXPECT_EQ(h->UseItem(1), -1);
    EXPECT_EQ(s.tip(), "My level need to be up to use this item.");
    EXPECT_EQ(s.beeps(), 1);
    EXPECT_EQ(bag().GetItem(1), kBlade);
    EXPECT_EQ(equipment().GetItem(0), kSword);
    EXPECT_EQ(h->m_nAttack, 18);
    EXPECT_TRUE(s.sounds().empty());

    // At the level: the blade goes on, the sword into the blade's slot with its bonus off.
    h->m_nLevel = 3;
    EXPECT_EQ(h->UseItem(1), IT_WEAPON);
    EXPECT_EQ(equipment().GetItem(0), kBlade);
    EXPECT_EQ(bag().GetItem(1), kSword);
    EXPECT_EQ(h->m_nAttack, 30);
    EXPECT_EQ(h->m_nHitRate, 35);
    EXPECT_EQ(s.beeps(), 0);

    EXPECT_EQ(h->UseItem(2), IT_ARMOUR);
    EXPECT_EQ(equipment().GetItem(1), kLeather);
    EXPECT_EQ(bag().GetItem(2), 0);
    EXPECT_EQ(h->m_nDefence, 6);
    EXPECT_EQ(s.sounds(), (std::vector<std::string>{"weapon.wav", "armor.wav"}));
}

TEST_F(RoleAttributes, OrnamentsFillSlotTwoThenThreeAndAThirdReplacesTheOneInThree) {
    bag().SetItem(kPendant, 0);
    bag().SetItem(kRing, 1);
    bag().SetItem(kBand, 2);
    EXPECT_EQ(h->UseItem(0), IT_ORNAMENT);
    EXPECT_EQ(equipment().GetItem(2), kPendant);
    EXPECT_EQ(bag().GetItem(0), 0);
    EXPECT_EQ(h->m_nMPLimit, 70);
    EXPECT_EQ(h->m_nHitRate, 34);
    // The second takes the free slot 3 and moves nothing into the bag.
    EXPECT_EQ(h->UseItem(1), IT_ORNAMENT);
    EXPECT_EQ(equipment().GetItem(2), kPendant);
    EXPECT_EQ(equipment().GetItem(3), kRing);
    EXPECT_EQ(bag().GetItem(1), 0);
    EXPECT_EQ(h->m_nMoral, 52);
    EXPECT_EQ(h->m_nHPLimit, 110);
    // The third replaces the one in slot 3, which goes into the third's bag slot.
    EXPECT_EQ(h->UseItem(2), IT_ORNAMENT);
    EXPECT_EQ(equipment().GetItem(2), kPendant);
    EXPECT_EQ(equipment().GetItem(3), kBand);
    EXPECT_EQ(bag().GetItem(2), kRing);
    EXPECT_EQ(h->m_nMoral, 50);
    EXPECT_EQ(h->m_nHPLimit, 100);
    EXPECT_EQ(h->m_nMPLimit, 70);
    EXPECT_EQ(s.sounds(), (std::vector<std::string>{"baldric.wav", "baldric.wav", "baldric.wav"}));
}

TEST_F(RoleAttributes, BooksTeachOrRaiseTheirSkillAndBagsOnlySound) {
    s.missions->AddMission("flame", "Bring the book", MK_GET_ITEMS, "Flame Strike", 1, 0, 0);
    s.missions->AddMission("lore", "Bring the lore", MK_GET_ITEMS, "Forgotten Lore", 1, 0, 0);
    auto use = [&](int id) {
        bag().SetItem(id, 4);
        return h->UseItem(4);
    };

    // An unknown skill is learned at level 1, not made current.
    EXPECT_EQ(use(kFlameBook), IT_SKILL_BOOK);
    EXPECT_EQ(h->m_vecSkills, (std::vector<SKnownSkill>{{1, 1}, {2, 1}}));
    EXPECT_EQ(h->m_pSkill->GetID(), 1);
    EXPECT_EQ(s.tip(), "I have learned Flame Strike");
    EXPECT_EQ(bag().GetItem(4), 0);
    EXPECT_EQ(s.missions->GetProgress("flame"), -1);
    EXPECT_EQ(s.sounds(), std::vector<std::string>{"book.wav"});
    // A known one rises a level.
    EXPECT_EQ(use(kFlameBook), IT_SKILL_BOOK);
    EXPECT_EQ(h->m_vecSkills, (std::vector<SKnownSkill>{{1, 1}, {2, 2}}));
    EXPECT_EQ(s.tip(), "Flame Strike level up");
    EXPECT_EQ(h->m_pSkill->GetLevel(), 1);
    // The current skill is set again at its new level.
    EXPECT_EQ(use(kStrikeBook), IT_SKILL_BOOK);
    EXPECT_EQ(h->m_vecSkills[0], (SKnownSkill{1, 2}));
    EXPECT_EQ(h->m_pSkill->GetID(), 1);
    EXPECT_EQ(h->m_pSkill->GetLevel(), 2);
    EXPECT_EQ(s.tip(), "Strike level up");
    // At the skill's maximum level (Bite's is 2) the book just goes.
    EXPECT_EQ(use(kBiteBook), IT_SKILL_BOOK);
    EXPECT_EQ(use(kBiteBook), IT_SKILL_BOOK);
    EXPECT_EQ(h->m_vecSkills.back(), (SKnownSkill{ActionScreen::kBite, 2}));
    s.tip();
    EXPECT_EQ(use(kBiteBook), IT_SKILL_BOOK);
    EXPECT_EQ(h->m_vecSkills.back(), (SKnownSkill{ActionScreen::kBite, 2}));
    EXPECT_EQ(s.tip(), "");
    EXPECT_EQ(bag().GetItem(4), 0);
    // A book that names no skill stays, sounds, and is not lost.
    s.sounds();
    EXPECT_EQ(use(kLoreBook), IT_SKILL_BOOK);
    EXPECT_EQ(bag().GetItem(4), kLoreBook);
    EXPECT_EQ(s.tip(), "");
    EXPECT_EQ(s.missions->GetProgress("lore"), 0);
    EXPECT_EQ(s.sounds(), std::vector<std::string>{"book.wav"});
    EXPECT_EQ(h->m_vecSkills.size(), 3u);

    // A bag item does nothing more here than sound; it stays in the bag.
    bag().SetItem(0, 4);
    ASSERT_TRUE(bag().Add(kPouch));
    const int slot = 0;
    ASSERT_EQ(bag().GetItem(slot), kPouch);
    EXPECT_EQ(h->UseItem(slot), IT_BAG_9);
    EXPECT_EQ(bag().GetItem(slot), kPouch);
    EXPECT_NE(bag().GetBag(slot), nullptr);
    EXPECT_EQ(s.sounds(), std::vector<std::string>{"bag.wav"});
}

TEST_F(RoleAttributes, SkillsAreLearnedForgottenAndChosenByTheirKey) {
    EXPECT_EQ(h->LearnSkill("Nothing"), 0);
    EXPECT_EQ(h->LearnSkill(nullptr), 0);
    EXPECT_EQ(h->LearnSkill("Strike"), 0);  // known already
    EXPECT_EQ(h->LearnSkill("Flame Strike"), 1);
    EXPECT_EQ(h->LearnSkill("Mending Light"), 1);
    EXPECT_EQ(h->LearnSkill("Flame Strike"), 0);
    EXPECT_EQ(h->m_vecSkills, (std::vector<SKnownSkill>{{1, 1}, {2, 1}, {3, 1}}));
    EXPECT_EQ(h->m_pSkill->GetID(), 1);

    // Choosing by key.
    h->m_vecSkills[1].m_nLevel = 3;
    int id = 77;
    EXPECT_EQ(h->SelectSkillByKey('X', id), 0);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(h->SelectSkillByKey('Q', id), 1);
    EXPECT_EQ(id, 2);
    EXPECT_EQ(h->m_pSkill->GetID(), 2);
    EXPECT_EQ(h->m_pSkill->GetLevel(), 3);
    // Refused while the effect runs: the id is left as it was.
    h->m_pSkill->StartEffect(500, 500);
    ASSERT_EQ(h->m_pSkill->IsEffectActive(), 1);
    id = 5;
    EXPECT_EQ(h->SelectSkillByKey('W', id), 0);
    EXPECT_EQ(id, 5);
    EXPECT_EQ(h->m_pSkill->GetID(), 2);
    while (h->m_pSkill->IsEffectActive()) h->m_pSkill->UpdateEffect();

    // Forgetting.
    EXPECT_EQ(h->RemoveSkill("Nothing"), 0);
    EXPECT_EQ(h->RemoveSkill(nullptr), 0);
    EXPECT_EQ(h->RemoveSkill("Mending Light"), 1);  // not the current one
    EXPECT_EQ(h->m_vecSkills, (std::vector<SKnownSkill>{{1, 1}, {2, 3}}));
    EXPECT_EQ(h->m_pSkill->GetID(), 2);
    EXPECT_EQ(h->RemoveSkill("Mending Light"), 0);
    // The current one: the first skill left becomes current.
    EXPECT_EQ(h->RemoveSkill("Flame Strike"), 1);
    EXPECT_EQ(h->m_vecSkills, (std::vector<SKnownSkill>{{1, 1}}));
    EXPECT_EQ(h->m_pSkill->GetID(), 1);
    EXPECT_EQ(h->LearnSkill("Flame Strike"), 1);
    EXPECT_EQ(h->SelectSkillByKey('A', id), 1);
    EXPECT_EQ(h->RemoveSkill("Strike"), 1);  // current and first: the next one takes over
    EXPECT_EQ(h->m_vecSkills, (std::vector<SKnownSkill>{{2, 1}}));
    EXPECT_EQ(h->m_pSkill->GetID(), 2);
    EXPECT_EQ(h->m_pSkill->GetLevel(), 1);
    // The last one: the list is empty and the current skill stays.
    EXPECT_EQ(h->RemoveSkill("Flame Strike"), 1);
    EXPECT_TRUE(h->m_vecSkills.empty());
    EXPECT_EQ(h->m_pSkill->GetID(), 2);
    EXPECT_EQ(h->SelectSkillByKey('Q', id), 0);
    EXPECT_EQ(id, 0);

    EXPECT_EQ(h->SetCurrentSkill(3, 99), 1);
    EXPECT_EQ(h->m_pSkill->GetLevel(), 5);
    EXPECT_EQ(h->SetCurrentSkill(6, 1), 0);  // beyond the database
    EXPECT_EQ(h->m_pSkill->GetID(), 3);
    // Without a skill object.
    h->LearnSkill("Strike");
    h->m_pSkill.reset();
    EXPECT_EQ(h->SetCurrentSkill(1, 1), 0);
    EXPECT_EQ(h->RemoveSkill("Strike"), 0);
    EXPECT_EQ(h->SelectSkillByKey('A', id), 0);
    EXPECT_EQ(h->m_vecSkills.size(), 1u);
}

}  // namespace
