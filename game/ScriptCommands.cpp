// The game's side of the scripts: running and continuing a script, and the operations that
// the script commands call (talk and questions, NPC talk, sounds and music, the tutorial, the
// player's attributes, skills and items, missions, and the stores of named values: girl love,
// VIP information, notes, honour lines, factions and their enmity). The commands' rows, which
// the game hands to every script it runs, are in ScriptTable.cpp.
#include <cstdint>
#include <cstring>
#include <string>

#include "DataBase.h"
#include "Game.h"
#include "Graph.h"
#include "ItemInfo.h"
#include "ItemPack.h"
#include "Log.h"
#include "MVDShow.h"
#include "MenuPanels.h"
#include "Mission.h"
#include "PlayerPanel.h"
#include "Role.h"
#include "RoleNPC.h"
#include "Script.h"
#include "ScriptTable.h"
#include "Sound.h"
#include "Talk.h"
#include "plat/file.h"
#include "plat/system.h"

namespace {

// "我与", then the faction, then "结怨，以后可要多多提防"
constexpr const char* kFeudTip1 = "\xCE\xD2\xD3\xEB";
constexpr const char* kFeudTip2 = "\xBD\xE1\xD4\xB9\xA3\xAC\xD2\xD4\xBA\xF3\xBF\xC9\xD2\xAA\xB6\xE0\xB6\xE0\xCC\xE1\xB7\xC0";
// "我与<2" faction "/>结怨，现在" faction "的人见到我就会来找我的麻烦，以后可要多多提防了"
constexpr const char* kFeudNote1 = "\xCE\xD2\xD3\xEB<2";
constexpr const char* kFeudNote2 = "/>\xBD\xE1\xD4\xB9\xA3\xAC\xCF\xD6\xD4\xDA";
constexpr const char* kFeudNote3 =
    "\xB5\xC4\xC8\xCB\xBC\xFB\xB5\xBD\xCE\xD2\xBE\xCD\xBB\xE1\xC0\xB4\xD5\xD2\xCE\xD2\xB5\xC4\xC2\xE9\xB7\xB3\xA3\xAC"
    "\xD2\xD4\xBA\xF3\xBF\xC9\xD2\xAA\xB6\xE0\xB6\xE0\xCC\xE1\xB7\xC0\xC1\xCB";
// "我与" faction "和解，不过最近还是少去惹他们为好"
constexpr const char* kPeaceTip2 =
    "\xBA\xCD\xBD\xE2\xA3\xAC\xB2\xBB\xB9\xFD\xD7\xEE\xBD\xFC\xBB\xB9\xCA\xC7\xC9\xD9\xC8\xA5\xC8\xC7\xCB\xFB\xC3\xC7"
    "\xCE\xAA\xBA\xC3";
// "我与<2" faction "/>和解，不用再担心" faction "的人见我就找我的麻烦，不过最近还是少去惹他们为好"
constexpr const char* kPeaceNote2 = "/>\xBA\xCD\xBD\xE2\xA3\xAC\xB2\xBB\xD3\xC3\xD4\xD9\xB5\xA3\xD0\xC4";
constexpr const char* kPeaceNote3 =
    "\xB5\xC4\xC8\xCB\xBC\xFB\xCE\xD2\xBE\xCD\xD5\xD2\xCE\xD2\xB5\xC4\xC2\xE9\xB7\xB3\xA3\xAC\xB2\xBB\xB9\xFD\xD7\xEE"
    "\xBD\xFC\xBB\xB9\xCA\xC7\xC9\xD9\xC8\xA5\xC8\xC7\xCB\xFB\xC3\xC7\xCE\xAA\xBA\xC3";

// The stored values have no bound: they wrap around at 32 bits as they always have.
int Wrapped(int value, int amount, int add) {
    const auto v = static_cast<std::uint32_t>(value);
    const auto a = static_cast<std::uint32_t>(amount);
    return static_cast<int>(add ? v + a : v - a);
}

// A sound or music name from a script stays inside its folder and fits the file name.
bool IsMediaName(const char* name) {
    const std::string_view n(name);
    return n.size() <= kMaxMediaName && plat::isContainedName(n);
}

}  // namespace

