// The command table of the script language: one row per command, naming it, giving the kinds
// of its arguments and what the script does after it, and the body that carries it out.
// The language's own rows (the block commands, the variable and finishing commands, the random
// draw) are here; the rows of the commands that act on the game come from the script's user,
// which hands them to each script it creates (the game's rows: game/ScriptTable.cpp).
// CScript::ExecuteLine reads the arguments as the row says, tests them, then calls the body.
#pragma once

#include <span>
#include <string_view>

#include "Script.h"

// What a command's body gets: the script, its game object, and its arguments' values by number.
struct SScriptCall {
    CScript& script;
    CGame* game;                             // the game object the script was created for
    const char* s[CScript::kArgSlots] = {};  // string arguments and variable names
    int n[CScript::kArgSlots] = {};          // integer arguments
    bool bStop = false;                      // set by a body that stops the script
};

// What the script does once the body has run.
enum EScriptAfter {
    SA_GO_ON = 0,
    SA_PAUSE,     // waits until the game clears the pause
    SA_STOP,      // finished
    SA_PAUSE_IF,  // waits as SA_PAUSE when the body gave non-zero, else goes on
};

struct SScriptCommand {
    const char* szName;
    // One letter per argument, in order: 's' a string, 'n' an integer, 'v' a result variable
    // (it must exist and not hold -1; the body's result is stored into it), 'w' a variable the
    // game stores into later (as 'v', looked up without a message; nothing is stored now), 'd'
    // an integer handed on as it reads, -1 included (the direction of a map change).
    const char* szArgs;
    int nAfter;  // EScriptAfter
    int (*pfnBody)(SScriptCall& call);
};

// The language's own rows, in their order.
std::span<const SScriptCommand> LanguageCommands();
// The row of the command named exactly so (whole, case-sensitive), among the language's rows
// and then the rows handed over; null when none.
const SScriptCommand* FindScriptCommand(std::string_view name, std::span<const SScriptCommand> handed);
