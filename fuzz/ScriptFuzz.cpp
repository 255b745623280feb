// Script text of any bytes, loaded, paired and run with every command of the table on one
// game started headless on the demo data, in the village of a new game, so that the commands
// reach the player, the NPCs and the ground items. Each pause is cleared as the talk click
// clears it (an answer into the question's variable first), so every script runs to its end:
// whatever the text, nothing is read or written outside the interpreter's stores, and a
// script never runs back or forever.
//
// The game starts once. After each script the game is put back as the village gave it: the
// player's numbers, skills, bag and equipment, the NPCs (made again from the map's placements
// when a script changed any of them), the ground items, the stores and missions, the talk box,
// tutorial, tip, rain, fade and state, the clocks and the random numbers. Map changes are
// asked for but never carried out (no frame runs), so the village stays the map. The pictures
// the renderer keeps are a cache and stay. VORN_FUZZ_CHECK=1 checks that this state is the
// same after every script (fuzz/FuzzKit.h).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzKit.h"
#include "Game.h"
#include "GameState.h"
#include "MVDShow.h"
#include "NpcFile.h"
#include "QpkFormat.h"
#include "RoleNPC.h"
#include "Script.h"
#include "Sound.h"
#include "plat/bytes.h"
#include "plat/file.h"
#include "plat/headless.h"
#include "plat/headless_audio.h"
#include "plat/system.h"

namespace fs = std::filesystem;

