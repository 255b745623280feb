// CGame: the one game object of vorn. It owns the window and every long-lived engine object,
// holds all state of the running game, and runs the frames that the message loop asks for.
// Only the message loop's window procedure reaches it from outside, through g_pGame.
#pragma once

#include <cstdint>

#include "plat/system.h"
#include "plat/window.h"

class CGraph;
class CLog;
class MVDShow;

// Private window messages.
inline constexpr std::uint32_t UM_GRAPHNOTIFY = plat::WM_USER + 0x99;  // 0x0499, music events
inline constexpr std::uint32_t UM_SETGAME = plat::WM_USER + 0x101;     // 0x0501, wParam = CGame*

class CGame {
public:
    CGame();
    virtual ~CGame();

    CGame(const CGame&) = delete;
    CGame& operator=(const CGame&) = delete;

    // Start-up; false means it failed and the main window is gone (or was never made).
    bool Init(void* hInstance, int nCmdShow);
    // The message loop; returns the quit message's code.
    int Run();
    // One frame of the state machine.
    void RunFrame();

    bool CreateMainWindow(void* hInstance, int nCmdShow, int bWindowMode);
    bool ChangeDisplayBitsPerPel(int bitsPerPixel);

    // Input handlers reached through the window procedure.
    plat::LResult OnKeyDown(plat::WParam key);
    void OnLButtonDown();
    void OnLButtonUp();
    void OnRButtonDown();

    // Shows a notice in the tip box (also the script command "ShowTip").
    void ShowTip(const char* text);

    static plat::LResult WndProc(plat::WindowHandle hWnd, std::uint32_t message, plat::WParam wParam,
                                 plat::LParam lParam);

    // Members, as far as they exist yet.
    int m_bActive = 1;
    plat::Cursor* m_hCursor = nullptr;
    int m_bWindowMode = 0;
    int m_nDesktopBpp = 16;
    MVDShow* m_pMusic = nullptr;
    void* m_hInstance = nullptr;
    char m_szCurDir[256] = {};
    CLog* m_pLog = nullptr;
    CGraph* m_pGraph = nullptr;
    plat::WindowHandle m_hWnd = nullptr;
    int m_nState = 0;
};

// The game object the window procedure talks to; null until the loop registers it.
extern CGame* g_pGame;
