// The frame state machine: one call of RunFrame per frame draws the current state's picture
// into the back buffer, then the tip box, then presents. Fades darken the temp surface's
// snapshot step by step; start-up pictures are shown pictures (fade-in, hold, fade-out).
#include <cstring>

#include "Game.h"
#include "Graph.h"
#include "Log.h"
#include "MVDShow.h"
#include "MenuPanels.h"
#include "Panel.h"
#include "PlayerPanel.h"
#include "Talk.h"
#include "Tip.h"
#include "plat/dc.h"
#include "plat/surface.h"

int s_nFadeCount = 0;

namespace {

constexpr plat::Colour kNoticeColour = plat::rgb(218, 62, 2);

}  // namespace

// Copies the whole 640x480 temp surface over the back buffer, so each overlay state starts its
// frame from the same saved scene and its panel is drawn on top of it. If either surface is
// missing, nothing is copied.
void CGame::CopyTempToBack() {
    plat::Surface* back = m_pGraph->m_pSurface[SURFACE_BACK];
    plat::Surface* temp = m_pGraph->m_pSurface[SURFACE_TEMP];
    if (back && temp) back->bltFast(0, 0, *temp, plat::Rect{0, 0, 640, 480}, 0);
}

// Saves the back buffer into the temp surface; the fades then redraw from that saved picture each
// frame. Returns false, copying nothing, when either surface is missing.
bool CGame::CopyBackToTemp() {
    plat::Surface* back = m_pGraph->m_pSurface[SURFACE_BACK];
    plat::Surface* temp = m_pGraph->m_pSurface[SURFACE_TEMP];
    if (!back || !temp) return false;
    temp->bltFast(0, 0, *back, plat::Rect{0, 0, 640, 480}, 0);
    return true;
}

// m_bMusicStarted guards this, so a state that calls it every frame opens its track only on the
// first frame.
void CGame::PlayMusicOnce(const char* path) {
    if (m_bMusicStarted) return;
    // The result is the player's matter: a track that cannot be opened means silence, and the
    // flag keeps it from being tried again on this screen.
    m_pMusic->Open(m_hWnd, path);
    m_pMusic->Play(m_hWnd, true);
    m_bMusicStarted = 1;
}

// A m_nFadeRequest of 2 means no fade is pending. Otherwise it fades the current state in with the
// requested mode. The caller returns without presenting, so the fade's first frame is the first
// one shown. For example, a darkening fade (mode 1) ends with the request set to 0. The next
// state's first frame then starts a mode-0 fade back into itself, and that fade's end sets the
// request to 2.
bool CGame::StartDueFadeIn() {
    if (m_nFadeRequest == 2) return false;
    StartFade(m_nFadeRequest, m_nState);
    return true;
}

// Clears the back buffer to black and draws the text in white four times, each one pixel off the
// centre. The orange copy drawn last at the centre is then ringed by a white outline.
void CGame::DrawLoadingNotice(const char* text) {
    plat::Surface* back = m_pGraph->m_pSurface[SURFACE_BACK];
    if (back) back->fill(nullptr, 0);
    const plat::Point outline[4] = {{319, 240}, {321, 240}, {320, 239}, {320, 241}};
    for (const plat::Point& p : outline)
        m_pGraph->DrawText(text, p.x, p.y, SURFACE_BACK, plat::TA_CENTER, plat::rgb(255, 255, 255));
    m_pGraph->DrawText(text, 320, 240, SURFACE_BACK, plat::TA_CENTER, kNoticeColour);
}

