// The language's own commands, one row each: the name, the argument kinds, what the script
// does after it, and the body. Their bodies act on the script alone; the commands that act on
// the game are the rows the script's user hands over.
#include "CommandTable.h"

#include "Random.h"

namespace {

// "脚本第 %d 行错误：%s没有配对的if/else/endif块"
constexpr const char* kNoBlock =
    "\xBD\xC5\xB1\xBE\xB5\xDA %d \xD0\xD0\xB4\xED\xCE\xF3\xA3\xBA%s\xC3\xBB\xD3\xD0\xC5\xE4\xB6\xD4\xB5\xC4"
    "if/else/endif\xBF\xE9";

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

// Each draw seeds a new generator from the clock and keeps its second number.
int GetRandomNum(SScriptCall& c) {
    CRandom random;
    random.Seed(0);
    random.Random(c.n[1]);
    return random.Random(c.n[1]);
}

const SScriptCommand kCommands[] = {
    {"if", "n", SA_GO_ON, If},
    {"else", "", SA_GO_ON, Else},
    {"endif", "", SA_GO_ON, Nothing},
    {"SetInt", "sn", SA_GO_ON, SetInt},
    {"exit", "", SA_STOP, Nothing},
    {"end", "", SA_STOP, Nothing},
    {"GetRandomNum", "nv", SA_GO_ON, GetRandomNum},
};

}  // namespace

std::span<const SScriptCommand> LanguageCommands() { return kCommands; }

const SScriptCommand* FindScriptCommand(std::string_view name, std::span<const SScriptCommand> handed) {
    for (std::span<const SScriptCommand> rows : {LanguageCommands(), handed})
        for (const SScriptCommand& command : rows)
            if (name == command.szName) return &command;
    return nullptr;
}
