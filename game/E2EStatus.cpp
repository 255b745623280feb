// The status line for end-to-end drivers: when the environment variable VORN_E2E_STATUS names a
// file, every frame replaces that file by one line describing what a driver needs to aim and to
// wait (the state, the camera, the map, whether held buttons are followed, the cell the player
// stands on, its numbers and the NPC it chases, the bag, the NPCs with their screen points, the
// ground items). The line is written to a temporary file beside it and renamed over it, so
// that a reader sees either the old line or the new one, never half a line.
// Without the variable the game does nothing here.
//
// Fields are "key=value" joined by '|'; list entries are joined by ';' and their parts by ':'
// or ','. Names are written as the game holds them (GBK), with the separator characters
// replaced by '_'.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Game.h"
#include "ItemPack.h"
#include "Map.h"
#include "Mission.h"
#include "Role.h"
#include "RoleNPC.h"

namespace {

long s_nStatusFrame = 0;

void AppendName(std::string& out, const char* text, std::size_t max) {
    for (std::size_t i = 0; i < max && text[i]; ++i) {
        const char c = text[i];
        out += (c == '|' || c == ';' || c == ':' || c == ',' || c == '=' || c == '\n' || c == '\r') ? '_' : c;
    }
}

// The point a role stands on: 16 pixels above the lower edge of its frame (every frame of a
// role file has the role's frame size); the position itself for a role without frames.
plat::Point Feet(const CRole& role) {
    if (role.m_vecFrames.empty()) return {role.m_nX, role.m_nY};
    return {role.m_nX, role.m_nY + role.m_vecFrames.front().m_nHeight / 2 - 16};
}

void AppendInt(std::string& out, long value) { out += std::to_string(value); }

void AppendPair(std::string& out, long a, char sep, long b) {
    AppendInt(out, a);
    out += sep;
    AppendInt(out, b);
}

std::string StatusLine(const CGame& g) {
    std::string s;
    s.reserve(1024);
    s += "frame=";
    AppendInt(s, s_nStatusFrame);
    s += "|state=";
    AppendInt(s, g.m_nState);
    s += "|camera=";
    AppendPair(s, g.m_nCameraX, ',', g.m_nCameraY);
    s += "|map=";
    AppendName(s, g.m_strTargetMap.c_str(), g.m_strTargetMap.size());
    s += "|held=";
    AppendInt(s, g.m_nHeldItem);
    s += "|talknpc=";
    AppendInt(s, g.m_nTalkNpc);
    // Whether the play frame follows held buttons: after a kill, a pick-up or a closed panel it
    // waits for the next left-button release.
    s += "|poll=";
    AppendInt(s, g.m_bPollMouse);
    if (g.m_pPlayer) {
        SRoleAttr a;
        g.m_pPlayer->GetAttributes(a);
        s += "|cell=";
        if (g.m_pMap) {
            const plat::Point feet = Feet(*g.m_pPlayer);
            const plat::Point cell = g.m_pMap->PointToCell(feet.x, feet.y);
            AppendPair(s, cell.x, ',', cell.y);
        }
        s += "|pos=";
        AppendPair(s, g.m_pPlayer->m_nX - g.m_nCameraX, ',', g.m_pPlayer->m_nY - g.m_nCameraY);
        s += "|pstate=";
        AppendName(s, g.m_pPlayer->GetState(), 20);
        // The NPC a left press chose to strike (-1 for none): the hero chases it until the blow,
        // and walking with the right button does not call that off.
        s += "|target=";
        AppendInt(s, g.m_pPlayer->m_nTargetIndex);
        s += "|hp=";
        AppendPair(s, a.m_nHP, '/', a.m_nHPLimit);
        s += "|mp=";
        AppendPair(s, a.m_nMP, '/', a.m_nMPLimit);
        s += "|level=";
        AppendInt(s, a.m_nLevel);
        s += "|exp=";
        AppendPair(s, a.m_nExp, '/', a.m_nNextExp);
        s += "|money=";
        AppendInt(s, a.m_nMoney);
        s += "|skill=";
        AppendInt(s, a.m_nSkill);
        // The bag: id x count per slot, 0 for an empty slot.
        s += "|bag=";
        if (CUserItemPack* bag = g.m_pPlayer->GetItemPack()) {
            for (int slot = 0; slot < bag->GetSize(); ++slot) {
                if (slot) s += ';';
                AppendPair(s, bag->GetItem(slot), 'x', bag->GetCount(slot));
            }
        }
    }
    // Every living NPC: its number, name, state, the cell it stands on, the centre of its frame on the screen and its HP.
    s += "|npcs=";
    bool first = true;
    for (SRoleNode* node = g.m_pNpcList ? g.m_pNpcList->m_pNext : nullptr; node; node = node->m_pNext) {
        CRole* role = node->m_pRole;
        if (!role) continue;
        if (!first) s += ';';
        first = false;
        AppendInt(s, node->m_nIndex);
        s += ':';
        AppendName(s, role->m_szName, sizeof role->m_szName);
        s += ':';
        AppendName(s, role->GetState(), 20);
        s += ':';
        if (g.m_pMap) {
            const plat::Point feet = Feet(*role);
            const plat::Point cell = g.m_pMap->PointToCell(feet.x, feet.y);
            AppendPair(s, cell.x, ',', cell.y);
        }
        s += ':';
        AppendPair(s, role->m_nX - g.m_nCameraX, ',', role->m_nY - g.m_nCameraY);
        s += ':';
        AppendInt(s, role->m_nHP);
    }
    // Ground items: id and the centre of the box on the screen.
    s += "|items=";
    first = true;
    for (const CItem& item : g.m_listGroundItems) {
        if (!first) s += ';';
        first = false;
        AppendInt(s, item.m_nID);
        s += ':';
        AppendPair(s, item.m_nX + CItem::kSize / 2 - g.m_nCameraX, ',', item.m_nY + CItem::kSize / 2 - g.m_nCameraY);
    }
    // Missions: name, completion code and count.
    s += "|missions=";
    if (g.m_pMissionSystem) {
        SMissionRecord r{};
        for (int i = 0; g.m_pMissionSystem->GetMissionRecord(i, r); ++i) {
            if (i) s += ';';
            AppendName(s, r.m_szName, sizeof r.m_szName);
            s += ':';
            AppendPair(s, r.m_nDone, ':', r.m_nHave);
        }
    }
    // Stored values (the story's flags).
    s += "|vip=";
    first = true;
    for (const auto& [key, value] : g.m_mapVIPInfo) {
        if (!first) s += ';';
        first = false;
        AppendName(s, key.data(), key.size());
        s += ':';
        AppendInt(s, value);
    }
    s += '\n';
    return s;
}

}  // namespace

void CGame::WriteE2EStatus() {
    const char* path = std::getenv("VORN_E2E_STATUS");
    if (!path || !*path) return;
    ++s_nStatusFrame;
    const std::string line = StatusLine(*this);
    const std::string temp = std::string(path) + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return;
    const bool written = std::fwrite(line.data(), 1, line.size(), f) == line.size();
    if (std::fclose(f) != 0 || !written) {
        std::remove(temp.c_str());
        return;
    }
    if (std::rename(temp.c_str(), path) != 0) std::remove(temp.c_str());
}
