// Keys and clicks reaching the game from the window procedure, routed by the frame state.
#include "Game.h"
#include "Graph.h"
#include "MenuPanels.h"
#include "Panel.h"

plat::LResult CGame::OnKeyDown(plat::WParam key) {
    if (m_nState == GS_FADE) return 1;  // every key waits for the fade to end

    if (key == static_cast<plat::WParam>(plat::VK_ESCAPE)) {
        switch (m_nState) {
        case GS_PLAY:
            ShowGameMenu();
            break;
        case GS_GAME_MENU:
        case GS_LOAD:
        case GS_BOSS_KEY:
            m_nState = m_fade.m_nNextState;
            break;
        case GS_SAVE:
        case GS_MESSAGE:
            m_nState = GS_PLAY;
            break;
        case GS_INFO_PAGE:
            m_nState = GS_PLAY;
            m_nOpenPage = 0;
            break;
        default:
            break;
        }
        return 1;
    }

    if (key == static_cast<plat::WParam>(plat::VK_F11)) {
        plat::trace("Start to screen shot\n");
        SaveScreenshot();
        return 1;
    }

    if (key == static_cast<plat::WParam>(plat::VK_F9)) {
        if (m_nState == GS_BOSS_KEY) {
            m_nState = m_fade.m_nNextState;
        } else {
            plat::trace("Press F9\n");
            ShowBossKey();
        }
        return 1;
    }
    return 1;
}

void CGame::OnLButtonDown() {
    switch (m_nState) {
    case GS_FADE:
        // A click during the fade-in of a shown picture ends the fade-in on the next frame.
        if (m_fade.m_nMode == 2 && m_fade.m_nLevel > 0 && !m_fade.m_bDarken) m_fade.m_nLevel = 0;
        break;
    case GS_DEAD:
    case GS_SPARE_21:
    case GS_ENDING:
        m_bMusicStarted = 0;
        StartFade(1, GS_MAIN_MENU);
        m_pGraph->ClearBitmapCache(0);
        m_pGraph->ClearBitmapCache(1);
        break;
    case GS_CREDITS:
        StartFade(1, GS_MAIN_MENU);
        break;
    case GS_MAIN_MENU:
        switch (m_pMainMenuPanel->GetButtonAtCursor()) {
        case 0:
            // A new game in the village, at its start cell, facing down.
            ChangeMap("main.map", -1, -1, 5, 1);
            break;
        case 2:
            ShowCredits();
            break;
        case 3:
            StartFade(1, GS_QUIT);
            break;
        default:
            break;
        }
        break;
    case GS_GAME_MENU:
        switch (m_pMenuPanel->GetButtonAtCursor()) {
        case 0:
            m_nState = GS_PLAY;
            m_bPollMouse = 0;
            break;
        case 4:
            m_bMusicStarted = 0;
            StartFade(1, GS_MAIN_MENU);
            delete m_pTutorialPanel;
            m_pTutorialPanel = nullptr;
            m_pGraph->ClearBitmapCache(0);
            m_pGraph->ClearBitmapCache(1);
            break;
        default:
            break;
        }
        break;
    case GS_BOSS_KEY:
        m_nState = m_fade.m_nNextState;
        break;
    default:
        break;
    }
}

void CGame::OnLButtonUp() { m_bPollMouse = 1; }

void CGame::OnRButtonDown() {}
