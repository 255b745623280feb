// Saving and loading a game in the six slots "saves\%d.sav": the game's state collected into a
// save (SaveFile.h) and written whole, the save and load panels with the slots' captions, the
// load request, and the load itself: the whole file read and checked before anything changes,
// then the saved map entered and the player, the stores, the missions and the NPCs rebuilt.
#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Game.h"
#include "Graph.h"
#include "ItemPack.h"
#include "Log.h"
#include "Map.h"
#include "MapFormat.h"
#include "MenuPanels.h"
#include "Mission.h"
#include "PackPanel.h"
#include "PlayerPanel.h"
#include "Role.h"
#include "SaveFile.h"
#include "plat/file.h"
#include "plat/surface.h"
#include "plat/system.h"

namespace {

std::string SlotPath(int slot) { return "saves\\" + std::to_string(slot) + ".sav"; }

bool BeginsWithMagic(const std::string& path) {
    char head[4] = {};
    std::FILE* f = plat::openFile(path, "rb");
    if (!f) return false;
    const bool whole = std::fread(head, 1, sizeof head, f) == sizeof head;
    std::fclose(f);
    return whole && std::memcmp(head, SSaveData::kMagic, 4) == 0;
}

// How far outside its map's grid a saved position may lie: a hero on an edge cell has the
// centre of its frame, the point saved, up to two cells beyond the grid (the frame stands on the
// cell's box, and a map change puts the centre on the box's top-left corner).
constexpr int kPositionMarginCells = 2;

__attribute__((format(printf, 1, 2))) void Trace(const char* format, ...) {
    char line[160];
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    plat::trace(line);
}

// The role attribute each field of the player block holds, named by the field's key in
// records::kSavePlayerFields; PlayerBlock and RoleAttributes walk the two tables side by side.
struct SPlayerAttr {
    const char* key;
    int SRoleAttr::*attr;
};
constexpr std::array<SPlayerAttr, records::kSavePlayerFields.size()> kPlayerAttrs = {{
    {"defence", &SRoleAttr::m_nDefence},
    {"direction", &SRoleAttr::m_nDirection},
    {"hitrate", &SRoleAttr::m_nHitRate},
    {"level", &SRoleAttr::m_nLevel},
    {"money", &SRoleAttr::m_nMoney},
    {"moral", &SRoleAttr::m_nMoral},
    {"exp", &SRoleAttr::m_nExp},
    {"hp", &SRoleAttr::m_nHP},
    {"mp", &SRoleAttr::m_nMP},
    {"skill", &SRoleAttr::m_nSkill},
    {"skilllevel", &SRoleAttr::m_nSkillLevel},
    {"attack", &SRoleAttr::m_nAttack},
    {"nextexp", &SRoleAttr::m_nNextExp},
    {"maxhp", &SRoleAttr::m_nHPLimit},
    {"maxmp", &SRoleAttr::m_nMPLimit},
    {"x", &SRoleAttr::m_nX},
    {"y", &SRoleAttr::m_nY},
}};

constexpr bool SameKey(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}
constexpr bool PairedWithFields() {
    for (std::size_t i = 0; i < kPlayerAttrs.size(); ++i)
        if (records::kSavePlayerFields[i].kind != records::Kind::Int ||
            !SameKey(kPlayerAttrs[i].key, records::kSavePlayerFields[i].key))
            return false;
    return true;
}
static_assert(PairedWithFields(), "kPlayerAttrs follows the player block's fields one for one");

SSavePlayer PlayerBlock(const SRoleAttr& a) {
    SSavePlayer p;
    for (std::size_t i = 0; i < kPlayerAttrs.size(); ++i)
        records::intMember(p, records::kSavePlayerFields[i]) = a.*kPlayerAttrs[i].attr;
    return p;
}

SRoleAttr RoleAttributes(const SSaveData& save) {
    const SSavePlayer& p = save.m_player;
    SRoleAttr a;
    for (std::size_t i = 0; i < kPlayerAttrs.size(); ++i)
        a.*kPlayerAttrs[i].attr = records::intMember(p, records::kSavePlayerFields[i]);
    for (const SSaveSkill& s : save.m_skills) a.m_vecSkills.push_back({s.m_nId, s.m_nLevel});
    return a;
}

}  // namespace

