// The player panel's clicks: on its buttons, its equipment cells and quick slots (putting on,
// buying, swapping and stacking the held item) and its skill icons, and the right click that
// uses a quick slot's item.
#include "PlayerPanel.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "DataBase.h"
#include "Graph.h"
#include "ItemInfo.h"
#include "ItemPack.h"
#include "ItemText.h"
#include "Role.h"
#include "SkillInfo.h"
#include "Tip.h"
#include "plat/system.h"

namespace {

// The sound of an equipment piece going on or off.
const char* EquipSound(int type) {
    switch (type) {
    case IT_WEAPON:
        return "weapon.wav";
    case IT_ARMOUR:
        return "armor.wav";
    case IT_ORNAMENT:
        return "baldric.wav";
    default:
        return nullptr;
    }
}

}  // namespace

void CPlayerPanel::Refuse(const char* tip) {
    if (tip && s_pGraph && s_pGraph->m_pTip) s_pGraph->m_pTip->AddText(tip);
    plat::messageBeep();
}

int CPlayerPanel::OnClick(int& fromShop, int& held, int& money) {
    const plat::Point p = GetCursorInView();
    const int b = ButtonAt(p);
    if (b < 0) {
        // A button needs no pixel test: a skill icon may stand outside the panel rectangle.
        if (!InRect(p) || IsTransparentAt(p)) return -2;
        return -1;
    }
    if (b == kSkillButton) {
        if (m_bSkillPage) {
            CloseSkillPage();
        } else {
            m_bSkillPage = 1;
            // The icons are buttons 19 on, one per known skill in list order, standing in the
            // rows that SkillIconPlaces gives.
            RemoveSkillIcons();
            if (m_pPlayer) {
                const std::vector<SKnownSkill>& known = m_pPlayer->m_vecSkills;
                const std::vector<plat::Point> places = SkillIconPlaces(known.size());
                for (std::size_t k = 0; k < known.size(); ++k) AppendSkillIcon(known[k].m_nSkill, places[k]);
            }
        }
        return 0;
    }
    if (b <= kLastPageButton) return b;
    if (b < kFirstQuickSlot) return ClickEquipment(b, fromShop, held);
    if (b < kFirstSkillIcon) return ClickQuickSlot(b, fromShop, held, money);
    return ChooseSkill(b);
}

int CPlayerPanel::ClickEquipment(int index, int& fromShop, int& held) {
    CWeaponItemPack* equipment = m_pPlayer ? m_pPlayer->m_pEquipment.get() : nullptr;
    if (!equipment) return -1;
    const int slot = index - kFirstEquipment;
    if (fromShop && held != 0) {
        // A shop's good is bought into the bag, never worn.
        plat::messageBeep();
        return -1;
    }
    SItemInfo record;
    const SItemInfo* item = Item(held, record);
    if (held != 0) {
        // An id outside the item database is no equipment.
        const int type = item ? item->m_nType : -1;
        const bool fits = (type == IT_WEAPON && slot == 0) || (type == IT_ARMOUR && slot == 1) ||
                          (type == IT_ORNAMENT && (slot == 2 || slot == 3));
        if (!fits) {
            Refuse("you put the wrong place of your equipment.");
            return -1;
        }
        if (m_pPlayer->m_nLevel < item->m_nLevel) {
            Refuse("my level is too low to equip this item.");
            return -1;
        }
    }
    const int previous = std::max(equipment->GetItem(slot), 0);
    m_pPlayer->RemoveEquipBonus(slot);
    m_pPlayer->AddEquipBonus(held);
    equipment->SetItem(held, slot);
    const int placed = held;
    held = m_nPickedItem = previous;
    m_vecButtons[static_cast<std::size_t>(index)].SetText(ItemPicture(placed));
    fromShop = 0;
    SItemInfo soundRecord;
    const SItemInfo* sounding = Item(previous != 0 ? previous : placed, soundRecord);
    if (const char* sound = sounding ? EquipSound(sounding->m_nType) : nullptr) PlaySound(sound);
    return index;
}

