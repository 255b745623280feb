// Arbitrary bytes as the NPC file "data\npc.npc". The reader: every record from 1 to the count
// read and one past it refused, each found again by name, its texts ending inside their fields
// and its direction one the roles can face. The roster of a game on a small map: InitNpcs with
// placements of records 1 to the count (at most 24) and one past the end, on cells in and off
// the grid, which must fail and leave the NPCs numbered in order; every NPC's talk, names,
// scripts, drop and steps outside the view; AddNPC of every name and of one no record can hold;
// world steps in which some of them have died out or are dying; then deletions and attacks by
// name, which must leave no role pointing at a deleted NPC. The game is made once; after each
// input its player, stores, ground items, clock and random numbers are put back
// (fuzz/GameState.h), and VORN_FUZZ_CHECK=1 checks that they are (fuzz/FuzzKit.h).
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "FuzzKit.h"
#include "Game.h"
#include "GameState.h"
#include "Graph.h"
#include "Map.h"
#include "MapFormat.h"
#include "NpcFile.h"
#include "PackageWriter.h"
#include "PmgWriter.h"
#include "RoleDesc.h"
#include "RoleNPC.h"
#include "Sound.h"
#include "plat/headless.h"
#include "plat/window.h"

namespace {

constexpr int kMapSize = 4;
constexpr int kMaxPlaced = 24;

fuzz::WorkFolder* g_folder = nullptr;
plat::headless::Host* g_host = nullptr;
CGame* g_game = nullptr;
fuzz::GameStart g_start;

void checkRecord(const SNpcRecord& r) {
    for (const records::Field& f : records::kNpcFields)
        if (f.kind == records::Kind::Text && ::strnlen(records::textMember(r, f), f.width) >= f.width) std::abort();
    if (r.m_nDirection < 0 || r.m_nDirection > 7) std::abort();
}

// Role files for the names the demo's records use most, made by the role writer, and the role
// package with the wolf's pictures: the elder's are missing (each a log line, for every NPC
// made), the wolf's are found.
void writeRoles() {
    std::vector<std::pair<std::string, std::string>> pictures;
    const char* const roles[] = {
        "file wolf.pmg\nfolder wolf\nsize 16 16\nanim stand 1 1\nanim walk 1 1 1\nanim fight 1 1\nanim die 1 1\n",
        "file elder.pmg\nfolder elder\nsize 16 24\nanim stand 1 1 1\n",
    };
    for (const char* text : roles) {
        tools::RoleDescription role;
        std::string error, bytes;
        if (!tools::parseRoleDescription(text, role, error)) std::abort();
        auto sizes = [&](const std::string&, int& w, int& h) {
            w = role.width;
            h = role.height;
            return true;
        };
        if (!tools::encodePmg(role, sizes, bytes, error)) std::abort();
        fuzz::writeFile("data/" + role.file, bytes);
        if (role.folder == "wolf")
            for (const tools::RoleAnimation& anim : role.animations)
                for (int d = 1; d <= 8; ++d)
                    for (int pose = 0; pose < anim.poses(); ++pose)
                        pictures.emplace_back(role.pictureName(anim, d, pose), fuzz::bmp(role.width, role.height, true));
    }
    fuzz::writeFile("role.qpk", tools::packageBytes(tools::treeFromEntries(pictures)));
}

// A grass map of 4 x 4 walkable cells without objects.
void writeMap() {
    SMapHeader h{};
    h.m_dwMagic = SMapHeader::kMagic;
    std::strcpy(h.m_szFileName, "fuzz.map");
    std::strcpy(h.m_szName, "Fuzz");
    h.m_nSize = kMapSize;
    std::strcpy(h.m_szMusic, "field.wav");
    std::string bytes = mapfile::encode(h);
    for (int x = 0; x < kMapSize; ++x)
        for (int y = 0; y < kMapSize; ++y) {
            SMapCell c{};
            c.m_nX = mapfile::boxX(x, y);
            c.m_nY = mapfile::boxY(x, y);
            c.m_nWalk = 1;
            bytes += mapfile::encode(c);
        }
    fuzz::writeFile("map/fuzz.map", bytes);
}

void setUp() {
    g_host = &plat::headless::install();
    g_folder = new fuzz::WorkFolder("npc");
    const fuzz::InFolder in(*g_folder);
    if (::mkdir("data", 0700) != 0 || ::mkdir("map", 0700) != 0) std::abort();
    writeRoles();
    writeMap();
    CSound::SetEnabled(false);
    g_game = new CGame();
    std::strcpy(g_game->m_pGraph->m_szPackage[PACKAGE_ROLE], "role.qpk");
    if (!g_game->m_pMap->Load("map\\fuzz.map", g_game->m_pPlacements)) std::abort();
    g_game->m_mapHeader = g_game->m_pMap->GetHeader();
    g_game->m_pPlayer = new CRole("wolf.pmg", "varlek", 1600, 100, 10, 100, 1);
    g_game->m_pPlayer->m_nMoral = -1;  // type-2 NPCs attack
    g_start = fuzz::captureStart(*g_game, *g_host);
}

// The game as it was made: no NPCs, and the enmity that makes NPCs of faction A attack.
void reset() {
    g_game->DelAllNPCInMap();
    fuzz::restoreStart(*g_game, *g_host, g_start);
    g_game->m_mapFactionEnmity["A"] = 50;
}

// The NPC list in order: numbers from 1, a role or none, each NPC's own number its node's.
int checkList(bool allRoles) {
    int n = 0;
    for (SRoleNode* node = g_game->m_pNpcList->m_pNext; node; node = node->m_pNext) {
        if (node->m_nIndex != ++n) std::abort();
        if (!node->m_pRole) {
            if (allRoles) std::abort();
            continue;
        }
        if (node->m_pRole->m_nIndex != n) std::abort();
    }
    return n;
}

void exercise(CRoleNPC& npc) {
    if (npc.m_listTalk.size() > static_cast<std::size_t>(SNpcRecord::kTalkLines)) std::abort();
    for (const std::string& line : npc.m_listTalk)
        if (line.size() >= SNpcRecord::kTalkWidth || line == SNpcRecord::kEndOfTalk) std::abort();
    if (!npc.m_listTalk.empty() && npc.m_itCurLine == npc.m_listTalk.end()) std::abort();
    char name[CRoleNPC::kDisplayNameSize + 8];
    std::memset(name, 0x7F, sizeof name);
    npc.GetDisplayName(name, true);
    if (::strnlen(name, sizeof name) >= CRoleNPC::kDisplayNameSize) std::abort();
    char script[17];
    if (npc.GetClickScript(script) && ::strnlen(script, sizeof script) > SNpcRecord::kClickScriptUsed) std::abort();
    if (npc.GetDeathScript(script) && ::strnlen(script, sizeof script) >= 15) std::abort();
    const int drop = npc.ChooseDrop();
    if (drop != npc.m_nDrops[0] && drop != npc.m_nDrops[1] && drop != npc.m_nDrops[2] && drop != npc.m_nDrops[3])
        std::abort();
    npc.WalkTo(npc.m_nX + 50, npc.m_nY - 30, "walk");
    for (int i = 0; i < 6; ++i) npc.UpdateOffscreen(i != 3);
    npc.SetStateDir(npc.m_nDirection, "stand");
    if (npc.m_nDirection < 1 || npc.m_nDirection > 8) std::abort();
}

void runInput(const std::uint8_t* data, std::size_t size) {
    fuzz::writeFile("data/npc.npc", std::string_view(reinterpret_cast<const char*>(data), size));

    // The reader.
    std::vector<std::string> names;
    int count = -1;
    {
        CNpcFile file;
        if (file.Open("data\\npc.npc")) {
            count = file.Count();
            const long long whole = (static_cast<long long>(size) - 8) / static_cast<long long>(SNpcRecord::kFileSize);
            if (count != whole) std::abort();
            for (int k = 1; k <= count + 1; ++k) {
                SNpcRecord r{};
                const bool read = file.Read(k, r);
                if (read != (k <= count)) std::abort();
                if (!read) continue;
                checkRecord(r);
                SNpcRecord found{};
                if (!file.Find(r.m_szName, found)) std::abort();
                checkRecord(found);
                if (std::strcmp(found.m_szName, r.m_szName) != 0) std::abort();
                if (k <= kMaxPlaced) names.emplace_back(r.m_szName);
            }
            SNpcRecord none{};
            if (file.Read(0, none)) std::abort();
        } else if (size >= 8 && data[0] == 0x34 && data[1] == 0x43 && data[2] == 0x50 && data[3] == 0x4E) {
            std::abort();  // a file with the magic opens
        }
    }

    // The roster: the placed records, then one past the end, which fails.
    CGame& game = *g_game;
    game.DelAllNPCInMap();
    game.m_pPlacements.clear();
    const int placed = count < 0 ? 0 : (count < kMaxPlaced ? count : kMaxPlaced);
    for (int k = 1; k <= placed; ++k) game.m_pPlacements.push_back(SNpcPlacement{k, k % 7 - 2, (k * 3) % 8 - 2});
    game.m_pPlacements.push_back(SNpcPlacement{count + 1, 1, 1});
    if (game.InitNpcs()) std::abort();
    if (checkList(true) != placed) std::abort();
    for (int n = 1; n <= placed; ++n) {
        CRoleNPC* npc = game.GetNpc(n);
        if (!npc) std::abort();
        exercise(*npc);
        if (npc->GetFightStyle() == 1 && npc->m_pTarget != game.m_pPlayer) std::abort();
    }

    // Added by name: every name the file holds is found; the list grows by one node each.
    int nodes = placed;
    for (const std::string& name : names) {
        if (!game.AddNPC(name.c_str(), nodes % 9 - 3, 2)) std::abort();
        if (checkList(true) != ++nodes) std::abort();
        exercise(*game.GetNpc(nodes));
    }
    // No record holds a name longer than its field.
    if (game.AddNPC(std::string(25, 'n').c_str(), 0, 0)) std::abort();
    if (checkList(true) != nodes) std::abort();

    // World steps on them, with the camera on the player: every third NPC has died out and
    // ends in the first step (its drop, death script, enmity and moral from the record; no
    // script can run here, and each failure's box is answered), every fifth is dying.
    game.m_nState = GS_PLAY;
    for (int n = 1; n <= nodes; ++n) {
        CRoleNPC* npc = game.GetNpc(n);
        if (n % 3 == 0) std::strcpy(npc->m_szState, "dieout");
        else if (n % 5 == 0) npc->m_nHP = 0;
    }
    for (int step = 0; step < 3; ++step) {
        const plat::Point camera = game.m_pPlayer->GetViewOrigin();
        game.m_nCameraX = camera.x;
        game.m_nCameraY = camera.y;
        game.Update();
        game.UpdateHover();
        for (int n = 3; n <= nodes; n += 3)
            if (game.GetNpc(n)) std::abort();  // ended, its node kept
        if (checkList(false) != nodes) std::abort();
    }
    for (SRoleNode* node = game.m_pDrawList->m_pNext; node; node = node->m_pNext)
        if (node->m_pRole && node->m_pRole != game.m_pPlayer && game.GetNpc(node->m_nIndex) != node->m_pRole) std::abort();
    for (plat::Message m; plat::peekMessage(m);) plat::getMessage(m);
    g_host->boxes.clear();
    game.m_nState = GS_LOGO;

    // The player aims at the first NPC, every NPC at the player or at the first; then
    // deletions by name and attacks by name.
    if (CRoleNPC* first = game.GetNpc(1)) {
        game.m_pPlayer->SetTarget(1, first);
        for (int n = 2; n <= nodes; ++n)
            if (CRoleNPC* npc = game.GetNpc(n)) npc->SetTarget(n % 2 ? 1 : 0, n % 2 ? first : game.m_pPlayer);
        game.SetNPCAttack(first->m_szName);
        const std::string name = first->m_szName;
        game.DelNPC(name.c_str());
        if (game.FindNPC(name.c_str())) std::abort();
        if (game.m_pPlayer->GetTarget()) std::abort();
        for (int n = 1; n <= nodes; ++n)
            if (CRoleNPC* npc = game.GetNpc(n)) {
                if (std::strcmp(npc->m_szName, name.c_str()) == 0) std::abort();
                if (npc->GetTarget() && npc->GetTarget() != game.m_pPlayer) std::abort();
                npc->Update(0xFFFF0001);
            }
        if (checkList(false) != nodes) std::abort();
    }
    game.DelAllNPCInMap();
    if (game.m_pNpcList->m_pNext) std::abort();
    game.m_pPlayer->Update(0xFFFF0001);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::noLeakCheckPerInput(argc, argv);
    setUp();
    const fuzz::InFolder in(*g_folder);
    reset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::InFolder in(*g_folder);
    fuzz::runInput([&] { runInput(data, size); }, reset, [] { return fuzz::describeGame(*g_game, *g_host); });
    return 0;
}