int CGame::RunScript(const char* fileName, int quiet) {
    // A script still held while paused is never run on once another one starts.
    delete m_pScript;
    m_pScript = new CScript(fileName, this, m_szScriptPack, GameScriptCommands());
    if (m_pScript->Run() == 0) {
        delete m_pScript;
        m_pScript = nullptr;
        if (!quiet) {
            plat::messageBox(m_hWnd, "Executing script failed. More details in GameEngine.log", "Error", plat::MB_OK);
            Quit();
        }
        return 0;
    }
    if (m_pScript->IsFinished()) {
        delete m_pScript;
        m_pScript = nullptr;
    }
    return 1;
}

void CGame::DropScript() {
    delete m_pScript;
    m_pScript = nullptr;
    m_strAskVar.clear();
}

int CGame::ContinueScript() {
    if (!m_pScript || m_pScript->m_bPaused) return 0;
    m_pScript->Continue();
    if (m_pScript->IsFinished()) {
        delete m_pScript;
        m_pScript = nullptr;
    }
    return 1;
}

int CGame::Say(const char* name, const char* text, const char* portrait) {
    delete m_pTalk;
    m_pTalk = new CTalk();
    m_pTalk->ShowTalk(m_pGraph, m_nCameraX, m_nCameraY, name, text, portrait);
    plat::trace("Say:ShowTalk()\n");
    m_nState = GS_TALK;
    return 1;
}

int CGame::Ask(const char* name, const char* text, const char* portrait, const char* answerVar) {
    m_strAskVar = answerVar;
    delete m_pTalk;
    m_pTalk = new CTalk();
    m_pTalk->ShowAsk(m_pGraph, m_nCameraX, m_nCameraY, name, text, portrait);
    m_nState = GS_TALK;
    return 1;
}

int CGame::PlaySound(const char* fileName) {
    if (!fileName || !fileName[0]) return 0;
    if (!IsMediaName(fileName)) {
        m_pLog->Write("sound %s not played: a sound is a file of sound\\ named in at most %zu bytes.", fileName,
                      kMaxMediaName);
        return 0;
    }
    if (m_pEffectSound->Load(("sound\\" + std::string(fileName)).c_str())) m_pEffectSound->Play(0);
    return 1;
}

void CGame::PlayMusic(const char* fileName) {
    if (!fileName || !fileName[0]) return;
    if (!IsMediaName(fileName)) {
        m_pLog->Write("music %s not played: music is a file of music\\ named in at most %zu bytes.", fileName,
                      kMaxMediaName);
        return;
    }
    // Opening failures are the player's to report; the flag keeps the map's own music from
    // starting over this track.
    m_pMusic->Open(m_hWnd, ("music\\" + std::string(fileName)).c_str());
    m_pMusic->Play(m_hWnd, true);
    m_bMusicStarted = 1;
}

void CGame::ShowTutorial() {
    delete m_pTutorialPanel;
    m_pTutorialPanel = new CTutorialPanel();
    // A panel that fails to load stays, empty: it draws nothing and answers no click.
    if (!m_pTutorialPanel->LoadIni("tutorialpanel.ini", m_szMainPack)) m_pLog->Write("Load tutorialpanel.ini failed...");
}

int CGame::ShowNPCTalk(const char* name) {
    auto* npc = static_cast<CRoleNPC*>(FindNPC(name));
    if (!npc) return 0;
    delete m_pTalk;
    m_pTalk = new CTalk();
    if (npc->ShowTalk(m_nCameraX, m_nCameraY, m_pTalk)) {
        m_nState = GS_TALK;
        return 1;
    }
    delete m_pTalk;
    m_pTalk = nullptr;
    return 0;
}

