// The commands of the script language, one row each: the name, the argument kinds, what the
// script does after it, and the body. The bodies of the block and variable commands act on
// the script; every other body calls one operation of the game object
// (game/ScriptCommands.cpp).
#include "CommandTable.h"

#include "Game.h"
#include "Random.h"

namespace {

// "脚本第 %d 行错误：第 3 个参数的取值应在0与2之间\n"
constexpr const char* kBadMissionKind =
    "\xBD\xC5\xB1\xBE\xB5\xDA %d \xD0\xD0\xB4\xED\xCE\xF3\xA3\xBA\xB5\xDA 3 \xB8\xF6\xB2\xCE\xCA\xFD\xB5\xC4\xC8\xA1"
    "\xD6\xB5\xD3\xA6\xD4\xDA"
    "0"
    "\xD3\xEB"
    "2"
    "\xD6\xAE\xBC\xE4\n";
// "脚本第 %d 行错误：%s没有配对的if/else/endif块"
constexpr const char* kNoBlock =
    "\xBD\xC5\xB1\xBE\xB5\xDA %d \xD0\xD0\xB4\xED\xCE\xF3\xA3\xBA%s\xC3\xBB\xD3\xD0\xC5\xE4\xB6\xD4\xB5\xC4"
    "if/else/endif\xBF\xE9";

constexpr const char* kBadMapName =
    "script line %d: map %s not entered: a map is a file of map\\ named in at most 95 bytes.";

int Nothing(SScriptCall&) { return 0; }

// A condition of 0 goes on behind the block's else line, or behind its endif line when it has
// none. An if line that the pairing did not take (written "if" alone) has no block and stops.
int If(SScriptCall& c) {
    const SIfBlock* block = c.script.FindIfBlock(c.script.m_nCurLine, CScript::kIfLine);
    if (!block) {
        c.script.LogLine(kNoBlock, "if");
        c.bStop = true;
        return 0;
    }
    if (c.n[1] == 0) c.script.m_nCurLine = block->nElseLine != -1 ? block->nElseLine : block->nEndifLine;
    return 0;
}

// Reached only from the if part: goes on behind the endif line. An else line that the pairing
// did not take (written "else()") has no block and stops.
int Else(SScriptCall& c) {
    const SIfBlock* block = c.script.FindIfBlock(c.script.m_nCurLine, CScript::kElseLine);
    if (!block) {
        c.script.LogLine(kNoBlock, "else");
        c.bStop = true;
        return 0;
    }
    c.script.m_nCurLine = block->nEndifLine;
    return 0;
}

// Creates the variable, or sets it when it exists; a variable holding -1 exists like any
// other, so it is set rather than shadowed by a second one of the same name.
int SetInt(SScriptCall& c) {
    if (SScriptVar* var = c.script.FindVar(c.s[1]))
        var->nValue = c.n[2];
    else
        c.script.m_vecVars.push_back(SScriptVar{c.n[2], c.s[1]});
    return 0;
}

int AddMission(SScriptCall& c) {
    if (c.n[3] < 0 || c.n[3] > 2) {
        c.script.LogLine(kBadMissionKind);
        c.bStop = true;
        return 0;
    }
    c.game.AddMission(c.s[1], c.s[2], c.n[3], c.s[4], c.n[5], c.n[6], c.n[7]);
    return 0;
}

// Each draw seeds a new generator from the clock and keeps its second number.
int GetRandomNum(SScriptCall& c) {
    CRandom random;
    random.Seed(0);
    random.Random(c.n[1]);
    return random.Random(c.n[1]);
}

// A map change from a script names a plain file of map\; any other name is refused with a
// log line and stops the script, before the fade-out starts.
int ChangeMap(SScriptCall& c, int newGame) {
    if (!CGame::IsMapName(c.s[1])) {
        c.script.LogLine(kBadMapName, c.s[1]);
        c.bStop = true;
        return 0;
    }
    return c.game.ChangeMap(c.s[1], c.n[2], c.n[3], c.n[4], newGame);
}

// The attribute commands: the Add command raises the attribute, the Sub command lowers it.
template <void (CGame::*Change)(int, int), int Add>
int Attribute(SScriptCall& c) {
    (c.game.*Change)(c.n[1], Add);
    return 0;
}

const SScriptCommand kCommands[] = {
    {"LoadInitialMap", "snnd", SA_PAUSE, [](SScriptCall& c) { return ChangeMap(c, 1); }},
    {"ChangeMap", "snnd", SA_PAUSE, [](SScriptCall& c) { return ChangeMap(c, 0); }},
    {"Say", "sss", SA_PAUSE, [](SScriptCall& c) { return c.game.Say(c.s[1], c.s[2], c.s[3]); }},
    {"Ask", "sssw", SA_PAUSE, [](SScriptCall& c) { return c.game.Ask(c.s[1], c.s[2], c.s[3], c.s[4]); }},
    {"if", "n", SA_GO_ON, If},
    {"else", "", SA_GO_ON, Else},
    {"endif", "", SA_GO_ON, Nothing},
    {"SetInt", "sn", SA_GO_ON, SetInt},
    {"AddMission", "ssnsnnn", SA_GO_ON, AddMission},
    {"CheckMission", "sv", SA_GO_ON, [](SScriptCall& c) { return c.game.CheckMission(c.s[1]); }},
    {"exit", "", SA_STOP, Nothing},
    {"end", "", SA_STOP, Nothing},
    {"AddHonor", "s", SA_GO_ON, [](SScriptCall& c) { c.game.AddHonor(c.s[1]); return 0; }},
    {"AddNote", "s", SA_GO_ON, [](SScriptCall& c) { c.game.AddNote(c.s[1]); return 0; }},
    {"AddFaction", "s", SA_GO_ON, [](SScriptCall& c) { return c.game.ChangeFaction(c.s[1], 1); }},
    {"RemoveFaction", "s", SA_GO_ON, [](SScriptCall& c) { return c.game.ChangeFaction(c.s[1], 0); }},
    {"AddGirlLove", "sn", SA_GO_ON, [](SScriptCall& c) { c.game.ChangeGirlLove(c.s[1], c.n[2], 1); return 0; }},
    {"SubGirlLove", "sn", SA_GO_ON, [](SScriptCall& c) { c.game.ChangeGirlLove(c.s[1], c.n[2], 0); return 0; }},
    {"GetGirlLove", "sv", SA_GO_ON, [](SScriptCall& c) { return c.game.GetGirlLove(c.s[1]); }},
    {"GetVIPInfo", "sv", SA_GO_ON, [](SScriptCall& c) { return c.game.GetVIPInfo(c.s[1]); }},
    {"SetVIPInfo", "sn", SA_GO_ON, [](SScriptCall& c) { c.game.SetVIPInfo(c.s[1], c.n[2]); return 0; }},
    {"GetRandomNum", "nv", SA_GO_ON, GetRandomNum},
    {"PlayMusic", "s", SA_GO_ON, [](SScriptCall& c) { c.game.PlayMusic(c.s[1]); return 0; }},
    {"PlaySound", "s", SA_GO_ON, [](SScriptCall& c) { return c.game.PlaySound(c.s[1]); }},
    {"ShowTip", "s", SA_GO_ON, [](SScriptCall& c) { c.game.ShowTip(c.s[1]); return 0; }},
    {"Rain", "", SA_GO_ON, [](SScriptCall& c) { c.game.Rain(); return 0; }},
    {"GameOver", "", SA_GO_ON, [](SScriptCall& c) { c.game.GameOver(); return 0; }},
    {"AddFactionEnmity", "sn", SA_GO_ON,
     [](SScriptCall& c) { c.game.ChangeFactionEnmity(c.s[1], c.n[2], 1); return 0; }},
    {"SubFactionEnmity", "sn", SA_GO_ON,
     [](SScriptCall& c) { c.game.ChangeFactionEnmity(c.s[1], c.n[2], 0); return 0; }},
    {"GetMissionObjCount", "sv", SA_GO_ON, [](SScriptCall& c) { return c.game.GetMissionObjCount(c.s[1]); }},
    {"ShowTutorial", "", SA_GO_ON, [](SScriptCall& c) { c.game.ShowTutorial(); return 0; }},
    {"ShowNPCTalk", "s", SA_PAUSE_IF, [](SScriptCall& c) { return c.game.ShowNPCTalk(c.s[1]); }},
    {"AddNPC", "snn", SA_GO_ON, [](SScriptCall& c) { c.game.AddNPC(c.s[1], c.n[2], c.n[3]); return 0; }},
    {"DelNPC", "s", SA_GO_ON, [](SScriptCall& c) { return c.game.DelNPC(c.s[1]); }},
    {"DelAllNPCInMap", "", SA_GO_ON, [](SScriptCall& c) { c.game.DelAllNPCInMap(); return 0; }},
    {"CmpMapName", "sv", SA_GO_ON, [](SScriptCall& c) { return c.game.CmpMapName(c.s[1]); }},
    {"SetNPCAttack", "s", SA_GO_ON, [](SScriptCall& c) { return c.game.SetNPCAttack(c.s[1]); }},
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
    {"GetMoral", "v", SA_GO_ON, [](SScriptCall& c) { return c.game.GetMoral(); }},
    {"GetMoney", "v", SA_GO_ON, [](SScriptCall& c) { return c.game.GetMoney(); }},
    {"AddSkill", "s", SA_GO_ON, [](SScriptCall& c) { c.game.AddSkill(c.s[1]); return 0; }},
    {"RemoveSkill", "s", SA_GO_ON, [](SScriptCall& c) { return c.game.RemoveSkill(c.s[1]); }},
    {"AddPlayerItem", "sn", SA_GO_ON, [](SScriptCall& c) { return c.game.AddPlayerItem(c.s[1], c.n[2]); }},
    {"RemovePlayerItem", "sn", SA_GO_ON, [](SScriptCall& c) { return c.game.RemovePlayerItem(c.s[1], c.n[2]); }},
};

}  // namespace

const SScriptCommand* FindScriptCommand(std::string_view name) {
    for (const SScriptCommand& command : kCommands)
        if (name == command.szName) return &command;
    return nullptr;
}

std::span<const SScriptCommand> ScriptCommands() { return kCommands; }
