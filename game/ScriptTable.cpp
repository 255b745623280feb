// The script commands that act on the game, one row each: the name, the argument kinds, what
// the script does after it, and the body, which calls one operation of the game object
// (game/ScriptCommands.cpp) after the checks of its arguments that the game needs.
#include "ScriptTable.h"

#include "Game.h"

namespace {

// "脚本第 %d 行错误：第 3 个参数的取值应在0与2之间\n"
constexpr const char* kBadMissionKind =
    "\xBD\xC5\xB1\xBE\xB5\xDA %d \xD0\xD0\xB4\xED\xCE\xF3\xA3\xBA\xB5\xDA 3 \xB8\xF6\xB2\xCE\xCA\xFD\xB5\xC4\xC8\xA1"
    "\xD6\xB5\xD3\xA6\xD4\xDA"
    "0"
    "\xD3\xEB"
    "2"
    "\xD6\xAE\xBC\xE4\n";

constexpr const char* kBadMapName =
    "script line %d: map %s not entered: a map is a file of map\\ named in at most %s bytes.";

int AddMission(SScriptCall& c) {
    if (c.n[3] < 0 || c.n[3] > 2) {
        c.script.LogLine(kBadMissionKind);
        c.bStop = true;
        return 0;
    }
    c.game->AddMission(c.s[1], c.s[2], c.n[3], c.s[4], c.n[5], c.n[6], c.n[7]);
    return 0;
}

// A map change from a script names a plain file of map\; any other name is refused with a
// log line and stops the script, before the fade-out starts.
int ChangeMap(SScriptCall& c, int newGame) {
    if (!CGame::IsMapName(c.s[1])) {
        c.script.LogLine(kBadMapName, c.s[1], std::to_string(CGame::kMaxMapName));
        c.bStop = true;
        return 0;
    }
    return c.game->ChangeMap(c.s[1], c.n[2], c.n[3], c.n[4], newGame);
}

// The script that ended the game ends with it: nothing behind the result screen runs on (no
// second result screen and screenshot, no talk or map change over the fade into the ending).
// A GameOver that could not end the game goes on with the next line.
int GameOver(SScriptCall& c) {
    if (c.game->GameOver()) c.bStop = true;
    return 0;
}

// The attribute commands: the Add command raises the attribute, the Sub command lowers it.
template <void (CGame::*Change)(int, int), int Add>
int Attribute(SScriptCall& c) {
    (c.game->*Change)(c.n[1], Add);
    return 0;
}

const SScriptCommand kCommands[] = {
    {"LoadInitialMap", "snnd", SA_PAUSE, [](SScriptCall& c) { return ChangeMap(c, 1); }},
    {"ChangeMap", "snnd", SA_PAUSE, [](SScriptCall& c) { return ChangeMap(c, 0); }},
    {"Say", "sss", SA_PAUSE, [](SScriptCall& c) { return c.game->Say(c.s[1], c.s[2], c.s[3]); }},
    {"Ask", "sssw", SA_PAUSE, [](SScriptCall& c) { return c.game->Ask(c.s[1], c.s[2], c.s[3], c.s[4]); }},
    {"AddMission", "ssnsnnn", SA_GO_ON, AddMission},
    {"CheckMission", "sv", SA_GO_ON, [](SScriptCall& c) { return c.game->CheckMission(c.s[1]); }},
    {"AddHonor", "s", SA_GO_ON, [](SScriptCall& c) { c.game->AddHonor(c.s[1]); return 0; }},
    {"AddNote", "s", SA_GO_ON, [](SScriptCall& c) { c.game->AddNote(c.s[1]); return 0; }},
    {"AddFaction", "s", SA_GO_ON, [](SScriptCall& c) { return c.game->ChangeFaction(c.s[1], 1); }},
    {"RemoveFaction", "s", SA_GO_ON, [](SScriptCall& c) { return c.game->ChangeFaction(c.s[1], 0); }},
    {"AddGirlLove", "sn", SA_GO_ON, [](SScriptCall& c) { c.game->ChangeGirlLove(c.s[1], c.n[2], 1); return 0; }},
    {"SubGirlLove", "sn", SA_GO_ON, [](SScriptCall& c) { c.game->ChangeGirlLove(c.s[1], c.n[2], 0); return 0; }},
    {"GetGirlLove", "sv", SA_GO_ON, [](SScriptCall& c) { return c.game->GetGirlLove(c.s[1]); }},
    {"GetVIPInfo", "sv", SA_GO_ON, [](SScriptCall& c) { return c.game->GetVIPInfo(c.s[1]); }},
    {"SetVIPInfo", "sn", SA_GO_ON, [](SScriptCall& c) { c.game->SetVIPInfo(c.s[1], c.n[2]); return 0; }},
    {"PlayMusic", "s", SA_GO_ON, [](SScriptCall& c) { c.game->PlayMusic(c.s[1]); return 0; }},
    {"PlaySound", "s", SA_GO_ON, [](SScriptCall& c) { return c.game->PlaySound(c.s[1]); }},
    {"ShowTip", "s", SA_GO_ON, [](SScriptCall& c) { c.game->ShowTip(c.s[1]); return 0; }},
    {"Rain", "", SA_GO_ON, [](SScriptCall& c) { c.game->Rain(); return 0; }},
    {"GameOver", "", SA_GO_ON, GameOver},
    {"AddFactionEnmity", "sn", SA_GO_ON,
     [](SScriptCall& c) { c.game->ChangeFactionEnmity(c.s[1], c.n[2], 1); return 0; }},
    {"SubFactionEnmity", "sn", SA_GO_ON,
     [](SScriptCall& c) { c.game->ChangeFactionEnmity(c.s[1], c.n[2], 0); return 0; }},
    {"GetMissionObjCount", "sv", SA_GO_ON, [](SScriptCall& c) { return c.game->GetMissionObjCount(c.s[1]); }},
    {"ShowTutorial", "", SA_GO_ON, [](SScriptCall& c) { c.game->ShowTutorial(); return 0; }},
    {"ShowNPCTalk", "s", SA_PAUSE_IF, [](SScriptCall& c) { return c.game->ShowNPCTalk(c.s[1]); }},
    {"AddNPC", "snn", SA_GO_ON, [](SScriptCall& c) { c.game->AddNPC(c.s[1], c.n[2], c.n[3]); return 0; }},
    {"DelNPC", "s", SA_GO_ON, [](SScriptCall& c) { return c.game->DelNPC(c.s[1]); }},
    {"DelAllNPCInMap", "", SA_GO_ON, [](SScriptCall& c) { c.game->DelAllNPCInMap(); return 0; }},
    {"CmpMapName", "sv", SA_GO_ON, [](SScriptCall& c) { return c.game->CmpMapName(c.s[1]); }},
    {"SetNPCAttack", "s", SA_GO_ON, [](SScriptCall& c) { return c.game->SetNPCAttack(c.s[1]); }},
    {"AddHP", "n", SA_GO_ON, Attribute<&CGame::ChangeHP, 1>},
    {"SubHP", "n", SA_GO_ON, Attribute<&CGame::ChangeHP, 0>},
    {"AddMP", "n", SA_GO_ON, Attribute<&CGame::ChangeMP, 1>},
    {"SubMP", "n", SA_GO_ON, Attribute<&CGame::ChangeMP, 0>},
    {"AddHPLimit", "n", SA_GO_ON, Attribute<&CGame::ChangeHPLimit, 1>},
    {"SubHPLimit", "n", SA_GO_ON, Attribute<&CGame::ChangeHPLimit, 0>},
    {"AddMPLimit", "n", SA_GO_ON, Attribute<&CGame::ChangeMPLimit, 1>},
    {"SubMPLimit", "n", SA_GO_ON, Attribute<&CGame::ChangeMPLimit, 0>},
    {"AddMoney", "n", SA_GO_ON, Attribute<&CGame::ChangeMoney, 1>},
    {"SubMoney", "n", SA_GO_ON, Attribute<&CGame::ChangeMoney, 0>},
    {"AddExp", "n", SA_GO_ON, Attribute<&CGame::ChangeExp, 1>},
    {"SubExp", "n", SA_GO_ON, Attribute<&CGame::ChangeExp, 0>},
    {"AddAttack", "n", SA_GO_ON, Attribute<&CGame::ChangeAttack, 1>},
    {"SubAttack", "n", SA_GO_ON, Attribute<&CGame::ChangeAttack, 0>},
    {"AddDefence", "n", SA_GO_ON, Attribute<&CGame::ChangeDefence, 1>},
    {"SubDefence", "n", SA_GO_ON, Attribute<&CGame::ChangeDefence, 0>},
    {"AddHitRate", "n", SA_GO_ON, Attribute<&CGame::ChangeHitRate, 1>},
    {"SubHitRate", "n", SA_GO_ON, Attribute<&CGame::ChangeHitRate, 0>},
    {"AddMoral", "n", SA_GO_ON, Attribute<&CGame::ChangeMoral, 1>},
    {"SubMoral", "n", SA_GO_ON, Attribute<&CGame::ChangeMoral, 0>},
    {"GetMoral", "v", SA_GO_ON, [](SScriptCall& c) { return c.game->GetMoral(); }},
    {"GetMoney", "v", SA_GO_ON, [](SScriptCall& c) { return c.game->GetMoney(); }},
    {"AddSkill", "s", SA_GO_ON, [](SScriptCall& c) { c.game->AddSkill(c.s[1]); return 0; }},
    {"RemoveSkill", "s", SA_GO_ON, [](SScriptCall& c) { return c.game->RemoveSkill(c.s[1]); }},
    {"AddPlayerItem", "sn", SA_GO_ON, [](SScriptCall& c) { return c.game->AddPlayerItem(c.s[1], c.n[2]); }},
    {"RemovePlayerItem", "sn", SA_GO_ON, [](SScriptCall& c) { return c.game->RemovePlayerItem(c.s[1], c.n[2]); }},
};

}  // namespace

std::span<const SScriptCommand> GameScriptCommands() { return kCommands; }
