// The main window of the game: its class, creation in window or full-screen mode, the desktop
// depth switch, the message loop and the window procedure.
#include <cstdint>

#include "Game.h"
#include "GameIcon.h"
#include "MessageLoop.h"
#include "MVDShow.h"
#include "plat/system.h"

// Null until WndProc receives UM_SETGAME from Run, so messages that arrive earlier, such as those
// during creation, reach no game handler and go only to defWindowProc.
CGame* g_pGame = nullptr;

bool CGame::CreateMainWindow(void* /*hInstance*/, int nCmdShow, int bWindowMode) {
    plat::WindowClass wc;
    wc.name = "VoZEDI";
    wc.proc = &CGame::WndProc;
    wc.cursor = m_hCursor;  // null: the standard arrow
    wc.icon = &GameIcon();  // the program's icon
    plat::registerWindowClass(wc);  // a failure shows up as a failed creation

    if (bWindowMode) {
        // These values centre the window on the screen. On a 1920x1080 screen, x = (1920-640)/2 =
        // 640 and y = 300. The outer size adds both frame borders and the caption so that the
        // client area stays 640x480.
        int x = (plat::screenWidth() - 640) / 2;
        int y = (plat::screenHeight() - 480) / 2;
        m_hWnd = plat::createWindow("VoZEDI", "Kestrune", plat::WindowStyle::Overlapped, x, y,
                                    640 + 2 * plat::frameWidth(),
                                    480 + 2 * plat::frameHeight() + plat::captionHeight());
    } else {
        m_hWnd = plat::createWindow("VoZEDI", "Kestrune", plat::WindowStyle::Popup, 0, 0, plat::screenWidth(),
                                    plat::screenHeight());
    }
    if (!m_hWnd) return false;
    plat::showWindow(m_hWnd, nCmdShow != 0);
    plat::updateWindow(m_hWnd);
    return true;
}

// m_nDesktopBpp takes the desktop depth whenever a positive one is read. Only a depth that differs
// from the request leads to a change, and that change's result is returned.
bool CGame::ChangeDisplayBitsPerPel(int bitsPerPixel) {
    int current = plat::desktopBitsPerPixel();
    if (current > 0) {
        m_nDesktopBpp = current;
        if (current != bitsPerPixel) return plat::changeDesktopBitsPerPixel(bitsPerPixel);
    }
    plat::trace("cgame::ChangeDisplayBitsPerPel failed.\n");
    return false;
}

int CGame::Run() {
    // Sent before the loop starts, so that g_pGame is set before any input message needs it.
    plat::sendMessage(m_hWnd, UM_SETGAME, reinterpret_cast<plat::WParam>(this), 0);
    return RunMessageLoop(m_bActive, [this] { RunFrame(); });
}

plat::LResult CGame::WndProc(plat::WindowHandle hWnd, std::uint32_t message, plat::WParam wParam,
                             plat::LParam lParam) {
    switch (message) {
    case plat::WM_DESTROY:
        plat::postQuitMessage(0);
        break;
    case plat::WM_ACTIVATEAPP:
        // Any nonzero wParam counts as active, stored as 1.
        if (g_pGame) g_pGame->m_bActive = wParam ? 1 : 0;
        break;
    case plat::WM_KEYDOWN:
        // The key handler's result is returned as it stands, so defWindowProc is skipped here.
        // Every other case breaks and still reaches defWindowProc.
        if (g_pGame) return g_pGame->OnKeyDown(wParam);
        break;
    case plat::WM_LBUTTONDOWN:
        if (g_pGame) g_pGame->OnLButtonDown();
        break;
    case plat::WM_LBUTTONUP:
        if (g_pGame) g_pGame->OnLButtonUp();
        break;
    case plat::WM_RBUTTONDOWN:
        if (g_pGame) g_pGame->OnRButtonDown();
        break;
    case UM_GRAPHNOTIFY:
        plat::trace("UM_GRAPHNOTIFY!\n");
        // Music events are forwarded only once both the game and its music object exist.
        if (g_pGame && g_pGame->m_pMusic) g_pGame->m_pMusic->HandleEvent();
        break;
    case UM_SETGAME:
        g_pGame = reinterpret_cast<CGame*>(wParam);
        break;
    default:
        break;
    }
    return plat::defWindowProc(hWnd, message, wParam, lParam);
}