// --- Saving ---------------------------------------------------------------------------------------

int CGame::ItemTypeOf(int id) const {
    return id > 0 && id <= m_pItemDB->GetMaxID() ? m_pItemDB->Get(id).m_nType : IT_CONSUMABLE;
}

SSaveData CGame::CollectSaveData() {
    SSaveData save;
    save.m_strTime = SSaveData::TimeStamp(plat::systemTimeUtc());
    // The header as the map file holds it, naming the file the game entered: a loaded game
    // goes back to that file, whatever name the header itself carries (a map copied under a
    // new name keeps the old one). A name that fills the field without an end stays so, and
    // the save's reader refuses it, rather than naming the shorter name a cut would leave.
    save.m_mapHeader = m_pMap->GetHeaderBytes();
    unsigned char* file = save.m_mapHeader.data() + SSaveData::kMapFileName;
    std::fill(file, file + SSaveData::kMapFileNameWidth, 0);
    std::copy_n(m_strMapFile.data(), std::min(m_strMapFile.size(), SSaveData::kMapFileNameWidth), file);

    if (m_pNpcList)
        for (SRoleNode* node = m_pNpcList->m_pNext; node; node = node->m_pNext)
            if (node->m_pRole && !IsDying(*node->m_pRole))
                save.m_npcs.push_back({node->m_pRole->m_szName, node->m_pRole->m_nX, node->m_pRole->m_nY});

    SRoleAttr attr;
    if (m_pPlayer) m_pPlayer->GetAttributes(attr);
    save.m_player = PlayerBlock(attr);
    for (const SKnownSkill& k : attr.m_vecSkills) save.m_skills.push_back({k.m_nSkill, k.m_nLevel});

    if (CUserItemPack* bag = attr.m_pItemPack) {
        for (int i = 0; i < bag->GetSize(); ++i) {
            SSaveBagSlot slot{bag->GetItem(i), bag->GetCount(i), {}};
            // Only a bag item's slot is asked for its sub-bag (the bag traces each asking).
            if (IsBagType(ItemTypeOf(slot.m_nItem)))
                if (const CItemPack* sub = bag->GetBag(i))
                    for (int k = 0; k < sub->GetSize(); ++k) slot.m_subBag.push_back(sub->GetItem(k));
            save.m_bag.push_back(std::move(slot));
        }
    }

    plat::trace("start to save weapon pack.\n");
    if (CWeaponItemPack* equipment = attr.m_pEquipment) {
        Trace("weapon count=%d\n", equipment->GetSize());
        for (int j = 0; j < equipment->GetSize(); ++j) {
            save.m_equipment.push_back(equipment->GetItem(j));
            Trace("item=%d\n", equipment->GetItem(j));
        }
    }

    save.m_girlLove = m_mapGirlLove;
    plat::trace("girl love ok...\n");
    save.m_enmity = m_mapFactionEnmity;
    plat::trace("menpai enmity ok...\n");
    save.m_vipInfo = m_mapVIPInfo;
    plat::trace("vip info ok...\n");
    save.m_factions = m_vecFactions;
    plat::trace("player's faction ok...\n");
    save.m_honours = m_vecHonour;
    plat::trace("player's rongru ok...\n");
    save.m_notes = m_vecNotes;
    plat::trace("player's note ok...\n");

    const int missions = m_pMissionSystem->GetMissionCount();
    Trace("mission count=%d\n", missions);
    for (int i = 0; i < missions; ++i) {
        SMissionRecord record{};
        if (!m_pMissionSystem->GetMissionRecord(i, record)) continue;
        Trace("the %d mission:%s\n", i, record.m_szName);
        save.m_missions.push_back(record);
    }
    plat::trace("mission ok...\n");

    save.m_nKillCount = e_killCount;
    save.m_nRain = e_brain;
    return save;
}