// Every return, including the early ones that skip the tip and Present, still writes the status
// line through the destructor.
void CGame::RunFrame() {
    // The status line once the frame is done, whichever way the frame ends.
    struct StatusAtEnd {
        CGame* game;
        ~StatusAtEnd() { game->WriteE2EStatus(); }
    } statusAtEnd{this};
    switch (m_nState) {
    case GS_LOGO: {
        // s_nFadeCount indexes the logo pictures. It rises when a picture's fade ends, or at once
        // for an empty, "null" or missing picture. At 5 the main menu takes over.
        int i = s_nFadeCount;
        if (i >= 5) {
            plat::showCursor(true);
            plat::setCursorPos(320, 195);
            m_nState = GS_MAIN_MENU;
            break;
        }
        const char* pic = m_szLogoPics[i];
        if (pic[0] == 0 || std::strcmp(pic, "null") == 0) {
            ++s_nFadeCount;
            break;
        }
        char trace[96];
        std::snprintf(trace, sizeof trace, "bgindex=%d,pic path=%s\n", i, pic);
        plat::trace(trace);
        ShowPicture(pic, GS_LOGO);
        // On success ShowPicture has switched to GS_FADE. That fade's own end raises the count and
        // returns to GS_LOGO for the next picture.
        if (m_nState == GS_LOGO) ++s_nFadeCount;  // not found: skipped like an empty reference
        break;
    }
    case GS_FADE: {
        SFade& f = m_fade;
        plat::Surface* back = m_pGraph->m_pSurface[SURFACE_BACK];
        plat::Surface* temp = m_pGraph->m_pSurface[SURFACE_TEMP];
        int w = f.m_rcSrc.right;
        int h = f.m_rcSrc.bottom;
        // Centres the source rectangle: a 400x300 picture lands at (120, 90). Pixels keyed out, or
        // outside the picture, keep what the back buffer already held.
        if (back && temp) back->bltFast((640 - w) / 2, (480 - h) / 2, *temp, f.m_rcSrc, plat::kBltSrcColourKey);
        if (f.m_nLevel > 0) m_pGraph->DarkenRect(SURFACE_BACK, 0, 0, 640, 480, f.m_nLevel);
        // The level moves 4 per frame. Mode 0 starts at 31 and brightens: 31, 27, … 3, -1, then
        // ends.
        if (f.m_bDarken) f.m_nLevel += 4;
        if (f.m_nLevel > 0 && !f.m_bDarken) f.m_nLevel -= 4;
        // Mode 1 darkens from 0 until the level passes 31 (28 becomes 32 and ends). Mode 2 must
        // reach 51 instead.
        if (f.m_nLevel >= 31 && (f.m_nMode == 1 || (f.m_nMode == 2 && f.m_nLevel >= 51))) {
            ++s_nFadeCount;
            m_nFadeRequest = 0;
            m_nState = f.m_nNextState;
        } else if (f.m_nLevel <= 0 && !f.m_bDarken) {
            if (f.m_nMode == 0) {
                ++s_nFadeCount;
                m_nFadeRequest = 2;
                m_nState = f.m_nNextState;
            } else if (f.m_nMode == 2) {
                // A shown picture holds here: climbing from -160 by 4 takes 40 frames with no
                // darkening before it starts fading out.
                f.m_nLevel = -160;
            }
            f.m_bDarken = 1;
        }
        break;
    }
    case GS_MAIN_MENU:
        PlayMusicOnce(m_szMenuMusic);
        m_pMainMenuPanel->UpdateHover();
        m_pMainMenuPanel->Draw();
        // A pending fade-in takes this frame over: no tip and no Present until GS_FADE runs.
        if (StartDueFadeIn()) return;
        break;
    case GS_CREDITS:
    case GS_ENDING: {
        PlayMusicOnce(m_nState == GS_CREDITS ? m_szCreditMusic : m_szEndMusic);
        plat::Surface* back = m_pGraph->m_pSurface[SURFACE_BACK];
        plat::Surface* ground = m_pGraph->m_pSurface[SURFACE_GROUND];
        if (back && ground) back->bltFast(0, 0, *ground, plat::Rect{0, 0, 640, 480}, 0);
        if (StartDueFadeIn()) return;
        break;
    }
    case GS_PLAY:
        // A false result means the play frame must not be presented.
        if (!RunPlayFrame()) return;
        break;
    case GS_TALK:
        // The talk screen was drawn into the temp surface when the talk began.
        CopyTempToBack();
        if (m_pTalk) {
            m_pTalk->UpdateHover();
            m_pTalk->DrawButtons();
        }
        break;
    case GS_GAME_MENU:
        CopyTempToBack();
        m_pMenuPanel->UpdateHover();
        m_pMenuPanel->Draw();
        break;
    case GS_SAVE:
    case GS_LOAD:
        CopyTempToBack();
        m_pSavePanel->UpdateHover();
        m_pSavePanel->Draw();
        break;
    case GS_MESSAGE:
        CopyTempToBack();
        m_pDlgPanel->UpdateHover();
        m_pDlgPanel->Draw();
        break;
    case GS_INFO_PAGE:
        CopyTempToBack();
        m_pDlgPanel->UpdateHover();
        m_pDlgPanel->Draw();
        if (m_pPlayerPanel) {
            m_pPlayerPanel->UpdateHover();
            m_pPlayerPanel->Draw();
        }
        break;
    case GS_PACKS:
        CopyTempToBack();
        DrawPacks();
        break;
    case GS_DEAD:
    case GS_SPARE_21:
        CopyTempToBack();
        break;
    // The boss screen shows the loaded picture, or plain black when its surface could not be
    // created.
    case GS_BOSS_KEY:
        if (plat::Surface* back = m_pGraph->m_pSurface[SURFACE_BACK]) {
            if (m_pBossSurface)
                back->bltFast(0, 0, *m_pBossSurface, plat::Rect{0, 0, 640, 480}, 0);
            else
                back->fill(nullptr, 0);
        }
        break;
    case GS_QUIT:
        Quit();
        break;
    case GS_MAP_LOADING:
        // The notice is presented this frame and the map is entered on the next one, so the notice
        // is on screen while EnterMap runs.
        DrawLoadingNotice("Loading map, please wait...");
        m_nState = GS_ENTER_MAP;
        break;
    case GS_ENTER_MAP:
        // A failed entry has shown its box and destroyed the window: nothing is presented.
        if (!EnterMap()) return;
        break;
    case GS_GAME_LOADING:
        DrawLoadingNotice("Loading game, please wait...");
        m_nState = GS_LOAD_GAME;
        break;
    case GS_LOAD_GAME: {
        // The result is negative when entry failed and the window is gone, 0 when the slot no
        // longer loads, and otherwise the load went ahead.
        const int loaded = LoadGame();
        // A failed map entry has shown its box and destroyed the window.
        if (loaded < 0) return;
        if (loaded == 0) {
            // The file changed after it was chosen and no longer passes: back to the load panel
            // instead of trying again every frame. The temp surface still holds the panel's
            // scene from before the fade.
            m_pLog->Write("the load of slot %d was given up", m_nLoadSlot);
            m_nState = GS_LOAD;
            SetSlotCaptions("<3Load Game/>");
            ShowTip(kSaveUnreadable);
            CopyTempToBack();
            m_pSavePanel->UpdateHover();
            m_pSavePanel->Draw();
        }
        break;
    }
    case GS_SPARE_11:
    default:
        // The back buffer keeps the previous frame.
        break;
    }

    // The tip is drawn after the state's picture so that it lies on top of it. It is drawn only
    // while its timer runs.
    if (m_pGraph->m_pTip && m_pGraph->m_pTip->m_nTimer != 0) m_pGraph->m_pTip->Draw(m_pGraph);
    Present();
}

