// Construction, start-up and destruction of the game object.
#include "Game.h"

#include <cstring>
#include <string>

#include "Graph.h"
#include "Ini.h"
#include "Log.h"
#include "MVDShow.h"
#include "Tip.h"
#include "plat/cursor.h"
#include "plat/system.h"

CGame::CGame() {
    // The current directory, at most 255 characters.
    std::string dir = plat::currentDirectory();
    std::strncpy(m_szCurDir, dir.c_str(), sizeof m_szCurDir - 1);

    // The log beside the program, emptied at every start. A directory that already ends in a
    // separator (a root) gets none added.
    std::string logPath = m_szCurDir;
    if (logPath.empty() || (logPath.back() != '\\' && logPath.back() != '/')) logPath += '\\';
    logPath += "GameEngine.log";
    m_pLog = new CLog(logPath.c_str(), true);

    m_nState = 0;
    m_bActive = 1;

    // The window class cursor; null (the standard arrow) when the file is missing or faulty.
    m_hCursor = plat::loadCursorFile("data\\cursor.ani");

    m_bWindowMode = 0;
    m_nDesktopBpp = 16;
}

CGame::~CGame() {
    if (m_bWindowMode) ChangeDisplayBitsPerPel(m_nDesktopBpp);
    if (m_pMusic) {
        m_pMusic->Release();
        delete m_pMusic;
        m_pMusic = nullptr;
    }
    plat::destroyCursor(m_hCursor);
    m_hCursor = nullptr;
    delete m_pLog;
    m_pLog = nullptr;
    if (g_pGame == this) g_pGame = nullptr;
}

bool CGame::Init(void* hInstance, int nCmdShow) {
    m_hInstance = hInstance;

    CIni ini;
    if (ini.Open("game.ini", nullptr)) {
        m_bWindowMode = ini.GetInt("MDfile", "windowmode") == 1 ? 1 : 0;
        ini.Close();
    }

    if (m_bWindowMode) ChangeDisplayBitsPerPel(16);

    if (!CreateMainWindow(hInstance, nCmdShow, m_bWindowMode)) return false;

    return true;
}

void CGame::RunFrame() {}

void CGame::ShowTip(const char* text) {
    if (m_pGraph && m_pGraph->m_pTip) m_pGraph->m_pTip->AddText(text);
}