void CGame::SaveGame(int slot) {
    const SSaveData save = CollectSaveData();
    std::vector<std::string> notes;
    const std::string bytes = save.Encode(&notes);
    const std::string path = SlotPath(slot);
    for (const std::string& note : notes) m_pLog->Write("%s: %s", path.c_str(), note.c_str());
    // A save that its own reader refuses would take the slot and give nothing back: it is
    // not written, and not reported as saved.
    SSaveData check;
    std::string error;
    if (!SSaveData::Decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), *m_pItemDB, *m_pSkillDB,
                           check, &error) ||
        !CheckSave(check, error)) {
        m_pLog->Write("%s not saved: the game could not load it back (%s); the slot keeps what it held", path.c_str(),
                      error.c_str());
        return;
    }
    // The whole file is made in memory and replaces the old one in one step: a save that
    // cannot be written (no folder "saves", a full disk) leaves the old file as it was.
    bool synced = false;
    if (!plat::writeFileAtomic(path, bytes, &synced)) {
        m_pLog->Write("%s could not be written; the slot keeps what it held", path.c_str());
        return;
    }
    if (!synced) m_pLog->Write("%s is saved, but its folder could not be synced: a power cut may still lose it", path.c_str());
    plat::trace("save ok...\n");
    ShowTip("Game Data Saved.");
}

// --- The save and load panels ---------------------------------------------------------------------

void CGame::SetSlotCaptions(const char* title) {
    char captions[6][50] = {};
    for (int slot = 1; slot <= 6; ++slot) {
        unsigned char head[SSaveData::kHeadSize];
        std::size_t size = 0;
        const std::string path = SlotPath(slot);
        if (std::FILE* f = plat::openFile(path, "rb")) {
            size = std::fread(head, 1, sizeof head, f);
            std::fclose(f);
        }
        bool cut = false;
        const std::string caption = SSaveData::Caption(size ? head : nullptr, size, &cut);
        if (cut) m_pLog->Write("%s: the map's name is cut to fit the slot's caption \"%s\"", path.c_str(), caption.c_str());
        std::memcpy(captions[slot - 1], caption.data(), caption.size());
    }
    m_pSavePanel->SetSlotTexts(captions, title);
}

void CGame::ShowSavePanel(int mode, int returnState) {
    const char* title = "<3Save Game/>";
    if (mode == 0) {
        m_nState = GS_SAVE;
    } else {
        m_nLoadFromState = m_nState;
        m_nState = GS_LOAD;
        m_nLoadReturnState = returnState;
        title = "<3Load Game/>";
    }
    CopyBackToTemp();
    SetSlotCaptions(title);
}

// --- Loading --------------------------------------------------------------------------------------

CGame::ESaveRead CGame::ReadSave(int slot, SSaveData& out) {
    const std::string path = SlotPath(slot);
    // A file longer than any save is refused before it is read whole.
    const long long length = plat::fileSize(path);
    if (length > static_cast<long long>(SSaveData::kMaxFileSize)) {
        if (!BeginsWithMagic(path)) return ESaveRead::none;
        m_pLog->Write("%s cannot be loaded: it holds %lld bytes, more than the %zu of any save", path.c_str(), length,
                      SSaveData::kMaxFileSize);
        return ESaveRead::refused;
    }
    const auto bytes = plat::readFile(path, SSaveData::kMaxFileSize);
    // What the panel captions "No Saved Data" is no save: clicking it does nothing.
    if (!bytes || bytes->size() < 4 || std::memcmp(bytes->data(), SSaveData::kMagic, 4) != 0) return ESaveRead::none;
    std::string error;
    SSaveData save;
    if (!SSaveData::Decode(bytes->data(), bytes->size(), *m_pItemDB, *m_pSkillDB, save, &error) ||
        !CheckSave(save, error)) {
        m_pLog->Write("%s cannot be loaded: %s", path.c_str(), error.c_str());
        return ESaveRead::refused;
    }
    out = std::move(save);
    return ESaveRead::ok;
}

