/*
 * Implements the item packs: rows of item ids where 0 marks an empty slot. The plain pack fills
 * and clears slots directly; the bag adds a count per slot and an owned sub-bag per slot, plus one
 * held bag for the bag item on the cursor, which TakeBag and SetBag move in and out. Equipment
 * filters ids by type before storing them, and a shop fills itself from the database once, when it
 * is built. Every type rule goes through s_dataBase, so it must be set before packs are filled, or
 * every id reads as a consumable.
 */
#include "ItemPack.h"

#include <algorithm>

#include "Log.h"
#include "plat/system.h"

TCDataBase<SItemInfo>* CItemPack::s_dataBase = nullptr;
void (*CItemPack::s_pfnFreed)(const CItemPack*) = nullptr;
// The stack limit used by Add and StackIntoSlot; neither raises a count past it.
int CUserItemPack::s_nMaxStack = 5;

// ---- plain pack ----------------------------------------------------------------------------

CItemPack::CItemPack(int n) : m_items(static_cast<std::size_t>(std::max(n, 0)), 0) {}

CItemPack::~CItemPack() {
    // For a bag, its sub-bags and held bag are destroyed first, each calling the hook, before the
    // hook runs for the bag itself.
    if (s_pfnFreed) s_pfnFreed(this);
}

int CItemPack::ItemType(int id) {
    // Get answers an id outside the table with the empty record, whose type is 0, so such ids
    // count as consumables here.
    return s_dataBase ? s_dataBase->Get(id).m_nType : IT_CONSUMABLE;
}

bool CItemPack::IsLeftOut(int id) {
    return s_dataBase && s_dataBase->IsLeftOut(id);
}

void CItemPack::RefuseSlot(const char* operation, int slot) const {
    CLog(CLog::kFileName, false).Write("item pack %s: slot %d is outside the pack of %d slots", operation, slot,
                                        GetSize());
}

bool CItemPack::Add(int id) {
    if (IsLeftOut(id)) return false;
    for (int& item : m_items) {
        if (item == 0) {
            item = id;
            return true;
        }
    }
    return false;
}

void CItemPack::RemoveAt(int slot) {
    if (!IsSlot(slot)) return RefuseSlot("RemoveAt", slot);
    m_items[static_cast<std::size_t>(slot)] = 0;
}

int CItemPack::SetItem(int id, int slot) {
    if (!IsSlot(slot)) {
        RefuseSlot("SetItem", slot);
        return id;
    }
    int previous = m_items[static_cast<std::size_t>(slot)];
    m_items[static_cast<std::size_t>(slot)] = id;
    return previous;
}

int CItemPack::GetItem(int slot) const {
    // -1 keeps an outside slot apart from an empty one (0); callers that want an id clamp it to 0
    // or more.
    return IsSlot(slot) ? m_items[static_cast<std::size_t>(slot)] : -1;
}

bool CItemPack::Remove(int id) {
    auto it = std::find(m_items.begin(), m_items.end(), id);
    if (it == m_items.end()) return false;
    *it = 0;
    return true;
}

int CItemPack::Count(int id) const {
    return static_cast<int>(std::count(m_items.begin(), m_items.end(), id));
}

// ---- bag -----------------------------------------------------------------------------------

CUserItemPack::CUserItemPack(int n)
    : CItemPack(n), m_counts(m_items.size(), 1), m_bags(m_items.size()) {}

CUserItemPack::~CUserItemPack() = default;

bool CUserItemPack::Add(int id) {
    // It would stack as a consumable of no name, price or picture.
    if (IsLeftOut(id)) return false;
    const int type = ItemType(id);
    const std::size_t n = m_items.size();

    if (IsBagType(type)) {
        // A bag item never goes into a sub-bag.
        for (std::size_t i = 0; i < n; ++i) {
            if (m_items[i] != 0) continue;
            // Bag types 5, 6 and 7 give sides 3, 4 and 5, so the sub-bag has 9, 16 or 25 slots.
            int side = type - 2;
            m_bags[i] = std::make_unique<CItemPack>(side * side);
            m_items[i] = id;
            plat::trace("add item1\n");
            return true;
        }
        return false;
    }

    if (type == IT_CONSUMABLE) {
        // Only an occupied slot is a stack: raising the count of an empty slot would make
        // items out of nothing once something is put there.
        for (std::size_t i = 0; i < n; ++i) {
            if (m_items[i] != 0 && m_items[i] == id && m_counts[i] < s_nMaxStack) {
                ++m_counts[i];
                return true;
            }
        }
    }

    for (std::size_t i = 0; i < n; ++i) {
        if (m_items[i] == 0) {
            m_items[i] = id;
            return true;
        }
    }

    // Items in sub-bags never stack.
    for (auto& bag : m_bags) {
        // Sub-bags are plain packs, so an item there takes a slot of its own; bag items returned
        // earlier and never get here.
        if (bag && bag->Add(id)) return true;
    }
    return false;
}