bool CGame::HasPlayer(const char* operation) {
    if (m_pPlayer) return true;
    m_pLog->Write("%s does nothing: there is no player before the first map.", operation);
    return false;
}

void CGame::ChangeHP(int amount, int add) {
    if (HasPlayer("ChangeHP")) m_pPlayer->SetNowHealth(add ? '+' : '-', amount);
}

void CGame::ChangeMP(int amount, int add) {
    if (HasPlayer("ChangeMP")) m_pPlayer->ChangeMP(add ? '+' : '-', amount);
}

void CGame::ChangeHPLimit(int amount, int add) {
    if (HasPlayer("ChangeHPLimit")) m_pPlayer->ChangeHPLimit(add ? '+' : '-', amount);
}

void CGame::ChangeMPLimit(int amount, int add) {
    if (HasPlayer("ChangeMPLimit")) m_pPlayer->ChangeMPLimit(add ? '+' : '-', amount);
}

void CGame::ChangeExp(int amount, int add) {
    if (HasPlayer("ChangeExp")) m_pPlayer->ChangeExp(add ? '+' : '-', amount);
}

void CGame::ChangeAttack(int amount, int add) {
    if (HasPlayer("ChangeAttack")) m_pPlayer->ChangeAttack(add ? '+' : '-', amount);
}

void CGame::ChangeDefence(int amount, int add) {
    if (HasPlayer("ChangeDefence")) m_pPlayer->ChangeDefence(add ? '+' : '-', amount);
}

void CGame::ChangeHitRate(int amount, int add) {
    if (HasPlayer("ChangeHitRate")) m_pPlayer->ChangeHitRate(add ? '+' : '-', amount);
}

void CGame::ChangeMoral(int amount, int add) {
    // The role's moral change takes the amount first.
    if (HasPlayer("ChangeMoral")) m_pPlayer->ChangeMoral(amount, add ? '+' : '-');
}

void CGame::ChangeMoney(int amount, int add) {
    if (HasPlayer("ChangeMoney")) m_pPlayer->ChangeMoney(add ? '+' : '-', amount);
}

int CGame::GetMoral() { return HasPlayer("GetMoral") ? m_pPlayer->m_nMoral : 0; }

int CGame::GetMoney() { return HasPlayer("GetMoney") ? m_pPlayer->m_nMoney : 0; }

int CGame::AddSkill(const char* name) { return HasPlayer("AddSkill") ? m_pPlayer->LearnSkill(name) : 0; }

int CGame::RemoveSkill(const char* name) {
    if (!HasPlayer("RemoveSkill") || !m_pPlayer->RemoveSkill(name)) return 0;
    // The skill button shows the skill that is current now, which is not skill 1 when the
    // player had chosen another and kept it.
    if (m_pPlayerPanel) {
        SRoleAttr attr;
        m_pPlayer->GetAttributes(attr);
        m_pPlayerPanel->SetSkillIcon(attr.m_nSkill);
    }
    return 1;
}

int CGame::FindItemByName(const char* name) const {
    if (!name) return 0;
    // A record left out reads as the empty record: its empty name is no item's.
    for (int id = 1; id <= m_pItemDB->GetMaxID(); ++id)
        if (!m_pItemDB->IsLeftOut(id) && std::strcmp(m_pItemDB->Get(id).m_szName, name) == 0) return id;
    return 0;
}

int CGame::AddPlayerItem(const char* name, int count) {
    const int id = FindItemByName(name);
    if (id == 0 || !HasPlayer("AddPlayerItem")) return 0;
    for (int i = 0; i < count; ++i) {
        if (m_pPlayer->GetItemPack()->Add(id)) {
            m_pMissionSystem->OnCount(name, 1);
            continue;
        }
        // The bag is full: this one falls at the player's feet, the rest is not given.
        AddGroundItem(id, m_pPlayer->m_nX, m_pPlayer->m_nY);
        ShowTip(("My bag is full, " + std::string(name) + " fell down onto the ground.").c_str());
        break;
    }
    return 1;
}

