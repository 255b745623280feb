// The rows of the script commands that act on the game, which the game hands to every script
// it runs (CGame::RunScript); the language's own rows are in script/CommandTable.cpp.
#pragma once

#include <span>

#include "CommandTable.h"

// The game's rows, in their order.
std::span<const SScriptCommand> GameScriptCommands();
