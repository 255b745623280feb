// The game started headless on the demo data (build/demo, linked into a fresh folder), for
// the tests of map changes, the NPC roster and the scripts: frames run one by one, map changes
// carried out through the frame states, clicks through the window procedure, the NPC list read
// back.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DataBase.h"
#include "DemoFixture.h"
#include "Game.h"
#include "Log.h"
#include "ItemInfo.h"
#include "Map.h"
#include "RoleNPC.h"
#include "Sound.h"
#include "TestSupport.h"
#include "plat/bytes.h"
#include "plat/headless.h"
#include "plat/window.h"

namespace testsupport {

struct StartedGame {
    DemoDir demo;
    plat::headless::Host* host = nullptr;
    std::unique_ptr<CGame> game;

    // Changes to the demo's files (demo.own, demo.remove) go before Start.
    bool Start() {
        host = &plat::headless::install();
        s_nFadeCount = 0;
        CSound::s_bEnabled = false;  // as at program start
        game = std::make_unique<CGame>();
        if (!game->Init(nullptr, 1)) return false;
        // The window procedure routes input to the game from here on.
        plat::sendMessage(game->m_hWnd, UM_SETGAME, reinterpret_cast<plat::WParam>(game.get()), 0);
        return true;
    }
    ~StartedGame() {
        game.reset();
        g_pGame = nullptr;
    }

    // Runs frames until the state is reached; the number of frames, or -1 after `limit`.
    int RunTo(int state, int limit = 40) {
        for (int n = 1; n <= limit; ++n) {
            game->RunFrame();
            if (game->m_nState == state) return n;
        }
        return -1;
    }
    // A map change carried out through the frames, up to the play state.
    bool Enter(const char* map, int x, int y, int direction, int newGame) {
        game->ChangeMap(map, x, y, direction, newGame);
        return RunTo(GS_PLAY) > 0;
    }

    // The cursor at a point of the client area (the 640x480 view).
    void PointAt(plat::Point client) const {
        const plat::Rect r = plat::clientRectOnScreen(game->m_hWnd);
        host->cursor = plat::Point{r.left + client.x, r.top + client.y};
    }
    // A left click at a point of the view, pressed and released through the window procedure.
    void ClickAt(plat::Point client) const {
        PointAt(client);
        plat::sendMessage(game->m_hWnd, plat::WM_LBUTTONDOWN, 1, 0);
        plat::sendMessage(game->m_hWnd, plat::WM_LBUTTONUP, 0, 0);
    }

    // The NPC list as (role number, name), nodes without a role as (number, "").
    std::vector<std::pair<int, std::string>> Npcs() const {
        std::vector<std::pair<int, std::string>> out;
        for (SRoleNode* node = game->m_pNpcList->m_pNext; node; node = node->m_pNext)
            out.emplace_back(node->m_nIndex, node->m_pRole ? node->m_pRole->m_szName : "");
        return out;
    }
    // Where a role built on the cell stands: its frame on the lower left corner of the box.
    plat::Point StandingOn(int cellX, int cellY, int width, int height) const {
        const plat::Point box = game->m_pMap->GetCellPos(cellX, cellY);
        return {box.x + width / 2, box.y + 32 - height / 2};
    }
    // Appends to the game's item database one record named "Idol" of the type 9, which no item
    // has: the database leaves it out. Returns its id.
    int AppendLeftOutItem() const {
        std::string record(SItemInfo::kFileSize, '\0');
        record.replace(0, 4, "Idol");
        plat::le::put32(reinterpret_cast<unsigned char*>(record.data()) + 208, 9);
        writeFile(demo.file("leftout.itm"), std::string("2eti") + std::string(4, '\0') + record);
        EXPECT_TRUE(game->m_pItemDB->Load(demo.file("leftout.itm").c_str(), 8, SItemInfo::kMagic));
        return game->m_pItemDB->GetMaxID();
    }
    // Lines of GameEngine.log that contain the text.
    int LogLines(const std::string& text) const {
        const std::string all = readFile(demo.file(CLog::kFileName));
        int n = 0;
        for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
        return n;
    }
};

}  // namespace testsupport
