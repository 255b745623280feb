// The NPC roster: the NPC list and the draw list, the map's NPCs built from its placements,
// NPCs added by name, found, deleted and turned against the player.
#include <algorithm>
#include <cstring>
#include <string>

#include "Game.h"
#include "Log.h"
#include "Map.h"
#include "NpcFile.h"
#include "RoleNPC.h"
#include "SaveFile.h"
#include "plat/system.h"

namespace {

constexpr const char* kNpcFile = "data\\npc.npc";

// The NPC file of the current map: open since the map's entry, or opened now where nothing
// has entered a map yet.
bool OpenRecords(CNpcRecords& records) { return records.IsOpen() || records.Open(kNpcFile); }

}  // namespace

CRoleNPC* CGame::GetNpc(int number) const {
    if (number < 1 || !m_pNpcList) return nullptr;
    SRoleNode* node = m_pNpcList->m_pNext;
    for (int i = 1; node && i < number; ++i) node = node->m_pNext;
    return node ? static_cast<CRoleNPC*>(node->m_pRole) : nullptr;
}

void CGame::ClearDrawList() {
    if (!m_pDrawList) return;
    for (SRoleNode* node = m_pDrawList->m_pNext; node;) {
        SRoleNode* next = node->m_pNext;
        delete node;
        node = next;
    }
    m_pDrawList->m_pNext = nullptr;
}

void CGame::ForgetRole(const CRole* role) {
    if (!role) return;
    m_roleGrid.Forget(role);
    if (m_pPlayer && m_pPlayer != role) m_pPlayer->ForgetTarget(role);
    if (m_pNpcList)
        for (SRoleNode* node = m_pNpcList->m_pNext; node; node = node->m_pNext)
            if (node->m_pRole && node->m_pRole != role) node->m_pRole->ForgetTarget(role);
    if (m_pDrawList)
        for (SRoleNode* prev = m_pDrawList; prev->m_pNext;) {
            SRoleNode* node = prev->m_pNext;
            if (node->m_pRole != role) {
                prev = node;
            } else if (m_bInWorldStep) {
                // The step may be walking the draw list: the node stays, without its role.
                node->m_pRole = nullptr;
                prev = node;
            } else {
                prev->m_pNext = node->m_pNext;
                delete node;
            }
        }
}

void CGame::DeleteRole(CRole* role) {
    if (!role) return;
    ForgetRole(role);
    if (m_bInWorldStep)
        m_vecRetiredRoles.emplace_back(role);
    else
        delete role;
}

void CGame::FreeRetiredRoles() {
    m_vecRetiredRoles.clear();
    for (SRoleNode* node : m_vecRetiredNodes)
        while (node) {
            SRoleNode* next = node->m_pNext;
            delete node;
            node = next;
        }
    m_vecRetiredNodes.clear();
}

void CGame::DelAllNPCInMap() {
    if (!m_pNpcList) return;
    m_nHoverNpc = -1;
    m_pNpcTail = nullptr;
    if (m_bInWorldStep) {
        // The step may be walking the NPC list: its nodes are cut off whole, their roles
        // taken, and freed with them when the step ends.
        for (SRoleNode* node = m_pNpcList->m_pNext; node; node = node->m_pNext) {
            CRole* role = node->m_pRole;
            node->m_pRole = nullptr;
            DeleteRole(role);
        }
        if (m_pNpcList->m_pNext) m_vecRetiredNodes.push_back(m_pNpcList->m_pNext);
        m_pNpcList->m_pNext = nullptr;
        return;
    }
    for (SRoleNode* node = m_pNpcList->m_pNext; node;) {
        SRoleNode* next = node->m_pNext;
        CRole* role = node->m_pRole;
        node->m_pRole = nullptr;
        DeleteRole(role);
        delete node;
        node = next;
        m_pNpcList->m_pNext = next;
    }
}

int CGame::DelNPC(const char* name) {
    if (!name || !m_pNpcList) return 1;
    for (SRoleNode* node = m_pNpcList->m_pNext; node; node = node->m_pNext) {
        if (!node->m_pRole || std::strcmp(node->m_pRole->m_szName, name) != 0) continue;
        if (node->m_nIndex == m_nHoverNpc) m_nHoverNpc = -1;
        CRole* role = node->m_pRole;
        node->m_pRole = nullptr;
        DeleteRole(role);
    }
    return 1;
}

void CGame::ClearMapObjects() {
    m_pPlacements.clear();
    ClearDrawList();
    delete m_pDrawList;
    m_pDrawList = nullptr;
    DelAllNPCInMap();
    delete m_pNpcList;
    m_pNpcList = nullptr;
}

CRole* CGame::FindNPC(const char* name) {
    if (!name || !m_pNpcList) return nullptr;
    for (SRoleNode* node = m_pNpcList->m_pNext; node; node = node->m_pNext)
        if (node->m_pRole && std::strcmp(node->m_pRole->m_szName, name) == 0 && !IsDying(*node->m_pRole))
            return node->m_pRole;
    return nullptr;
}

int CGame::SetNPCAttack(const char* name) {
    if (!name || !m_pNpcList) return 1;
    for (SRoleNode* node = m_pNpcList->m_pNext; node; node = node->m_pNext) {
        if (!node->m_pRole || std::strcmp(node->m_pRole->m_szName, name) != 0) continue;
        static_cast<CRoleNPC*>(node->m_pRole)->SetFightStyle(1, m_pPlayer);
        plat::trace("set fight style");
    }
    return 1;
}

