// The started game in the village with NPCs of the test's own: an NPC file written by the NPC
// writer from a few records (each placed where the test puts it), a script package of the
// test's own, the cursor put on a point of the screen, and the pixels the play frame drew.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "GameFixture.h"
#include "Graph.h"
#include "NpcWriter.h"
#include "PackageWriter.h"
#include "RoleNPC.h"
#include "Tip.h"
#include "plat/headless_audio.h"
#include "plat/window.h"

namespace testsupport {

// One NPC record of the fixture list; every field the writer asks for has a default.
struct NpcDef {
    std::string name;
    std::string role = "wolf.pmg";  // stand, walk, fight, die
    int type = 0;
    int roaming = 0;
    int hp = 60;
    int fightstyle = 0;
    int drop = 0;  // all four drops
    int vip = 0;
    int skill = 0;
    std::string death = "";
    std::string faction = "";
    int enmity = 0;
};

inline std::string NpcListText(const std::vector<NpcDef>& defs) {
    std::string text;
    for (const NpcDef& d : defs) {
        const std::string drop = std::to_string(d.drop);
        text += "npc " + d.name + "\ntype " + std::to_string(d.type) + "\nroaming " + std::to_string(d.roaming) +
                "\nrole " + d.role + "\nportrait NULL\nclick\nhp " + std::to_string(d.hp) + "\nattack 6\nfightstyle " +
                std::to_string(d.fightstyle) + "\ndrop1 " + drop + "\ndrop2 " + drop + "\ndrop3 " + drop + "\ndrop4 " +
                drop + "\ndirection 4\ntalkmode 3\nexp 10\nskill " + std::to_string(d.skill) + "\nvip " +
                std::to_string(d.vip) + "\nfightsound\ndeath " + d.death + "\nfaction " + d.faction +
                "\ntitle\nenmity " + std::to_string(d.enmity) + "\n\n";
    }
    return text;
}

// Replaces the demo folder's script package by one holding these scripts (lines joined with
// CR LF). The demo's package is a link into the build: it goes first, so that it stays as built.
inline void WriteScripts(DemoDir& demo, const std::vector<std::pair<std::string, std::vector<std::string>>>& scripts) {
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& [name, lines] : scripts) {
        std::string text;
        for (const std::string& line : lines) text += line + "\r\n";
        entries.emplace_back(name, text);
    }
    demo.remove("script.qpk");
    writeFile(demo.file("script.qpk"), tools::packageBytes(tools::treeFromEntries(entries)));
}

struct WorldGame : StartedGame {
    std::string npcFile;
    CGame* game = nullptr;
    std::size_t heard = 0;

    // The village entered as a new game with the demo's NPCs; the NPC file is then the test's.
    bool StartInVillage() {
        npcFile = demo.own("data/npc.npc");
        if (!Start() || !Enter("main.map", -1, -1, 5, 1)) return false;
        game = StartedGame::game.get();
        game->m_nRoamFrames = 0;
        Camera();
        return true;
    }
    // The NPC list replaced by these records, one NPC each, standing where `at` puts them.
    std::vector<CRoleNPC*> Place(const std::vector<NpcDef>& defs, const std::vector<plat::Point>& at) {
        std::vector<tools::npcs::Npc> npcs;
        std::string error;
        EXPECT_TRUE(tools::npcs::parseNpcList(NpcListText(defs), npcs, error)) << error;
        writeFile(npcFile, tools::npcs::encodeNpcFile(npcs));
        game->m_pPlacements.clear();
        for (std::size_t i = 0; i < defs.size(); ++i) game->m_pPlacements.push_back(SNpcPlacement{int(i) + 1, 14, 22});
        EXPECT_TRUE(game->InitNpcs());
        std::vector<CRoleNPC*> out;
        for (std::size_t i = 0; i < defs.size(); ++i) {
            CRoleNPC* npc = game->GetNpc(int(i) + 1);
            if (i < at.size()) npc->SetPosition(at[i].x, at[i].y, npc->m_nDirection);
            out.push_back(npc);
        }
        return out;
    }
    // The script package holding these scripts.
    void Scripts(const std::vector<std::pair<std::string, std::vector<std::string>>>& scripts) {
        WriteScripts(demo, scripts);
    }
    // The camera where the play frame puts it: the view centred on the hero.
    void Camera() {
        const plat::Point o = game->m_pPlayer->GetViewOrigin();
        game->m_nCameraX = o.x;
        game->m_nCameraY = o.y;
    }
    // The cursor on a point of the window's client area.
    void Cursor(plat::Point client) {
        const plat::Rect r = plat::clientRectOnScreen(game->m_hWnd);
        host->cursor = plat::Point{r.left + client.x, r.top + client.y};
    }
    // The cursor on a layer point, through the camera.
    void CursorOnLayers(plat::Point p) { Cursor({p.x - game->m_nCameraX, p.y - game->m_nCameraY}); }
    // The draw list as role numbers.
    std::vector<int> DrawList() const {
        std::vector<int> out;
        for (SRoleNode* n = game->m_pDrawList->m_pNext; n; n = n->m_pNext) out.push_back(n->m_pRole ? n->m_nIndex : -1);
        return out;
    }
    std::uint16_t Pixel(int surface, int x, int y) const {
        return game->m_pGraph->m_pSurface[surface]->rowPointer(y)[x];
    }
    std::uint16_t Value(plat::Colour c) const { return game->m_pGraph->m_pSurface[SURFACE_BACK]->format().fromColour(c); }
    // The tip showing now (empty for none); the tip box is emptied.
    std::string Tip() {
        STip* t = game->m_pGraph->m_pTip;
        std::string text = t->m_nTimer > 0 ? t->m_szText : "";
        t->m_nTimer = 0;
        t->m_szText[0] = '\0';
        return text;
    }
    // The sounds of sound\ played since the last call, by their samples.
    std::vector<std::string> Sounds() {
        static const char* const kNames[] = {"drop_item.wav", "pick_item.wav", "death.wav",     "hit.wav",
                                             "role_fight.wav", "wolf_fight.wav", "level_up.wav", "button_over.wav"};
        const auto& audio = plat::headless::audio();
        std::vector<std::string> names;
        for (std::size_t i = heard; i < audio.plays.size(); ++i) {
            std::string name = "?";
            for (const auto& load : audio.loads) {
                if (load.voice != audio.plays[i].voice) continue;
                for (const char* n : kNames) {
                    const std::string wav = readFile(demo.file(std::string("sound/") + n));
                    const std::size_t k = std::min<std::size_t>(1000, load.bytes.size());
                    if (wav.size() > 44 + k && std::equal(load.bytes.begin(), load.bytes.begin() + long(k), wav.begin() + 44,
                                                          [](unsigned char a, char b) { return a == (unsigned char)b; }))
                        name = n;
                }
            }
            names.push_back(name);
        }
        heard = audio.plays.size();
        return names;
    }
};

}  // namespace testsupport
