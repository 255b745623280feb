// Item packs: fixed rows of item-id slots (0 = empty) with six virtual operations. CItemPack
// is the plain pack (also the contents of a bag item), CUserItemPack a role's bag with stacks
// and sub-bags, CWeaponItemPack the four equipment slots, CSellerItemPack a shop's goods.
// Roles, the save code, the pack panels and the player panel use them; the rules that depend
// on an item's type read it from CItemPack::s_dataBase, which the game object sets.
#pragma once

#include <memory>
#include <vector>

#include "DataBase.h"
#include "ItemInfo.h"

// A bag item: one of the bag sizes, which hold item packs of their own.
inline bool IsBagType(int type) { return type >= IT_BAG_9 && type <= IT_BAG_25; }

class CItemPack {
public:
    explicit CItemPack(int n);  // n empty slots (none for n below 1)
    // Virtual, so that a bag deleted through a CItemPack pointer frees its counts and sub-bags.
    virtual ~CItemPack();
    CItemPack(const CItemPack&) = delete;
    CItemPack& operator=(const CItemPack&) = delete;

    // Puts the id into the first empty slot; false when there is none, and for the id of a
    // record the database left out.
    virtual bool Add(int id);
    // Empties the slot. A slot outside the pack is refused (nothing changes).
    virtual void RemoveAt(int slot);
    // Stores the id in the slot and returns the id that was there. A slot outside the pack is
    // refused: nothing is stored and the id given comes back, so the caller keeps its item.
    virtual int SetItem(int id, int slot);
    // The id in the slot; -1 for a slot below 0 or at or beyond the end.
    virtual int GetItem(int slot) const;
    // Empties the first slot holding the id; false when none does.
    virtual bool Remove(int id);
    // The number of slots holding the id.
    virtual int Count(int id) const;

    int GetSize() const { return static_cast<int>(m_items.size()); }
    bool IsSlot(int slot) const { return slot >= 0 && slot < GetSize(); }

    static TCDataBase<SItemInfo>* s_dataBase;
    // Called with every pack as it is freed, null for none: the pack panels set it, so that a
    // panel showing a sub-bag forgets it before the pointer it holds goes stale (a bag item sold
    // or dropped, removed by a script, a bag replaced). The pack is only compared, never read.
    static void (*s_pfnFreed)(const CItemPack* pack);

protected:
    // The item type of an id from s_dataBase (0 without a database, as for the empty record).
    static int ItemType(int id);
    // Whether the id is of a record the database left out: no item, which no pack takes.
    static bool IsLeftOut(int id);
    // A line in GameEngine.log for a refused slot.
    void RefuseSlot(const char* operation, int slot) const;

    std::vector<int> m_items;
};

class CUserItemPack : public CItemPack {
public:
    explicit CUserItemPack(int n);  // n empty slots, every count 1, no sub-bags, no held bag
    ~CUserItemPack() override;

    // Bag items take an empty slot of the bag itself and get a new sub-bag of 9, 16 or 25
    // slots; consumables stack up to s_nMaxStack on an occupied slot of the same id; anything
    // else takes the first empty slot, else the first sub-bag with room. The id of a record
    // the database left out is refused.
    bool Add(int id) override;
    // Takes one item off a stack, or empties the slot (freeing the sub-bag of a bag item).
    void RemoveAt(int slot) override;
    // The first own slot holding the id loses one item, else the first sub-bag that has it.
    bool Remove(int id) override;
    // The stacked counts of the own slots holding the id plus every sub-bag's count.
    int Count(int id) const override;

    // How many items lie stacked in the slot (0 for a slot outside the bag).
    int GetCount(int slot) const;

    // The sub-bag of the slot (null when it has none, or for a slot outside the bag); still
    // owned by this bag.
    CItemPack* GetBag(int slot);
    // Makes the pack the slot's sub-bag; this bag owns it from then on. When the pack is the
    // held bag, it leaves the held bag. A different sub-bag already at the slot is freed, as
    // when a new bag item enters a slot; null leaves the slot without one. Refused (false; the
    // caller keeps the pack) for a slot outside the bag or a pack that is another slot's.
    bool SetBag(int slot, CItemPack* pack);
    // Moves the slot's sub-bag into the held bag; the slot keeps its item id. A bag already
    // held takes the slot's place, so a held bag item swapped with the bag item of a slot keeps
    // its contents and nothing is lost. A slot outside the bag is refused (false; nothing
    // changes).
    bool TakeBag(int slot);
    // The contents of the bag item on the cursor (null for none); still owned by this bag.
    CItemPack* GetHeldBag() const { return m_pHeldBag.get(); }
    // Frees the held bag: the bag item on the cursor has left the player.
    void DeleteHeldBag();

    // The quick-slot drop rule: swaps with a single item (an id of 0 takes it out), takes one
    // item off a stack when the id is 0, adds one to a stack of the same stackable id below
    // the limit; returned receives the id that goes back to the cursor. False, with nothing
    // changed, for anything else and for a slot outside the bag.
    bool StackIntoSlot(int id, int slot, int& returned);

    static int s_nMaxStack;

private:
    std::vector<int> m_counts;
    std::vector<std::unique_ptr<CItemPack>> m_bags;
    std::unique_ptr<CItemPack> m_pHeldBag;
};

// Equipment: slot 0 weapon, slot 1 armour, slots 2 and 3 ornaments. Built as a 4-slot pack.
class CWeaponItemPack : public CItemPack {
public:
    using CItemPack::CItemPack;

    // Id 0 empties the slot and returns what was there. A weapon fits slot 0 only, armour slot
    // 1, an ornament slot 2 or 3; an accepted item returns the previous id, a refused one (any
    // other type or slot) its own id, leaving the slot as it was.
    int SetItem(int id, int slot) override;
};

// A shop's goods: every item id from 1 to the database's highest whose type is the seller
// type, in id order, one slot each (no slots when no item has that type). Records the database
// left out are no goods.
class CSellerItemPack : public CItemPack {
public:
    explicit CSellerItemPack(int sellerType);
};