bool CGame::CheckSave(const SSaveData& save, std::string& why) const {
    // The map's file name becomes a path: the decoder held it to a plain name, and the file
    // must be a map the game can enter, or entering it would end the game.
    const char* map = reinterpret_cast<const char*>(save.m_mapHeader.data() + SSaveData::kMapFileName);
    const std::string mapPath = "map\\" + std::string(map);
    if (plat::fileSize(mapPath) < 0) {
        why = "it was saved on the map " + std::string(map) + ", which is not in map\\";
        return false;
    }
    SMapHeader header{};
    std::string refusal;
    if (!CMap::Check(mapPath.c_str(), refusal, &header)) {
        why = "it was saved on the map " + std::string(map) + ", which cannot be entered: " + refusal;
        return false;
    }
    // The saved NPCs stood on that map, which places as many as it has placements.
    if (save.m_npcs.size() > static_cast<std::size_t>(header.m_nPlacementCount)) {
        why = "it holds " + std::to_string(save.m_npcs.size()) + " NPCs, more than the " +
              std::to_string(header.m_nPlacementCount) + " that the map " + map + " places";
        return false;
    }
    // The player stands where the map is: a point far off its grid would leave the hero where
    // no cell is drawn and none can be walked.
    const plat::Point cell = m_pMap->PointToCell(save.m_player.m_nX, save.m_player.m_nY);
    const int n = header.m_nSize;
    if (cell.x < -kPositionMarginCells || cell.y < -kPositionMarginCells || cell.x >= n + kPositionMarginCells ||
        cell.y >= n + kPositionMarginCells) {
        why = "the player stands at (" + std::to_string(save.m_player.m_nX) + ", " +
              std::to_string(save.m_player.m_nY) + "), on cell (" + std::to_string(cell.x) + ", " +
              std::to_string(cell.y) + "), off the " + std::to_string(n) + "x" + std::to_string(n) + " grid of the map " +
              map;
        return false;
    }
    return true;
}

int CGame::RequestLoadGame(int slot) {
    SSaveData save;
    switch (ReadSave(slot, save)) {
    case ESaveRead::none:
        return 0;
    case ESaveRead::refused:
        ShowTip(kSaveUnreadable);
        return 0;
    case ESaveRead::ok:
        break;
    }
    m_nLoadSlot = slot;
    StartFade(1, GS_GAME_LOADING);
    return 1;
}

void CGame::ResetCursorAndPacks() {
    m_nHeldItem = 0;
    s_bHeldFromShop = 0;
    m_bWorldClick = 1;
    if (m_pPlayer && m_pPlayer->m_pItemPack) m_pPlayer->m_pItemPack->DeleteHeldBag();
    if (m_pPlayerPanel) m_pPlayerPanel->ReleaseOpenedBag();
    for (CPackPanel* panel : {m_pPackPanel1, m_pPackPanel2}) {
        if (!panel) continue;
        panel->SetHidden(true);
        panel->m_nHeldItem = 0;
        panel->m_pPack = nullptr;
    }
    m_bSellOpen = 0;
}

