// The game-level fuzz targets keep one game across inputs: what they put back after each input
// (the player, the stores and missions, the ground items, the talk box, tip, tutorial, rain,
// fade and state, the renderer's memory of pictures it cannot have, the host's clock and
// records, the random numbers) and how they tell the
// game's state for the check of fuzz/FuzzKit.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Game.h"
#include "Graph.h"
#include "Role.h"

namespace plat::headless {
class Host;
}

namespace fuzz {

// What a game held when its target had set it up.
struct GameStart {
    SRoleAttr player;            // without its packs: each reset gives the player packs of its own
    std::vector<int> equipment;  // the ids of the player's equipment slots
    std::uint32_t tick = 0;
    int state = 0;
    SFade fade;
    int fadeRequest = 0;
    std::string targetMap;  // the map change that entered the map
    int targetX = 0;
    int targetY = 0;
    int targetDir = 0;
    int newGame = 0;
    int cameraX = 0;
    int cameraY = 0;
    int musicStarted = 0;
    int roamFrames = 0;
    // The pictures the renderer knows it cannot have and has logged: an input that asks for
    // one logs it once, and so must its second run.
    CGraph::SUnusablePictures unusablePictures;
};

// Takes the start; the random numbers then start from 1, as after every restore.
GameStart captureStart(CGame& game, const plat::headless::Host& host);

// Puts everything of the start back but the NPCs, which each target makes again its own way,
// and empties the ground items, the stores, the missions and the host's records.
void restoreStart(CGame& game, plat::headless::Host& host, const GameStart& start);

// What an input can change of a node of the NPC list: its number, and of its NPC (none where
// it was deleted) the name, number, place, health, state, direction, target, fight style and
// where its talk stands.
struct SNpcState {
    int node = 0;
    bool deleted = false;
    char name[20] = {};
    int index = 0;
    int x = 0;
    int y = 0;
    int hp = 0;
    char state[20] = {};
    int direction = 0;
    bool hasTarget = false;
    int target = 0;
    int style = 0;
    std::size_t talkLines = 0;
    std::size_t talkAt = 0;
    friend bool operator==(const SNpcState&, const SNpcState&) = default;
};

// Every node of the NPC list, into states (its room kept, so that the comparison after each
// input allocates nothing once it has grown).
void npcStates(const CGame& game, std::vector<SNpcState>& states);

// The same in lines of text.
std::string describeNpcs(const CGame& game);

// The game's state in lines of text, the NPCs included.
std::string describeGame(const CGame& game, const plat::headless::Host& host);

}  // namespace fuzz