void CUserItemPack::RemoveAt(int slot) {
    if (!IsSlot(slot)) return RefuseSlot("RemoveAt", slot);
    const auto i = static_cast<std::size_t>(slot);
    // A single item and an empty slot both keep a count of 1, so only a real stack is decremented.
    if (m_counts[i] >= 2) {
        --m_counts[i];
        return;
    }
    // Resetting the sub-bag frees it, which calls s_pfnFreed so panels drop the pointer.
    if (IsBagType(ItemType(m_items[i]))) m_bags[i].reset();
    m_items[i] = 0;
}

bool CUserItemPack::Remove(int id) {
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i] != 0 && m_items[i] == id) {
            RemoveAt(static_cast<int>(i));
            return true;
        }
    }
    for (auto& bag : m_bags) {
        if (bag && bag->Remove(id)) return true;
    }
    return false;
}

int CUserItemPack::Count(int id) const {
    int total = 0;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i] != 0 && m_items[i] == id) total += m_counts[i];
    }
    for (const auto& bag : m_bags) {
        if (bag) total += bag->Count(id);
    }
    return total;
}

int CUserItemPack::GetCount(int slot) const {
    return IsSlot(slot) ? m_counts[static_cast<std::size_t>(slot)] : 0;
}

CItemPack* CUserItemPack::GetBag(int slot) {
    if (!IsSlot(slot)) {
        plat::trace("get bag1\n");
        return nullptr;
    }
    plat::trace("get bag2\n");
    return m_bags[static_cast<std::size_t>(slot)].get();
}

bool CUserItemPack::SetBag(int slot, CItemPack* pack) {
    if (!IsSlot(slot)) {
        RefuseSlot("SetBag", slot);
        return false;
    }
    auto& place = m_bags[static_cast<std::size_t>(slot)];
    // Re-setting the pack already in place must not reset it, which would free the very pack being
    // kept.
    if (pack && place.get() == pack) return true;
    for (const auto& other : m_bags) {
        if (pack && other.get() == pack) {
            CLog(CLog::kFileName, false).Write("item pack SetBag: the pack is already the sub-bag of another slot");
            return false;
        }
    }
    // Moving out of m_pHeldBag keeps a single owner; reset on the held pointer would leave two
    // owners of one pack.
    if (pack && pack == m_pHeldBag.get()) {
        place = std::move(m_pHeldBag);
    } else {
        place.reset(pack);
    }
    return true;
}

bool CUserItemPack::TakeBag(int slot) {
    if (!IsSlot(slot)) {
        RefuseSlot("TakeBag", slot);
        return false;
    }
    // With bag A on the cursor and bag B in the slot, StackIntoSlot has already swapped the ids,
    // so this swap gives the slot A's contents and the cursor B's.
    std::swap(m_pHeldBag, m_bags[static_cast<std::size_t>(slot)]);
    return true;
}

void CUserItemPack::DeleteHeldBag() { m_pHeldBag.reset(); }

bool CUserItemPack::StackIntoSlot(int id, int slot, int& returned) {
    if (!IsSlot(slot)) return false;
    const auto i = static_cast<std::size_t>(slot);
    const int held = m_items[i];
    // Examples: slot 7×1 with id 9 becomes 9 and returns 7; slot 7×3 with id 0 drops to 7×2 and
    // returns 7; slot 7×3 with id 9 is refused.
    if (held != id) {
        if (m_counts[i] < 2) {
            m_items[i] = id;
            returned = held;
            return true;
        }
        if (id == 0) {
            --m_counts[i];
            returned = held;
            return true;
        }
        return false;
    }
    // id != 0 keeps an empty cursor over an empty slot from counting as a stack; slot 7×3 with id
    // 7 becomes 7×4 and returns 0.
    if (id != 0 && m_counts[i] < s_nMaxStack && ItemType(id) == IT_CONSUMABLE) {
        ++m_counts[i];
        returned = 0;
        return true;
    }
    return false;
}

// ---- equipment -----------------------------------------------------------------------------

int CWeaponItemPack::SetItem(int id, int slot) {
    if (!IsSlot(slot)) {
        RefuseSlot("SetItem", slot);
        return id;
    }
    // Emptying skips the type test, so any slot can be cleared.
    if (id == 0) return CItemPack::SetItem(0, slot);
    const int type = ItemType(id);
    const bool fits = (type == IT_WEAPON && slot == 0) || (type == IT_ARMOUR && slot == 1) ||
                      (type == IT_ORNAMENT && (slot == 2 || slot == 3));
    // A refused item comes back as its own id, so the caller still holds it.
    return fits ? CItemPack::SetItem(id, slot) : id;
}

// ---- shop ----------------------------------------------------------------------------------

CSellerItemPack::CSellerItemPack(int sellerType) : CItemPack(0) {
    if (!s_dataBase) return;
    // Ids start at 1 to skip the placeholder record 0; each Get copies a whole record.
    for (int id = 1; id <= s_dataBase->GetMaxID(); ++id) {
        if (!s_dataBase->IsLeftOut(id) && s_dataBase->Get(id).m_nType == sellerType) m_items.push_back(id);
    }
}
