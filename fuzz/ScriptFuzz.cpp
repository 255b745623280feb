// Script text of any bytes, loaded, paired and run with every command of the table on one
// game started headless on the demo data, in the village of a new game, so that the commands
// reach the player, the NPCs and the ground items. Each pause is cleared as the talk click
// clears it (an answer into the question's variable first), so every script runs to its end:
// whatever the text, nothing is read or written outside the interpreter's stores, and a
// script never runs back or forever. Between runs the player, the NPCs and the ground items
// start again as the village gave them.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Game.h"
#include "ItemPack.h"
#include "Mission.h"
#include "QpkFormat.h"
#include "Role.h"
#include "Script.h"
#include "Sound.h"
#include "plat/headless.h"

namespace fs = std::filesystem;

namespace {

// A folder of its own holding links to the demo's files, with a script package of our own.
CGame* setUp() {
    char folder[] = "/tmp/fuzz-script-XXXXXX";
    if (!::mkdtemp(folder)) std::abort();
    for (const auto& entry : fs::directory_iterator(VORN_DEMO_DIR)) {
        const std::string name = entry.path().filename().string();
        if (name == "vorn" || name == "launcher" || name == "script.qpk" || name == "screenshot" ||
            name.ends_with(".log"))
            continue;
        fs::create_symlink(entry.path(), fs::path(folder) / name);
    }
    // GameOver saves its screenshot: into a folder of our own, not the build's.
    fs::create_directory(fs::path(folder) / "screenshot");
    if (::chdir(folder) != 0) std::abort();
    auto& host = plat::headless::install();
    host.display.syntheticFont = true;
    CSound::s_bEnabled = false;
    auto* game = new CGame();
    if (!game->Init(nullptr, 1)) std::abort();
    plat::sendMessage(game->m_hWnd, UM_SETGAME, reinterpret_cast<plat::WParam>(game), 0);
    game->ChangeMap("main.map", -1, -1, 5, 1);
    for (int frame = 0; game->m_nState != GS_PLAY; ++frame) {
        if (frame > 40) std::abort();
        game->RunFrame();
    }
    return game;
}

// The roles of the NPC list in order: a script that added or deleted NPCs changes them.
std::vector<CRole*> npcRoles(CGame* game) {
    std::vector<CRole*> roles;
    for (SRoleNode* node = game->m_pNpcList->m_pNext; node; node = node->m_pNext) roles.push_back(node->m_pRole);
    return roles;
}

// The player as the new game made it: its numbers, an empty bag, standing.
void resetPlayer(CGame* game, const SRoleAttr& start) {
    CRole* player = game->m_pPlayer;
    player->SetAttributes(start, new CUserItemPack(9), nullptr);
    game->PlayerStand();
}

// A package of one raw entry "f.gsp": the script's own bytes, as a package may store them.
std::string scriptPackage(const std::string& text) {
    const std::string name = "f.gsp";
    std::string bytes(qpk::kHeaderSize + qpk::kRecordSize + name.size() + 1, '\0');
    auto* p = reinterpret_cast<unsigned char*>(bytes.data());
    std::memcpy(p, qpk::kMagic, 4);
    plat::le::put32(p + qpk::kHeaderDataBase, static_cast<std::uint32_t>(bytes.size()));
    plat::le::put32(p + qpk::kHeaderRootCount, 1);
    SQPKRecord record;
    record.dwSize = record.dwUnpacked = static_cast<std::uint32_t>(text.size());
    record.dwNameLength = static_cast<std::uint32_t>(name.size());
    record.Store(p + qpk::kHeaderSize);
    std::memcpy(p + qpk::kHeaderSize + qpk::kRecordSize, name.data(), name.size());
    return bytes + text;
}

// A plain write: the folder is the fuzzer's own, and a run must not wait for the disk.
void writeFile(const char* name, const std::string& bytes) {
    std::FILE* f = std::fopen(name, "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static CGame* game = setUp();
    static const SRoleAttr start = [] {
        SRoleAttr attr;
        game->m_pPlayer->GetAttributes(attr);
        return attr;
    }();
    static int runs = 0;

    const std::string text(reinterpret_cast<const char*>(data), size);
    writeFile("script.qpk", scriptPackage(text));
    game->m_nState = GS_PLAY;
    game->RunScript("f.gsp", 1);
    // Every run on moves past at least one line, so 150 lines end within 151 rounds.
    for (int round = 0; game->m_pScript; ++round) {
        if (round > CScript::kLines) std::abort();
        if (game->m_pScript->m_bPaused) {
            game->m_pScript->SetVar(game->m_strAskVar, round & 1);
            game->m_pScript->SetPaused(0);
        }
        game->ContinueScript();
    }

    // The village as the new game gave it.
    resetPlayer(game, start);
    static std::vector<CRole*> village = npcRoles(game);
    if (npcRoles(game) != village) {
        if (!game->InitNpcs()) std::abort();
        village = npcRoles(game);
    }
    game->ClearGroundItems();
    // The stores grow with every run: they start again, and so does the log now and then.
    game->m_vecNotes.clear();
    game->m_vecHonour.clear();
    game->m_vecFactions.clear();
    game->m_mapGirlLove.clear();
    game->m_mapVIPInfo.clear();
    game->m_mapFactionEnmity.clear();
    game->m_pMissionSystem->ClearMissions();
    if (++runs % 256 == 0) writeFile("GameEngine.log", "");
    return 0;
}
