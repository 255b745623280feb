// Item packs: the plain pack, the bag with its stacks and sub-bags, equipment slots and
// shop goods, on an item database written by the database writer.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ItemPack.h"
#include "ItemTable.h"
#include "Log.h"
#include "TestSupport.h"
#include "plat/headless.h"

namespace {

enum : int { POTION = 1, SWORD, ARMOUR, RING, BOOK, POUCH, SATCHEL, CHEST, ELIXIR, TONIC };

class Packs : public ::testing::Test {
protected:
    void SetUp() override {
        host = &plat::headless::install();
        testsupport::loadItems(db, {{"Potion", 0, 10},
                                    {"Sword", 1, 100},
                                    {"Armour", 2, 80},
                                    {"Ring", 3, 60},
                                    {"Fire", 4, 30},
                                    {"Pouch", 5, 5},
                                    {"Satchel", 6, 15},
                                    {"Chest", 7, 25},
                                    {"Elixir", 0, 50},
                                    {"Tonic", 0, 20}});
        CItemPack::s_dataBase = &db;
    }
    void TearDown() override { CItemPack::s_dataBase = nullptr; }

    // A bag whose slots hold these ids (0 empty) with these counts, built by Add as a role's
    // bag is filled.
    static void fill(CUserItemPack& bag, const std::vector<std::pair<int, int>>& slots) {
        for (std::size_t i = 0; i < slots.size(); ++i) {
            auto [id, count] = slots[i];
            if (id == 0) continue;
            ASSERT_TRUE(bag.Add(id));
            for (int k = 1; k < count; ++k) ASSERT_TRUE(bag.Add(id));
            ASSERT_EQ(bag.GetItem(static_cast<int>(i)), id);
        }
    }
    static std::vector<int> ids(const CItemPack& pack) {
        std::vector<int> v;
        for (int i = 0; i < pack.GetSize(); ++i) v.push_back(pack.GetItem(i));
        return v;
    }

    plat::headless::Host* host = nullptr;
    testsupport::TempDir dir;
    TCDataBase<SItemInfo> db;
};

TEST_F(Packs, PlainPackSlots) {
    CItemPack pack(3);
    EXPECT_TRUE(pack.Add(SWORD));
    EXPECT_TRUE(pack.Add(POTION));
    EXPECT_TRUE(pack.Add(SWORD));
    EXPECT_FALSE(pack.Add(RING));
    EXPECT_EQ(pack.Count(SWORD), 2);
    EXPECT_TRUE(pack.Remove(SWORD));
    EXPECT_EQ(ids(pack), (std::vector<int>{0, POTION, SWORD}));
    EXPECT_FALSE(pack.Remove(RING));
    EXPECT_EQ(pack.SetItem(RING, 1), POTION);
    pack.RemoveAt(2);
    EXPECT_EQ(ids(pack), (std::vector<int>{0, RING, 0}));
    // Slots outside the pack are refused and leave it as it was.
    for (int slot : {-1, 3, 1000}) {
        EXPECT_EQ(pack.GetItem(slot), -1);
        EXPECT_EQ(pack.SetItem(SWORD, slot), SWORD);  // the item stays with the caller
        pack.RemoveAt(slot);
    }
    EXPECT_EQ(ids(pack), (std::vector<int>{0, RING, 0}));
    EXPECT_NE(testsupport::readFile(CLog::kFileName).find("item pack SetItem: slot 3 is outside the pack of 3 slots"),
              std::string::npos);
    EXPECT_EQ(CItemPack(-4).GetSize(), 0);
}

TEST_F(Packs, BagAddStacksConsumablesThenFillsSlotsThenSubBags) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> before;  // slot id, count
        int add;
        bool accepted;
        int slot;        // where it went in the bag itself (-1: not there)
        int count;       // that slot's count afterwards
        int inSubBag;    // the sub-bag slot that received it (-1: none)
    } cases[] = {
        {"a potion on a stack of four", {{POTION, 4}}, POTION, true, 0, 5, -1},
        {"a potion on a full stack takes a free slot", {{POTION, 5}}, POTION, true, 1, 1, -1},
        {"the first stack with room wins", {{POTION, 5}, {SWORD, 1}, {POTION, 2}}, POTION, true, 2, 3, -1},
        {"a sword never stacks", {{SWORD, 1}}, SWORD, true, 1, 1, -1},
        {"no free slot: the first sub-bag with room",
         {{POTION, 5}, {POUCH, 1}, {SWORD, 1}, {SWORD, 1}, {SWORD, 1}, {SWORD, 1}, {SWORD, 1}, {SWORD, 1}, {SWORD, 1}},
         POTION, true, -1, 0, 1},
        {"a bag item into a full bag is refused though a sub-bag has room",
         {{POUCH, 1}, {SWORD, 1}, {SWORD, 1}, {SWORD, 1}, {SWORD, 1}, {SWORD, 1}, {SWORD, 1}, {SWORD, 1}, {SWORD, 1}},
         SATCHEL, false, -1, 0, -1},
        {"nothing free anywhere",
         {{SWORD, 1}, {SWORD, 1}, {SWORD, 1}, {SWORD, 1}, {SWORD, 1}, {SWORD, 1}, {SWORD, 1}, {SWORD, 1}, {SWORD, 1}},
         RING, false, -1, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CUserItemPack bag(9);
        fill(bag, c.before);
        std::vector<int> before = ids(bag);
        EXPECT_EQ(bag.Add(c.add), c.accepted);
        if (c.slot >= 0) {
            EXPECT_EQ(bag.GetItem(c.slot), c.add);
            EXPECT_EQ(bag.GetCount(c.slot), c.count);
        } else {
            EXPECT_EQ(ids(bag), before);
        }
        for (int s = 0; s < 9; ++s) {
            CItemPack* sub = bag.GetBag(s);
            if (!sub) continue;
            EXPECT_EQ(sub->GetItem(0), c.inSubBag == s ? c.add : 0);
        }
    }
}