int CGame::RemovePlayerItem(const char* name, int count) {
    const int id = FindItemByName(name);
    if (id == 0 || !HasPlayer("RemovePlayerItem")) return 0;
    for (int i = 0; i < count; ++i) {
        if (!m_pPlayer->GetItemPack()->Remove(id)) return 0;
        m_pMissionSystem->OnItemLost(name);
    }
    return 1;
}

void CGame::AddMission(std::string name, std::string text, int kind, std::string target, int need, int autoFinish,
                       int finishCode) {
    // A name the book already holds adds nothing, so nothing may be counted for it either: the
    // bag's items would count a second time toward every mission of that target.
    if (!m_pMissionSystem->AddMission(name, text, kind, target, need, autoFinish, finishCode)) return;
    if (kind != MK_GET_ITEMS) return;
    const int id = FindItemByName(target.c_str());
    if (id == 0 || !HasPlayer("AddMission's count of the bag")) return;
    // What the player carries already counts toward the new mission at once.
    const int held = m_pPlayer->GetItemPack()->Count(id);
    for (int i = 0; i < held; ++i) m_pMissionSystem->OnCount(target, 0);
}

int CGame::CheckMission(std::string name) { return m_pMissionSystem->CheckMission(name); }

int CGame::GetMissionObjCount(std::string name) {
    const int have = m_pMissionSystem->GetProgress(name);
    return have < 0 ? 0 : have;
}

void CGame::ChangeGirlLove(const char* name, int amount, int add) {
    int& love = m_mapGirlLove[name];
    love = Wrapped(love, amount, add);
    plat::trace((std::string(name) + "'s love degree:" + std::to_string(love) + "\n").c_str());
}

int CGame::GetGirlLove(const char* name) {
    const auto it = m_mapGirlLove.find(name);
    return it == m_mapGirlLove.end() ? 0 : it->second;
}

int CGame::GetVIPInfo(const char* key) {
    const auto it = m_mapVIPInfo.find(key);
    return it == m_mapVIPInfo.end() ? 0 : it->second;
}

void CGame::SetVIPInfo(const char* key, int value) { m_mapVIPInfo[key] = value; }

void CGame::AddNote(std::string text) { m_vecNotes.insert(m_vecNotes.begin(), "* " + text); }

void CGame::AddHonor(std::string text) { m_vecHonour.push_back(std::move(text)); }

int CGame::ChangeFaction(const char* faction, int add) {
    if (add) {
        for (const std::string& f : m_vecFactions)
            if (f == faction) return 0;
        m_vecFactions.emplace_back(faction);
        return 1;
    }
    // A removed faction stays in the list as an empty entry.
    for (std::string& f : m_vecFactions) {
        if (f == faction) {
            f.clear();
            return 1;
        }
    }
    return 0;
}

void CGame::ChangeFactionEnmity(const char* faction, int amount, int add) {
    const std::string name(faction);
    int& enmity = m_mapFactionEnmity[name];
    const int old = enmity;
    enmity = Wrapped(old, amount, add);
    // Only a crossing in the direction of the change counts: a negative amount moves the
    // enmity the other way without a word.
    if (add && old < kFeudEnmity && enmity >= kFeudEnmity) {
        ShowTip((kFeudTip1 + name + kFeudTip2).c_str());
        AddNote(kFeudNote1 + name + kFeudNote2 + name + kFeudNote3);
    } else if (!add && old >= kFeudEnmity && enmity < kFeudEnmity) {
        ShowTip((kFeudTip1 + name + kPeaceTip2).c_str());
        AddNote(kFeudNote1 + name + kPeaceNote2 + name + kPeaceNote3);
    }
    plat::trace((name + "'s enmity:" + std::to_string(enmity) + "\n").c_str());
}