void CGame::Present() {
    plat::Surface* primary = m_pGraph->m_pSurface[SURFACE_PRIMARY];
    plat::Surface* back = m_pGraph->m_pSurface[SURFACE_BACK];
    if (!primary || !back) return;
    // In a window, the top-left part of the back buffer, as large as the client area, is copied to
    // the client area's place on the screen. A lost surface is restored and redrawn on the next
    // frame.
    if (m_bWindowMode) {
        plat::Rect client = plat::clientRectOnScreen(m_hWnd);
        plat::Rect source{0, 0, client.width(), client.height()};
        if (primary->bltFast(client.left, client.top, *back, source, 0) == plat::kSurfaceLost) {
            primary->restore();
            back->restore();
        }
    } else if (primary->flip() == plat::kSurfaceLost) {
        m_pGraph->RestoreSurfaces();
    }
}

// Mode 0 brightens the saved frame from level 31. Any other mode darkens it from 0 as mode 1, so
// mode 2 only ever comes from ShowPicture.
void CGame::StartFade(int mode, int nextState) {
    CopyBackToTemp();
    m_fade.m_rcSrc = plat::Rect{0, 0, 640, 480};
    m_fade.m_nNextState = nextState;
    if (mode == 0) {
        m_fade.m_nMode = 0;
        m_fade.m_nLevel = 31;
        m_fade.m_bDarken = 0;
    } else {
        m_fade.m_nMode = 1;
        m_fade.m_nLevel = 0;
        m_fade.m_bDarken = 1;
    }
    m_nState = GS_FADE;
}

void CGame::ShowPicture(const char* picRef, int nextState) {
    int package = -1;
    char name[256] = {};
    const bool parsed = ParsePicRef(picRef, package, name);
    if (parsed && package < 0) m_pLog->Write("picture %s names no graphics package", picRef);
    int width = 0, height = 0;
    // With no package or no readable bitmap, the state moves straight on and there is no fade.
    if (package < 0 || !m_pGraph->GetBitmapSize(package, name, width, height)) {
        m_nState = nextState;
        return;
    }
    m_pGraph->DrawBitmapOnSurface(package, name, SURFACE_TEMP, 0, 0, 0);
    // The picture is drawn at the temp surface's origin, and its size becomes the source rectangle
    // that GS_FADE centres on the screen.
    m_fade.m_rcSrc = plat::Rect{0, 0, width, height};
    m_fade.m_nNextState = nextState;
    m_fade.m_nLevel = 31;
    m_fade.m_bDarken = 0;
    m_fade.m_nMode = 2;
    m_nState = GS_FADE;
}

void CGame::ShowBossKey() {
    // The boss surface is created only once and kept. It is refilled each time because the picture
    // load may fail.
    if (!m_pBossSurface) m_pGraph->CreateSurface(m_pBossSurface, 640, 480);
    if (m_pBossSurface) {
        m_pBossSurface->fill(nullptr, 0);
        m_pGraph->LoadAndDrawBitmap(PACKAGE_UI, "bosskey.bmp", m_pBossSurface.get(), 0, 0, 0);
    }
    // Keeps the state that the boss screen interrupted.
    m_nBossReturnState = m_nState;
    m_nState = GS_BOSS_KEY;
    plat::trace("boss screen start!\n");
}

bool CGame::ShowGameMenu() {
    // The menu state redraws the temp surface every frame, so SnapshotScene runs before the state
    // changes.
    SnapshotScene();
    HidePackPanels();
    if (m_pPlayerPanel) m_pPlayerPanel->CloseSkillPage();
    m_nState = GS_GAME_MENU;
    return true;
}