int CGame::LoadGame() {
    // The file is read and checked again: it may have changed since the request.
    SSaveData save;
    if (ReadSave(m_nLoadSlot, save) != ESaveRead::ok) return 0;

    // A load from the main menu is a new game, with a new player and panels. A load over a
    // running game keeps them: nothing of the old game may stay on the cursor or in a panel.
    m_bNewGame = m_nLoadFromState == GS_MAIN_MENU ? 1 : 0;
    ResetCursorAndPacks();
    // A script of the old game (one let go by a talk box just before the menu opened) would
    // run its remaining lines in the loaded one.
    DropScript();
    m_strTargetMap = reinterpret_cast<const char*>(save.m_mapHeader.data() + SSaveData::kMapFileName);
    m_nTargetDir = save.m_player.m_nDirection;
    // The player enters on the start cell; the saved position is restored below.
    m_nTargetX = -1;
    m_nTargetY = -1;
    if (!EnterMap()) return -1;
    ApplySaveData(std::move(save));
    return 1;
}

void CGame::ApplySaveData(SSaveData save) {
    // The NPCs that entering the map placed make room for the saved ones.
    DelAllNPCInMap();

    // The bag: each slot's item, its stack rebuilt by the bag's own stacking rule, so that
    // stacks of one item fill the earlier slots first.
    auto bag = std::make_unique<CUserItemPack>(static_cast<int>(save.m_bag.size()));
    for (std::size_t i = 0; i < save.m_bag.size(); ++i) {
        const SSaveBagSlot& slot = save.m_bag[i];
        if (slot.m_nItem == 0 || slot.m_nCount < 1) continue;
        if (IsBagType(ItemTypeOf(slot.m_nItem))) Trace("add to bag queue:%d\n", static_cast<int>(i));
        bag->SetItem(slot.m_nItem, static_cast<int>(i));
        for (int n = 1; n < slot.m_nCount; ++n) bag->Add(slot.m_nItem);
    }
    // The sub-bags, their items closed up in their order.
    for (std::size_t i = 0; i < save.m_bag.size(); ++i) {
        const std::vector<std::int32_t>& ids = save.m_bag[i].m_subBag;
        if (ids.empty()) continue;
        Trace("itemcnt:%d\n", static_cast<int>(ids.size()));
        auto sub = std::make_unique<CItemPack>(static_cast<int>(ids.size()));
        for (std::int32_t id : ids) {
            Trace("add to bag:%d\n", id);
            if (id != 0) sub->Add(id);
        }
        Trace("bag position:%d\n", static_cast<int>(i));
        if (bag->SetBag(static_cast<int>(i), sub.get())) {
            sub.release();
            plat::trace("set bag\n");
        }
    }
    // Equipment that does not fit its slot is dropped.
    auto equipment = std::make_unique<CWeaponItemPack>(SSaveData::kEquipmentSlots);
    for (std::size_t j = 0; j < save.m_equipment.size(); ++j) equipment->SetItem(save.m_equipment[j], static_cast<int>(j));

    if (m_pPlayer) {
        m_pPlayer->SetAttributes(RoleAttributes(save), bag.release(), equipment.release());
        if (m_pPlayerPanel) m_pPlayerPanel->SetSkillIcon(save.m_player.m_nSkillId);
    }

    // The stores and lines are taken over whole: a save may hold a megabyte of them.
    m_mapGirlLove = std::move(save.m_girlLove);
    m_mapFactionEnmity = std::move(save.m_enmity);
    m_mapVIPInfo = std::move(save.m_vipInfo);
    m_vecFactions = std::move(save.m_factions);
    m_vecHonour = std::move(save.m_honours);
    m_vecNotes = std::move(save.m_notes);

    m_pMissionSystem->ClearMissions();
    for (const SMissionRecord& record : save.m_missions) m_pMissionSystem->AddMissionFromRecord(record);
    e_killCount = save.m_nKillCount;
    Trace("e_killCount=%d,e_brain=%d\n", e_killCount, save.m_nRain);
    // A save made in the rain starts a new rain with fresh drops (any flag but 0 counts as
    // rain); the flag must be down first, or Rain would take it for rain already falling.
    e_brain = 0;
    if (save.m_nRain != 0) Rain();

    // Each saved NPC comes back fresh from its record, on the cell below the one it stood on.
    AddSavedNPCs(save.m_npcs);
}