int CPlayerPanel::ClickQuickSlot(int index, int& fromShop, int& held, int& money) {
    CUserItemPack* bag = m_pPlayer ? m_pPlayer->GetItemPack() : nullptr;
    if (!bag) return -1;
    const int slot = index - kFirstQuickSlot;
    CButton& cell = m_vecButtons[static_cast<std::size_t>(index)];
    SItemInfo record;

    if (fromShop && held != 0) {
        // Buying a good into the slot. fromShop keeps its value in every case.
        const SItemInfo* good = Item(held, record);
        const int price = good ? PriceOf(*good) : 0;
        if (price == 0 || money < price) {
            Refuse("my money isn't enough");
            return -1;
        }
        const int there = bag->GetItem(slot);
        if (there == 0) {
            PlaySound("buy.wav");
            bag->SetItem(held, slot);
            // A bought bag comes with empty contents of its size, so that it opens like any other.
            if (IsBagType(good->m_nType)) {
                const int side = good->m_nType - 2;
                bag->SetBag(slot, new CItemPack(side * side));
            }
            cell.SetText(ItemPicture(held));
            money -= price;
            held = 0;
            m_nPickedItem = 0;
            return index;
        }
        if (there == held) {
            int returned = held;
            if (bag->StackIntoSlot(held, slot, returned)) {
                held = returned;
                money -= price;
                m_nPickedItem = 0;
                PlaySound("buy.wav");
                return index;
            }
        }
        plat::messageBeep();
        return -1;
    }

    const int placed = held;
    int taken = 0;
    if (!bag->StackIntoSlot(placed, slot, taken)) return -1;
    held = m_nPickedItem = taken;
    // A bag item's contents travel with it: out of the slot into the held bag when it is
    // taken, from the held bag into the slot when it is put down; swapped, each keeps its own.
    const SItemInfo* placedItem = Item(placed, record);
    const bool placedBag = placedItem && IsBagType(placedItem->m_nType);
    SItemInfo takenRecord;
    const SItemInfo* takenItem = Item(taken, takenRecord);
    if (placedBag || (takenItem && IsBagType(takenItem->m_nType))) bag->TakeBag(slot);
    cell.SetText(ItemPicture(placed));
    fromShop = 0;
    PlaySound("pick_item.wav");
    return index;
}

int CPlayerPanel::ChooseSkill(int index) {
    if (!m_pPlayer) return -1;
    const std::size_t k = static_cast<std::size_t>(index - kFirstSkillIcon);
    // An icon past the end of the known skills stands for nothing.
    if (k >= m_pPlayer->m_vecSkills.size()) return -1;
    if (std::strcmp(m_pPlayer->GetState(), "fight") == 0) return -1;
    const SKnownSkill known = m_pPlayer->m_vecSkills[k];
    if (!m_pPlayer->SetCurrentSkill(known.m_nSkill, known.m_nLevel)) return -1;
    SetSkillIcon(known.m_nSkill);
    CloseSkillPage();
    return index;
}

int CPlayerPanel::OnRightClick(int& slot, int& itemType) {
    const plat::Point p = GetCursorInView();
    if (!InRect(p) || IsTransparentAt(p)) return -2;
    const int b = ButtonAt(p);
    if (b < kFirstQuickSlot || b >= kFirstSkillIcon) return 0;
    slot = b - kFirstQuickSlot;
    CUserItemPack* bag = m_pPlayer ? m_pPlayer->GetItemPack() : nullptr;
    const int id = bag ? bag->GetItem(slot) : 0;
    itemType = m_pPlayer ? m_pPlayer->UseItem(slot) : -1;

    // A book read with the page open adds the icon of the skill it taught after the last one.
    const int icons = static_cast<int>(m_vecButtons.size()) - kFirstSkillIcon;
    SItemInfo record;
    const SItemInfo* book = Item(id, record);
    if (itemType == IT_SKILL_BOOK && m_bSkillPage && book && m_pSkillDB &&
        static_cast<int>(m_pPlayer->m_vecSkills.size()) > icons) {
        const std::string name = Field(book->m_szName, sizeof book->m_szName);
        for (int skill = 1; skill <= m_pSkillDB->GetMaxID(); ++skill) {
            const SSkillInfo info = m_pSkillDB->Get(skill);
            if (name == Field(info.m_szName, sizeof info.m_szName)) {
                AppendSkillIcon(skill, SkillIconPlaces(static_cast<std::size_t>(icons) + 1).back());
                break;
            }
        }
    }
    return 1;
}

void CPlayerPanel::ReleaseOpenedBag() {
    m_nPickedItem = 0;
    if (CUserItemPack* bag = m_pPlayer ? m_pPlayer->GetItemPack() : nullptr) bag->DeleteHeldBag();
}