TEST_F(Packs, BagItemsGetSubBagsOfTheirSize) {
    CUserItemPack bag(9);
    EXPECT_TRUE(bag.Add(POUCH));
    EXPECT_TRUE(bag.Add(SATCHEL));
    EXPECT_TRUE(bag.Add(CHEST));
    EXPECT_TRUE(bag.Add(SWORD));
    EXPECT_EQ(bag.GetBag(0)->GetSize(), 9);
    EXPECT_EQ(bag.GetBag(1)->GetSize(), 16);
    EXPECT_EQ(bag.GetBag(2)->GetSize(), 25);
    EXPECT_EQ(bag.GetBag(3), nullptr);
    EXPECT_EQ(bag.GetBag(9), nullptr);
    EXPECT_EQ(host->allTraces(), "add item1\nadd item1\nadd item1\nget bag2\nget bag2\nget bag2\nget bag2\nget bag1\n");
    // Items in sub-bags never stack, and the bag's own slots come first.
    CUserItemPack full(2);
    EXPECT_TRUE(full.Add(POUCH));
    EXPECT_TRUE(full.Add(SWORD));
    EXPECT_TRUE(full.Add(POTION));
    EXPECT_TRUE(full.Add(POTION));
    EXPECT_EQ(ids(*full.GetBag(0)), (std::vector<int>{POTION, POTION, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(Packs, AddingNothingMakesNoStack) {
    CUserItemPack bag(3);
    EXPECT_TRUE(bag.Add(0));
    EXPECT_TRUE(bag.Add(0));
    EXPECT_EQ(bag.GetCount(0), 1);
    bag.SetItem(POTION, 0);
    EXPECT_EQ(bag.Count(POTION), 1);
}

TEST_F(Packs, BagRemovalTakesOneOffAStackOrEmptiesTheSlot) {
    CUserItemPack bag(9);
    fill(bag, {{POTION, 3}, {SATCHEL, 1}, {SWORD, 1}});
    bag.GetBag(1)->Add(RING);
    bag.RemoveAt(0);
    EXPECT_EQ(bag.GetItem(0), POTION);
    EXPECT_EQ(bag.GetCount(0), 2);
    bag.RemoveAt(1);  // the satchel and its 16-slot contents go
    EXPECT_EQ(bag.GetItem(1), 0);
    EXPECT_EQ(bag.GetCount(1), 1);
    EXPECT_EQ(bag.GetBag(1), nullptr);
    EXPECT_EQ(bag.Count(RING), 0);
    bag.RemoveAt(5);  // an empty slot looks up record 0 and stays empty
    EXPECT_EQ(bag.GetItem(5), 0);
    bag.RemoveAt(9);  // refused
    EXPECT_EQ(ids(bag), (std::vector<int>{POTION, 0, SWORD, 0, 0, 0, 0, 0, 0}));

    // Remove: own slots first (one off a stack), then sub-bags in slot order.
    CUserItemPack other(9);
    fill(other, {{POUCH, 1}, {POTION, 2}, {CHEST, 1}});
    other.GetBag(0)->Add(RING);
    other.GetBag(2)->Add(RING);
    other.GetBag(2)->Add(ELIXIR);
    EXPECT_TRUE(other.Remove(POTION));
    EXPECT_EQ(other.GetCount(1), 1);
    EXPECT_TRUE(other.Remove(POTION));
    EXPECT_EQ(other.GetItem(1), 0);
    EXPECT_FALSE(other.Remove(POTION));
    EXPECT_TRUE(other.Remove(RING));
    EXPECT_EQ(other.GetBag(0)->Count(RING), 0);
    EXPECT_EQ(other.GetBag(2)->Count(RING), 1);
    EXPECT_TRUE(other.Remove(ELIXIR));
    EXPECT_FALSE(other.Remove(TONIC));
}

TEST_F(Packs, CountAddsStacksAndSubBagsAndChangesNothing) {
    CUserItemPack bag(9);
    fill(bag, {{POTION, 5}, {POTION, 2}, {POUCH, 1}, {ELIXIR, 3}});
    bag.GetBag(2)->Add(POTION);
    EXPECT_EQ(bag.Count(POTION), 8);
    EXPECT_EQ(bag.Count(POTION), 8);
    EXPECT_EQ(bag.Count(ELIXIR), 3);
    EXPECT_EQ(bag.Count(POUCH), 1);
    EXPECT_EQ(bag.Count(SWORD), 0);
    EXPECT_EQ(bag.GetCount(0), 5);
}

TEST_F(Packs, StackIntoSlotIsTheQuickSlotDropRule) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> before;
        int id;
        int slot;
        bool result;
        int slotId, slotCount, returned;  // afterwards (returned: -7 untouched)
    } cases[] = {
        {"nothing over a single item takes it out", {{SWORD, 1}}, 0, 0, true, 0, 1, SWORD},
        {"nothing over a stack of four takes one", {{POTION, 4}}, 0, 0, true, POTION, 3, POTION},
        {"an item over a single other item swaps", {{SWORD, 1}}, RING, 0, true, RING, 1, SWORD},
        {"an item into an empty slot", {}, RING, 0, true, RING, 1, 0},
        {"a potion onto a stack of four makes five", {{POTION, 4}}, POTION, 0, true, POTION, 5, 0},
        {"a potion onto a full stack is refused", {{POTION, 5}}, POTION, 0, false, POTION, 5, -7},
        {"another item onto a stack is refused", {{POTION, 2}}, ELIXIR, 0, false, POTION, 2, -7},
        {"a sword onto a sword does not stack", {{SWORD, 1}}, SWORD, 0, false, SWORD, 1, -7},
        {"nothing over nothing", {}, 0, 0, false, 0, 1, -7},
        {"a slot outside the bag", {}, POTION, 9, false, -1, 0, -7},
        {"a slot below the bag", {}, POTION, -1, false, -1, 0, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CUserItemPack bag(9);
        fill(bag, c.before);
        int returned = -7;
        EXPECT_EQ(bag.StackIntoSlot(c.id, c.slot, returned), c.result);
        EXPECT_EQ(bag.GetItem(c.slot), c.slotId);
        EXPECT_EQ(bag.GetCount(c.slot), c.slotCount);
        EXPECT_EQ(returned, c.returned);
    }
    // The player panel passes the held id and receives the new one in the same variable.
    CUserItemPack bag(9);
    fill(bag, {{SWORD, 1}});
    int held = RING;
    EXPECT_TRUE(bag.StackIntoSlot(held, 0, held));
    EXPECT_EQ(held, SWORD);
    EXPECT_EQ(bag.GetItem(0), RING);
}

TEST_F(Packs, HeldBagsMoveWithTheirBagItemsAndAreNeverLost) {
    CUserItemPack bag(9);
    fill(bag, {{POUCH, 1}, {SATCHEL, 1}});
    CItemPack* pouch = bag.GetBag(0);
    CItemPack* satchel = bag.GetBag(1);
    pouch->Add(RING);
    satchel->Add(SWORD);

    // Take the pouch onto the cursor: its contents become the held bag.
    int held = 0;
    ASSERT_TRUE(bag.StackIntoSlot(held, 0, held));
    ASSERT_TRUE(bag.TakeBag(0));
    EXPECT_EQ(held, POUCH);
    EXPECT_EQ(bag.GetHeldBag(), pouch);
    EXPECT_EQ(bag.GetBag(0), nullptr);

    // Swap it with the satchel: each keeps its own contents.
    ASSERT_TRUE(bag.StackIntoSlot(held, 1, held));
    ASSERT_TRUE(bag.TakeBag(1));
    EXPECT_EQ(held, SATCHEL);
    EXPECT_EQ(bag.GetBag(1), pouch);
    EXPECT_EQ(bag.GetHeldBag(), satchel);

    // Put the satchel into the empty slot 0.
    ASSERT_TRUE(bag.StackIntoSlot(held, 0, held));
    ASSERT_TRUE(bag.SetBag(0, bag.GetHeldBag()));
    EXPECT_EQ(held, 0);
    EXPECT_EQ(bag.GetBag(0), satchel);
    EXPECT_EQ(bag.GetHeldBag(), nullptr);
    EXPECT_EQ(bag.Count(RING), 1);
    EXPECT_EQ(bag.Count(SWORD), 1);

    // A sub-bag given where one hangs already frees the old one; a pack that is another
    // slot's, or a slot outside the bag, is refused and stays with its owner.
    EXPECT_TRUE(bag.SetBag(1, new CItemPack(9)));
    EXPECT_EQ(bag.Count(RING), 0);
    EXPECT_FALSE(bag.SetBag(1, bag.GetBag(0)));
    EXPECT_EQ(bag.GetBag(0), satchel);
    auto stray = std::make_unique<CItemPack>(9);
    EXPECT_FALSE(bag.SetBag(9, stray.get()));
    EXPECT_FALSE(bag.TakeBag(-1));
    EXPECT_TRUE(bag.SetBag(1, nullptr));
    EXPECT_EQ(bag.GetBag(1), nullptr);

    // A bag item that leaves the player from the cursor takes its contents along.
    ASSERT_TRUE(bag.TakeBag(0));
    EXPECT_EQ(bag.GetHeldBag(), satchel);
    bag.DeleteHeldBag();
    EXPECT_EQ(bag.GetHeldBag(), nullptr);
    // Whatever is still held or hanging is freed with the bag (the sanitizer run checks).
    ASSERT_TRUE(bag.TakeBag(1));
    bag.Add(CHEST);
}

TEST_F(Packs, ABagDeletedThroughTheBaseFreesEverything) {
    // Under the sanitizer run a leak here fails the test.
    std::unique_ptr<CItemPack> pack = std::make_unique<CUserItemPack>(9);
    auto* bag = static_cast<CUserItemPack*>(pack.get());
    fill(*bag, {{POUCH, 1}, {CHEST, 1}, {POTION, 3}});
    bag->GetBag(1)->Add(SWORD);
    ASSERT_TRUE(bag->TakeBag(0));  // one held, one hanging
    pack.reset();
}

TEST_F(Packs, EquipmentTakesEachTypeOnlyInItsSlots) {
    struct Case {
        int id;
        int slot;
        bool accepted;
    } cases[] = {
        {SWORD, 0, true},   {SWORD, 1, false},  {SWORD, 2, false},  {ARMOUR, 1, true}, {ARMOUR, 0, false},
        {ARMOUR, 3, false}, {RING, 2, true},    {RING, 3, true},    {RING, 0, false},  {RING, 1, false},
        {POTION, 0, false}, {BOOK, 2, false},   {POUCH, 1, false},  {CHEST, 3, false}, {SWORD, 4, false},
        {SWORD, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "id " << c.id << " slot " << c.slot);
        CWeaponItemPack equipment(4);
        equipment.CItemPack::SetItem(TONIC, 3);  // something already in slot 3
        int previous = equipment.GetItem(c.slot);
        int result = equipment.SetItem(c.id, c.slot);
        if (c.accepted) {
            EXPECT_EQ(result, previous);
            EXPECT_EQ(equipment.GetItem(c.slot), c.id);
        } else {
            EXPECT_EQ(result, c.id);
            EXPECT_EQ(equipment.GetItem(c.slot), previous);
        }
    }
    CWeaponItemPack equipment(4);
    EXPECT_EQ(equipment.SetItem(SWORD, 0), 0);
    EXPECT_EQ(equipment.SetItem(SWORD, 0), SWORD);  // the same id back: cannot be told from a refusal
    EXPECT_EQ(equipment.SetItem(0, 0), SWORD);      // id 0 takes it off
    EXPECT_EQ(equipment.GetItem(0), 0);
}

TEST_F(Packs, ShopsSellEveryItemOfTheirType) {
    struct Case {
        int type;
        std::vector<int> goods;
    } cases[] = {
        {0, {POTION, ELIXIR, TONIC}}, {1, {SWORD}}, {3, {RING}}, {7, {CHEST}}, {8, {}}, {-1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CSellerItemPack shop(c.type);
        EXPECT_EQ(ids(shop), c.goods);
        if (c.goods.empty()) {
            EXPECT_FALSE(shop.Add(POTION));
        }
    }
    CItemPack::s_dataBase = nullptr;
    EXPECT_EQ(CSellerItemPack(0).GetSize(), 0);
}

TEST_F(Packs, ARecordTheDatabaseLeftOutIsNoItemForShopsOrBags) {
    // Record 2 has a type outside 0..7: it is left out and reads as the empty record, type 0.
    enum : int { REAL = 1, LEFT_OUT, TOO };
    TCDataBase<SItemInfo> odd;
    testsupport::loadItems(odd, {{"Potion", 0, 10}, {"Idol", 9, 30}, {"Tonic", 0, 20}}, "odd.itm");
    ASSERT_TRUE(odd.IsLeftOut(LEFT_OUT));
    CItemPack::s_dataBase = &odd;

    EXPECT_EQ(ids(CSellerItemPack(0)), (std::vector<int>{REAL, TOO}));
    CUserItemPack bag(9);
    ASSERT_TRUE(bag.Add(REAL));
    EXPECT_FALSE(bag.Add(LEFT_OUT));  // neither stacked as a consumable nor put in a slot
    ASSERT_TRUE(bag.Add(POUCH));
    EXPECT_FALSE(bag.Add(LEFT_OUT)) << "nor into a sub-bag";
    EXPECT_EQ(bag.Count(LEFT_OUT), 0);
    EXPECT_EQ(ids(bag), (std::vector<int>{REAL, POUCH, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(bag.GetCount(0), 1);
    CItemPack plain(2);
    EXPECT_FALSE(plain.Add(LEFT_OUT));
    EXPECT_EQ(ids(plain), (std::vector<int>{0, 0}));
    EXPECT_TRUE(plain.Add(TOO));
}

}  // namespace
