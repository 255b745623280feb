/*
 * Keeps one game reusable across fuzz inputs and turns its state into text for the comparison in
 * fuzz/FuzzKit.h. captureStart copies the player's attributes, its equipment ids and the game's
 * scalar fields into a GameStart once, after the target sets the game up. restoreStart puts those
 * back before each input; it also frees what an input may have opened, empties the stores,
 * missions, ground items and draw list, gives the player new packs, and rewinds the host's clock
 * and records. Both functions reseed the random numbers with 1, and describeGame reseeds with 1
 * after its own draw, so each run starts from the same sequence.
 */
#include "GameState.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "FuzzKit.h"
#include "Graph.h"
#include "Item.h"
#include "ItemPack.h"
#include "MenuPanels.h"
#include "Mission.h"
#include "RoleNPC.h"
#include "Talk.h"
#include "Tip.h"
#include "plat/headless.h"
#include "plat/headless_audio.h"
#include "plat/system.h"
#include "plat/window.h"

namespace fuzz {

GameStart captureStart(CGame& game, const plat::headless::Host& host) {
    GameStart start;
    game.m_pPlayer->GetAttributes(start.player);
    // The equipment ids are copied out slot by slot because the pack pointer is cleared just
    // below, and restoreStart rebuilds a pack from these ids.
    for (int k = 0; k < start.player.m_pEquipment->GetSize(); ++k)
        start.equipment.push_back(start.player.m_pEquipment->GetItem(k));
    // Clearing both pack pointers keeps the stored attributes free of pointers into the live
    // game's packs, which each restore replaces with new ones.
    start.player.m_pItemPack = nullptr;
    start.player.m_pEquipment = nullptr;
    start.tick = host.tick;
    start.state = game.m_nState;
    start.fade = game.m_fade;
    start.fadeRequest = game.m_nFadeRequest;
    start.targetMap = game.m_strTargetMap;
    start.targetX = game.m_nTargetX;
    start.targetY = game.m_nTargetY;
    start.targetDir = game.m_nTargetDir;
    start.newGame = game.m_bNewGame;
    start.cameraX = game.m_nCameraX;
    start.cameraY = game.m_nCameraY;
    start.musicStarted = game.m_bMusicStarted;
    start.roamFrames = game.m_nRoamFrames;
    start.unusablePictures = game.m_pGraph->m_unusable;
    // Seeding here makes the first input start from the same sequence that every later input gets
    // after restoreStart.
    plat::srand(1);
    return start;
}

void restoreStart(CGame& game, plat::headless::Host& host, const GameStart& start) {
    // Each pointer is deleted and then set to null, and describeGame reports null as "none", so a
    // talk box or tutorial opened by one input cannot appear in the next input's state.
    delete game.m_pTalk;
    game.m_pTalk = nullptr;
    delete game.m_pTutorialPanel;
    game.m_pTutorialPanel = nullptr;
    *game.m_pGraph->m_pTip = STip{};
    game.m_strAskVar.clear();
    game.m_nState = start.state;
    game.m_fade = start.fade;
    game.m_nFadeRequest = start.fadeRequest;
    game.m_strTargetMap = start.targetMap;
    game.m_nTargetX = start.targetX;
    game.m_nTargetY = start.targetY;
    game.m_nTargetDir = start.targetDir;
    game.m_bNewGame = start.newGame;
    game.m_nCameraX = start.cameraX;
    game.m_nCameraY = start.cameraY;
    game.m_bMusicStarted = start.musicStarted;
    game.m_nRoamFrames = start.roamFrames;
    game.m_pGraph->m_unusable = start.unusablePictures;
    // These fields have no copy in GameStart, so they are reset to fixed values: zero, or -1 for
    // the hover NPC.
    game.e_brain = 0;
    game.m_nRainCount = 0;
    game.m_pRainDrops.reset();
    game.e_killCount = 0;
    game.m_nHeldItem = 0;
    game.m_nTalkNpc = 0;
    game.m_nHoverNpc = -1;
    game.m_vecNotes.clear();
    game.m_vecHonour.clear();
    game.m_vecFactions.clear();
    game.m_mapGirlLove.clear();
    game.m_mapVIPInfo.clear();
    game.m_mapFactionEnmity.clear();
    game.m_pMissionSystem->ClearMissions();
    game.ClearGroundItems();
    game.ClearDrawList();

    // A new equipment pack gets one slot per captured id. The qualified call uses CItemPack's
    // SetItem, not any override CWeaponItemPack may have.
    auto* equipment = new CWeaponItemPack(static_cast<int>(start.equipment.size()));
    for (std::size_t k = 0; k < start.equipment.size(); ++k)
        equipment->CItemPack::SetItem(start.equipment[k], static_cast<int>(k));
    // The bag is always a new CUserItemPack(9) rather than anything from the start, because
    // captureStart keeps no bag.
    game.m_pPlayer->SetAttributes(start.player, new CUserItemPack(9), equipment);
    game.PlayerStand();

    // Pending window messages are drained so that messages an input queued are not handled during
    // the next input.
    for (plat::Message m; plat::peekMessage(m);) plat::getMessage(m);
    clearRecords(host);
    // The clock is set back after the records are cleared, so both runs of an input see the same
    // ticks.
    host.tick = start.tick;
    plat::srand(1);
}

void npcStates(const CGame& game, std::vector<SNpcState>& states) {
    states.clear();
    // The walk starts at m_pNext, which skips the list's head node. Every node after it yields one
    // entry, including nodes whose NPC was deleted.
    for (SRoleNode* node = game.m_pNpcList->m_pNext; node; node = node->m_pNext) {
        SNpcState& s = states.emplace_back();
        s.node = node->m_nIndex;
        auto* npc = static_cast<CRoleNPC*>(node->m_pRole);
        // A node with no role is marked deleted, and its other fields keep their zero defaults, so
        // the comparison still sees the node.
        if (!npc) {
            s.deleted = true;
            continue;
        }
        std::memcpy(s.name, npc->m_szName, sizeof s.name);
        s.index = npc->m_nIndex;
        s.x = npc->m_nX;
        s.y = npc->m_nY;
        s.hp = npc->m_nHP;
        // snprintf cuts the state name to 19 bytes and always ends it with a zero byte.
        std::snprintf(s.state, sizeof s.state, "%s", npc->GetState());
        s.direction = npc->m_nDirection;
        if (const CRole* target = npc->GetTarget()) {
            s.hasTarget = true;
            s.target = target->m_nIndex;
        }
        s.style = npc->GetFightStyle();
        s.talkLines = npc->m_listTalk.size();
        // This is the current line's position in the talk list. It equals talkLines when the
        // iterator stands at the list's end.
        s.talkAt = static_cast<std::size_t>(std::distance(npc->m_listTalk.begin(), npc->m_itCurLine));
    }
}

std::string describeNpcs(const CGame& game) {
    std::vector<SNpcState> states;
    npcStates(game, states);
    std::string s;
    for (const SNpcState& n : states) {
        s += "npc " + std::to_string(n.node);
        if (n.deleted) {
            s += " deleted\n";
            continue;
        }
        // strnlen limits the name to its 20-byte field, so a name that fills the field with no
        // zero byte still prints as exactly 20 bytes.
        s += std::string(" ") + std::string(n.name, ::strnlen(n.name, sizeof n.name)) + " " + std::to_string(n.index) +
             " at " + std::to_string(n.x) + "," + std::to_string(n.y) + " hp " + std::to_string(n.hp) + " " + n.state +
             " dir " + std::to_string(n.direction) + " target " + (n.hasTarget ? std::to_string(n.target) : "none") +
             " style " + std::to_string(n.style) + " talk " + std::to_string(n.talkLines) + ":" +
             std::to_string(n.talkAt) + "\n";
    }
    return s;
}

std::string describeGame(const CGame& game, const plat::headless::Host& host) {
    std::string s = "state " + std::to_string(game.m_nState) + " fade " + std::to_string(game.m_fade.m_nMode) + "," +
                    std::to_string(game.m_fade.m_nLevel) + "," + std::to_string(game.m_fade.m_nNextState) +
                    " request " + std::to_string(game.m_nFadeRequest) + " target map " + game.m_strTargetMap + " " +
                    std::to_string(game.m_nTargetX) + "," + std::to_string(game.m_nTargetY) + "," +
                    std::to_string(game.m_nTargetDir) + " new " + std::to_string(game.m_bNewGame) + "\n";
    // The random numbers: the draw moves them, and every restore leaves them at 1 again.
    const int random = plat::rand();
    // Reseeding after the read means describing the game draws nothing that later code would
    // notice. The reported number shows where the sequence stood before the call.
    plat::srand(1);
    s += "map " + std::string(game.m_mapHeader.m_szFileName) + " camera " + std::to_string(game.m_nCameraX) + "," +
         std::to_string(game.m_nCameraY) + " tick " + std::to_string(host.tick) + " rand " + std::to_string(random) +
         "\n";
    s += "script " + std::string(game.m_pScript ? "held" : "none") + " talk " + (game.m_pTalk ? "open" : "none") +
         " tutorial " + (game.m_pTutorialPanel ? "open" : "none") + " ask " + game.m_strAskVar + " tip " +
         game.m_pGraph->m_pTip->m_szText + ":" + std::to_string(game.m_pGraph->m_pTip->m_nTimer) + " rain " +
         std::to_string(game.e_brain) + "," + std::to_string(game.m_nRainCount) + " music " +
         std::to_string(game.m_bMusicStarted) + " kills " + std::to_string(game.e_killCount) + " roam " +
         std::to_string(game.m_nRoamFrames) + " held " + std::to_string(game.m_nHeldItem) + " talked " +
         std::to_string(game.m_nTalkNpc) + " hover " + std::to_string(game.m_nHoverNpc) + "\n";

    const CRole& player = *game.m_pPlayer;
    SRoleAttr a;
    // The attributes are read through GetAttributes, and their m_pEquipment is what the equipment
    // line reads below.
    player.GetAttributes(a);
    s += "player " + std::string(player.GetState()) + " target " +
         (player.GetTarget() ? std::to_string(player.GetTarget()->m_nIndex) : "none");
    // These 17 numbers are printed in this fixed order, so any reorder changes the text that the
    // check compares.
    for (int v : {a.m_nX, a.m_nY, a.m_nDirection, a.m_nMoney, a.m_nLevel, a.m_nHPLimit, a.m_nHP, a.m_nMPLimit, a.m_nMP,
                  a.m_nNextExp, a.m_nExp, a.m_nAttack, a.m_nDefence, a.m_nMoral, a.m_nHitRate, a.m_nSkill,
                  a.m_nSkillLevel})
        s += " " + std::to_string(v);
    s += "\nskills";
    for (const SKnownSkill& k : a.m_vecSkills) s += " " + std::to_string(k.m_nSkill) + ":" + std::to_string(k.m_nLevel);
    s += "\nbag";
    CUserItemPack& bag = *player.GetItemPack();
    for (int k = 0; k < bag.GetSize(); ++k)
        s += " " + std::to_string(bag.GetItem(k)) + "x" + std::to_string(bag.GetCount(k)) + (bag.GetBag(k) ? "+bag" : "");
    s += "\nequipment";
    for (int k = 0; k < a.m_pEquipment->GetSize(); ++k) s += " " + std::to_string(a.m_pEquipment->GetItem(k));
    s += "\n" + describeNpcs(game);
    // The draw list is walked from m_pNext, as the NPC list is, so each drawn node's index is
    // printed in list order.
    for (SRoleNode* node = game.m_pDrawList->m_pNext; node; node = node->m_pNext)
        s += "drawn " + std::to_string(node->m_nIndex) + "\n";
    for (const CItem& item : game.m_listGroundItems)
        s += "ground " + std::to_string(item.m_nID) + " at " + std::to_string(item.m_nX) + "," + std::to_string(item.m_nY) + "\n";
    for (const std::string& n : game.m_vecNotes) s += "note " + n + "\n";
    for (const std::string& h : game.m_vecHonour) s += "honour " + h + "\n";
    for (const std::string& f : game.m_vecFactions) s += "faction " + f + "\n";
    for (const auto& [k, v] : game.m_mapGirlLove) s += "love " + std::string(k) + " " + std::to_string(v) + "\n";
    for (const auto& [k, v] : game.m_mapVIPInfo) s += "vip " + std::string(k) + " " + std::to_string(v) + "\n";
    for (const auto& [k, v] : game.m_mapFactionEnmity) s += "enmity " + std::string(k) + " " + std::to_string(v) + "\n";
    for (const std::string& m : game.m_pMissionSystem->GetMissionTexts()) s += "mission " + m + "\n";
    const plat::headless::AudioHost& audio = plat::headless::audio();
    // Only the number of each kind of host and audio record is printed, not the records' contents.
    s += "boxes " + std::to_string(host.boxes.size()) + " traces " + std::to_string(host.traces.size()) + " sounds " +
         std::to_string(audio.loads.size()) + "," + std::to_string(audio.plays.size()) + "," +
         std::to_string(audio.stops.size()) + " music " + std::to_string(audio.music.size()) + "\n";
    return s;
}

}  // namespace fuzz