int CGame::CmpMapName(const char* text) {
    return text && std::strcmp(m_mapHeader.m_szName, text) == 0 ? 1 : 0;
}

void CGame::ApplyHostility(CRoleNPC* npc) {
    // Looked up without adding an entry: a faction nobody has fought is no feud.
    if (npc->m_szFaction[0]) {
        auto it = m_mapFactionEnmity.find(npc->m_szFaction);
        if (it != m_mapFactionEnmity.end() && it->second >= kFeudEnmity) npc->SetFightStyle(1, m_pPlayer);
    }
    if (npc->m_nType == 2 && m_pPlayer && m_pPlayer->m_nMoral < 0) npc->SetFightStyle(1, m_pPlayer);
}

SRoleNode* CGame::NpcTail(int& nodes) {
    // Within a world step the list only grows until DelAllNPCInMap cuts it, so the walk goes on
    // from where it ended (the step's death scripts may add NPCs by the thousand); outside one
    // it starts from the head.
    if (!m_bInWorldStep || !m_pNpcTail) {
        m_pNpcTail = m_pNpcList;
        m_nNpcTailNodes = 0;
    }
    for (; m_pNpcTail->m_pNext; m_pNpcTail = m_pNpcTail->m_pNext) ++m_nNpcTailNodes;
    nodes = m_nNpcTailNodes;
    return m_pNpcTail;
}

SRoleNode* CGame::AppendNpc(SRoleNode* last, CRoleNPC* npc, int number) {
    last->m_pNext = new SRoleNode{npc, nullptr, number};
    return last->m_pNext;
}

CRoleNPC* CGame::MakeNpc(const SNpcRecord& record, int cellX, int cellY, int number) {
    const plat::Point box = NpcCellPos(cellX, cellY);
    CRoleNPC* npc = new CRoleNPC(record, box.x, box.y + 32, number, m_pPlayer);
    ApplyHostility(npc);
    return npc;
}

plat::Point CGame::NpcCellPos(int cellX, int cellY) const {
    const int n = m_mapHeader.m_nSize;
    if (n > 0 && (cellX < 0 || cellY < 0 || cellX >= n || cellY >= n)) {
        const int x = std::clamp(cellX, 0, n - 1), y = std::clamp(cellY, 0, n - 1);
        m_pLog->Write("map %s has no cell (%d, %d) for an NPC; it stands on (%d, %d)", m_mapHeader.m_szFileName, cellX,
                      cellY, x, y);
        cellX = x;
        cellY = y;
    }
    return m_pMap->GetCellPos(cellX, cellY);
}

bool CGame::InitNpcs() {
    // The map's entry reads the NPC file anew; until the next one its records are read once.
    if (!m_pNpcRecords->Open(kNpcFile)) return false;
    m_bNpcListFullLogged = false;
    ClearDrawList();
    DelAllNPCInMap();
    int number = 0;
    SRoleNode* last = m_pNpcList;
    for (const SNpcPlacement& p : m_pPlacements) {
        ++number;
        const SNpcRecord* record = m_pNpcRecords->Get(p.m_nRecord);
        if (!record) {
            m_pLog->Write("npc placement %d of map %s names record %d; %s holds %d whole records", number,
                          m_mapHeader.m_szFileName, p.m_nRecord, kNpcFile, m_pNpcRecords->Count());
            return false;
        }
        last = AppendNpc(last, MakeNpc(*record, p.m_nX, p.m_nY, number), number);
    }
    return true;
}

bool CGame::AddNPC(const char* name, int cellX, int cellY) {
    int nodes = 0;
    SRoleNode* last = NpcTail(nodes);
    const int number = nodes + 1;
    if (number > kMaxNpcs) {
        if (!m_bNpcListFullLogged)
            m_pLog->Write("npc %s not added: map %s holds %d NPCs, the most a map holds; no more are added until the "
                          "next map",
                          name ? name : "", m_mapHeader.m_szFileName, kMaxNpcs);
        m_bNpcListFullLogged = true;
        return false;
    }
    if (!OpenRecords(*m_pNpcRecords)) return false;
    const SNpcRecord* record = m_pNpcRecords->Find(name);
    if (!record) return false;
    AppendNpc(last, MakeNpc(*record, cellX, cellY, number), number);
    m_nRoamFrames = -1;
    return true;
}

int CGame::AddSavedNPCs(const std::vector<SSaveNpc>& npcs) {
    if (npcs.empty() || !m_pNpcList || !OpenRecords(*m_pNpcRecords)) return 0;
    // The list's end and length found once, each record read once however many NPCs share it:
    // the work per saved NPC does not grow with their number.
    int nodes = 0;
    SRoleNode* last = NpcTail(nodes);
    int number = nodes + 1;
    int added = 0;
    for (const SSaveNpc& saved : npcs) {
        if (number > kMaxNpcs) break;
        const SNpcRecord* record = m_pNpcRecords->Find(saved.m_strName.c_str());
        if (!record) continue;
        const plat::Point cell = m_pMap->PointToCell(saved.m_nX, saved.m_nY);
        last = AppendNpc(last, MakeNpc(*record, cell.x + 1, cell.y + 1, number), number);
        ++number;
        ++added;
    }
    if (added > 0) m_nRoamFrames = -1;
    return added;
}