namespace {

fuzz::WorkFolder* g_folder = nullptr;
plat::headless::Host* g_host = nullptr;
CGame* g_game = nullptr;

fuzz::GameStart g_start;  // what the village gave
std::vector<fuzz::SNpcState> g_villageNpcs;  // the NPC list as the village gave it
std::vector<fuzz::SNpcState> g_npcs;          // and as a script left it
std::string g_villageTrack;                   // the host path of the village's music

// A package of one raw entry "f.gsp": the script's own bytes, as a package may store them.
std::string scriptPackage(const std::uint8_t* data, std::size_t size) {
    const std::string name = "f.gsp";
    std::string bytes(qpk::kHeaderSize + qpk::kRecordSize + name.size() + 1, '\0');
    auto* p = reinterpret_cast<unsigned char*>(bytes.data());
    std::memcpy(p, qpk::kMagic, 4);
    plat::le::put32(p + qpk::kHeaderDataBase, static_cast<std::uint32_t>(bytes.size()));
    plat::le::put32(p + qpk::kHeaderRootCount, 1);
    SQPKRecord record;
    record.dwSize = record.dwUnpacked = static_cast<std::uint32_t>(size);
    record.dwNameLength = static_cast<std::uint32_t>(name.size());
    record.Store(p + qpk::kHeaderSize);
    std::memcpy(p + qpk::kHeaderSize + qpk::kRecordSize, name.data(), name.size());
    bytes.append(reinterpret_cast<const char*>(data), size);
    return bytes;
}

// The first 16 KB of a demo track's samples in a WAV file of its own: opening a track reads
// the whole file, and the demo's tracks are megabytes, which the fuzzer need not copy for every
// script that plays music.
std::string shortTrack(const fs::path& track) {
    auto bytes = plat::readFile(track.string());
    if (!bytes || bytes->size() < 12) std::abort();
    std::string wav(bytes->begin(), bytes->end());
    for (std::size_t at = 12; at + 8 <= wav.size();) {
        auto* chunk = reinterpret_cast<unsigned char*>(wav.data() + at);
        const std::uint32_t size = plat::le::u32(chunk + 4);
        if (std::memcmp(chunk, "data", 4) == 0) {
            const std::uint32_t kept = size < 16384 ? size : 16384;
            plat::le::put32(chunk + 4, kept);
            wav.resize(at + 8 + kept);
            plat::le::put32(reinterpret_cast<unsigned char*>(wav.data()) + 4, static_cast<std::uint32_t>(wav.size() - 8));
            return wav;
        }
        at += 8 + size + (size & 1);
    }
    std::abort();
}

// The game in a folder of its own holding links to the demo's files (its music shortened),
// with a script package of our own and a screenshot folder for GameOver; the game stands in
// the village of a new game.
void setUp() {
    g_folder = new fuzz::WorkFolder("script");
    g_folder->enter();
    const fs::path folder = g_folder->path();
    for (const auto& entry : fs::directory_iterator(VORN_DEMO_DIR)) {
        const std::string name = entry.path().filename().string();
        if (name == "vorn" || name == "launcher" || name == "script.qpk" || name == "screenshot" || name == "music" ||
            name.ends_with(".log"))
            continue;
        fs::create_symlink(entry.path(), folder / name);
    }
    fs::create_directory(folder / "screenshot");
    fs::create_directory(folder / "music");
    for (const auto& track : fs::directory_iterator(fs::path(VORN_DEMO_DIR) / "music"))
        fuzz::writeFile((folder / "music" / track.path().filename()).string(), shortTrack(track.path()));
    g_host = &plat::headless::install();
    g_host->display.syntheticFont = true;
    CSound::s_bEnabled = false;
    g_game = new CGame();
    if (!g_game->Init(nullptr, 1)) std::abort();
    plat::sendMessage(g_game->m_hWnd, UM_SETGAME, reinterpret_cast<plat::WParam>(g_game), 0);
    g_game->ChangeMap("main.map", -1, -1, 5, 1);
    for (int frame = 0; g_game->m_nState != GS_PLAY; ++frame) {
        if (frame > 40) std::abort();
        g_game->RunFrame();
    }
    // The draw list is made again by every frame; between scripts it is empty.
    g_game->ClearDrawList();
    // The village's track, as the map started it.
    for (const plat::headless::MusicRecord& m : plat::headless::audio().music)
        if (m.kind == plat::headless::MusicRecord::Open) g_villageTrack = m.path;
    fuzz::clearRecords(*g_host);

    g_start = fuzz::captureStart(*g_game, *g_host);
    fuzz::npcStates(*g_game, g_villageNpcs);
    g_folder->leave();
}

void runScript(const std::uint8_t* data, std::size_t size) {
    CGame& game = *g_game;
    fuzz::writeFile("script.qpk", scriptPackage(data, size));
    game.RunScript("f.gsp", 1);
    // Every run on moves past at least one line, so 150 lines end within 151 rounds.
    for (int round = 0; game.m_pScript; ++round) {
        if (round > CScript::kLines) std::abort();
        if (game.m_pScript->m_bPaused) {
            game.m_pScript->SetVar(game.m_strAskVar, round & 1);
            game.m_pScript->SetPaused(0);
        }
        game.ContinueScript();
    }
}

// The village's NPCs back after a script changed some of them: every NPC whose node is not as
// the village gave it, and every NPC added past the placements, is deleted as DelNPC deletes
// it (by its name, after it has been dropped as the target of every role); the list is cut to
// the placements and made whole again, and each node without an NPC gets the NPC of its
// placement, as InitNpcs makes it. Making the village's eleven NPCs again for every such script
// was a fifth of the target's time. Where that does not give the village back (an NPC that lost
// its target to one deleted here), the whole roster is made again.
void restoreVillageNpcs() {
    CGame& game = *g_game;
    std::vector<std::string> changed;
    std::size_t k = 0;
    for (SRoleNode* node = game.m_pNpcList->m_pNext; node; node = node->m_pNext, ++k)
        if (node->m_pRole && (k >= g_villageNpcs.size() || !(g_npcs[k] == g_villageNpcs[k])))
            changed.emplace_back(node->m_pRole->m_szName);
    for (const std::string& name : changed) game.DelNPC(name.c_str());

    CNpcFile file;
    if (!file.Open("data\\npc.npc")) std::abort();
    SRoleNode* last = game.m_pNpcList;
    int number = 0;
    for (const SNpcPlacement& p : game.m_pPlacements) {
        ++number;
        if (!last->m_pNext) last->m_pNext = new SRoleNode{nullptr, nullptr, number};
        SRoleNode* node = last->m_pNext;
        if (!node->m_pRole) {
            SNpcRecord record{};
            if (!file.Read(p.m_nRecord, record)) std::abort();
            node->m_pRole = game.MakeNpc(record, p.m_nX, p.m_nY, number);
        }
        last = node;
    }
    for (SRoleNode* node = last->m_pNext; node;) {
        if (node->m_pRole) std::abort();  // every NPC past the placements was deleted above
        SRoleNode* next = node->m_pNext;
        delete node;
        node = next;
    }
    last->m_pNext = nullptr;

    fuzz::npcStates(game, g_npcs);
    if (!(g_npcs == g_villageNpcs) && !game.InitNpcs()) std::abort();
}

// The village as the new game gave it, its NPCs made again where a script changed them (their
// hostility follows the stores and the player's moral, which are back by then), and the
// screenshot folder empty again: the host's clock stands still, so that every GameOver's shot
// has the same name, and each shot left there would make the next one try one more name (each
// try a whole file written) up to the game's limit of names.
void reset() {
    for (const auto& shot : fs::directory_iterator(fs::path(g_folder->path()) / "screenshot")) fs::remove(shot.path());
    // A script that did anything to the music (played a track, or ran the village's to its
    // end) leaves the village's track playing from its start again, as every script finds it.
    if (!plat::headless::audio().music.empty()) {
        g_game->m_pMusic->Close();
        if (!g_villageTrack.empty()) {
            g_game->m_pMusic->Open(g_game->m_hWnd, g_villageTrack.c_str());
            g_game->m_pMusic->Play(g_game->m_hWnd, true);
        }
    }
    fuzz::restoreStart(*g_game, *g_host, g_start);
    fuzz::npcStates(*g_game, g_npcs);
    if (!(g_npcs == g_villageNpcs)) {
        restoreVillageNpcs();
        fuzz::clearRecords(*g_host);
        plat::srand(1);
    }
}

std::string describe() { return fuzz::describeGame(*g_game, *g_host); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::noLeakCheckPerInput(argc, argv);
    setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::InFolder in(*g_folder);
    fuzz::runInput([&] { runScript(data, size); }, reset, describe);
    return 0;
}
