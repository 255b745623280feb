// Construction, start-up and destruction of the game object.
#include "Game.h"

#include <cstring>
#include <string>

#include "DIMouse.h"
#include "DataBase.h"
#include "Graph.h"
#include "Ini.h"
#include "ItemInfo.h"
#include "ItemPack.h"
#include "Log.h"
#include "Map.h"
#include "MVDShow.h"
#include "Mission.h"
#include "MenuPanels.h"
#include "NpcFile.h"
#include "PackPanel.h"
#include "PackageWords.h"
#include "PlayerPanel.h"
#include "Panel.h"
#include "Role.h"
#include "Script.h"
#include "SkillInfo.h"
#include "Sound.h"
#include "Talk.h"
#include "Tip.h"
#include "plat/cursor.h"
#include "plat/dc.h"
#include "plat/file.h"
#include "plat/gbk.h"
#include "plat/surface.h"
#include "plat/system.h"

namespace {

// Copies a configuration value into one of the game's 30-byte fields. A longer value is cut on
// a character boundary, with a line in the log, so that it can never overrun the field.
void CopyField(char (&field)[30], const char* value, CLog* log, const char* section, const char* key) {
    std::string_view v = value ? value : "";
    std::size_t n = plat::gbkCutLength(v, sizeof field - 1);
    if (n < v.size() && log) log->Write("game.ini [%s] %s is longer than %d bytes and was cut", section, key, 29);
    std::memset(field, 0, sizeof field);
    std::memcpy(field, v.data(), n);
}

void CopyIniField(char (&field)[30], CIni& ini, const char* section, const char* key, CLog* log) {
    char* value = ini.GetString(section, key);
    CopyField(field, value, log, section, key);
    delete[] value;
}

// Copies a package's file name into its field. The package is opened by this name: one that
// leaves the game's folder, or one too long for the field (its cut would name another file),
// is refused with a line in the log and the field stays empty, so that no package is opened.
// An empty value stays empty as before. False when the value was refused.
bool CopyPackageName(char (&field)[30], CIni& ini, const char* section, const char* key, CLog* log) {
    char* value = ini.GetString(section, key);
    const std::string v = value ? value : "";
    delete[] value;
    std::memset(field, 0, sizeof field);
    if (v.empty()) return true;
    std::string why;
    if (v.size() > sizeof field - 1)
        why = "is longer than the " + std::to_string(sizeof field - 1) + " bytes of its field";
    else if (!plat::isContainedName(v))
        why = "is not a file inside the game's folder";
    if (!why.empty()) {
        if (log)
            log->Write("game.ini [%s] %s \"%s\" %s; the package is not opened", section, key, v.c_str(), why.c_str());
        return false;
    }
    std::memcpy(field, v.data(), v.size());
    return true;
}

}  // namespace

CGame::CGame() {
    m_pItemDB = new TCDataBase<SItemInfo>();
    m_pSkillDB = new TCDataBase<SSkillInfo>();

    m_pGraph = new CGraph();
    m_pMissionSystem = new CMissionSystem();
    m_pMap = new CMap();
    m_pDrawList = new SRoleNode{};
    m_pNpcList = new SRoleNode{};
    m_pNpcRecords = std::make_unique<CNpcRecords>();

    m_nHoverNpc = -1;
    m_nFadeRequest = 0;
    e_killCount = 0;
    m_nHeldItem = 0;
    m_nRoamFrames = 100;
    m_itHoverItem = m_listGroundItems.end();
    m_pTutorialPanel = nullptr;

    m_pMenuPanel = new CMenuPanel();
    m_pMainMenuPanel = new CMainMenuPanel();
    m_pDlgPanel = new CDlgPanel();
    m_pSavePanel = new CSavePanel();

    m_pMusic = CreateMVDShow();

    // The current directory whole: a Linux path may run to 4096 bytes, and the log and the
    // screenshots must land in it, not in a directory named by its first 255.
    m_strCurDir = plat::currentDirectory();

    // The log beside the program, emptied at every start.
    m_pLog = new CLog(CLog::PathIn(m_strCurDir).c_str(), true);

    m_nState = GS_LOGO;
    m_bPollMouse = 1;
    e_brain = 0;
    m_bSellOpen = 0;
    m_nOpenPage = 0;
    m_bMusicStarted = 0;
    m_bWorldClick = 1;
    m_bActive = 1;
    m_pMouse = nullptr;

    m_pEffectSound = new CSound();

    // The window class cursor; null (the standard arrow) when the file is missing or faulty.
    m_hCursor = plat::loadCursorFile("data\\cursor.ani");

    CPanel::s_pGraph = m_pGraph;
    CRole::s_pGraph = m_pGraph;
    CItem::s_pGraph = m_pGraph;
    CItemPack::s_dataBase = m_pItemDB;
    CRole::s_dataBase = m_pItemDB;
    CRole::s_skillDataBase = m_pSkillDB;
    CRole::s_pMissionSystem = m_pMissionSystem;

    m_bWindowMode = 0;
    m_nDesktopBpp = 16;
}

CGame::~CGame() {
    if (m_bWindowMode) ChangeDisplayBitsPerPel(m_nDesktopBpp);
    plat::removeFontFile("data\\seguibk.ttf");

    delete CButton::s_pOverSound;
    CButton::s_pOverSound = nullptr;

    delete m_pMouse;
    m_pMouse = nullptr;

    // Everything that draws through the renderer or reads the databases goes before them.
    delete m_pTutorialPanel;
    m_pTutorialPanel = nullptr;
    delete m_pMap;
    m_pMap = nullptr;
    // The NPCs go with the map and the player, whose roles they may target.
    ClearMapObjects();
    delete m_pPlayer;
    m_pPlayer = nullptr;
    delete m_pMenuPanel;
    m_pMenuPanel = nullptr;
    delete m_pMainMenuPanel;
    m_pMainMenuPanel = nullptr;
    delete m_pDlgPanel;
    m_pDlgPanel = nullptr;
    delete m_pPackPanel1;
    m_pPackPanel1 = nullptr;
    delete m_pPackPanel2;
    m_pPackPanel2 = nullptr;
    delete m_pPlayerPanel;
    m_pPlayerPanel = nullptr;
    delete m_pSavePanel;
    m_pSavePanel = nullptr;
    delete m_pScript;
    m_pScript = nullptr;
    delete m_pTalk;
    m_pTalk = nullptr;

    m_pBossSurface.reset();
    delete m_pGraph;
    m_pGraph = nullptr;
    delete m_pMissionSystem;
    m_pMissionSystem = nullptr;
    delete m_pItemDB;
    m_pItemDB = nullptr;
    delete m_pSkillDB;
    m_pSkillDB = nullptr;

    delete m_pEffectSound;
    m_pEffectSound = nullptr;
    CSound::ReleaseDirectSound();

    if (m_pMusic) {
        m_pMusic->Release();
        delete m_pMusic;
        m_pMusic = nullptr;
    }

    plat::destroyCursor(m_hCursor);
    m_hCursor = nullptr;
    delete m_pLog;
    m_pLog = nullptr;

    // The published pointers would dangle now.
    CPanel::s_pGraph = nullptr;
    CButton::s_pGraph = nullptr;
    CItemPack::s_dataBase = nullptr;
    CRole::s_pGraph = nullptr;
    CItem::s_pGraph = nullptr;
    CRole::s_dataBase = nullptr;
    CRole::s_skillDataBase = nullptr;
    CRole::s_pMissionSystem = nullptr;
    if (g_pGame == this) g_pGame = nullptr;
}

void InitButtonGlobals(CGraph* graph, const char* wavFile) {
    CButton::s_pGraph = graph;
    delete CButton::s_pOverSound;
    CButton::s_pOverSound = new CSound();
    if (!CButton::s_pOverSound->Load(wavFile)) {
        delete CButton::s_pOverSound;
        CButton::s_pOverSound = nullptr;
    }
}

bool CGame::FailStartUp(plat::WindowHandle owner, const char* text, bool releaseSurfaces) {
    plat::messageBox(owner, text, "Error", plat::MB_ICONERROR);
    if (releaseSurfaces) m_pGraph->ReleaseSurfaces();
    plat::destroyWindow(owner ? owner : m_hWnd);
    return false;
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

    if (!m_pGraph->InitDDraw(m_bWindowMode)) return FailStartUp(m_hWnd, "Initialize DirectDraw failed!", true);

    if (!InitMouse()) return FailStartUp(plat::activeWindow(), "Initialize DirectInput failed!", true);

    if (!CSound::InitDirectSound(m_hWnd)) {
        plat::messageBox(m_hWnd, "Initialize DirectSound failed!", "error", plat::MB_ICONERROR);
        CSound::SetEnabled(false);
        CSound::ReleaseDirectSound();
    }

    InitButtonGlobals(m_pGraph, "sound\\button_over.wav");
    plat::trace("init dsound ok.");

    if (!m_pItemDB->Load("data\\items.itm", 8, SItemInfo::kMagic))
        return FailStartUp(m_hWnd, "Load item database failed!", true);
    if (!m_pSkillDB->Load("data\\skill.skl", 8, SSkillInfo::kMagic))
        return FailStartUp(m_hWnd, "Load skill database failed!", true);

    if (!LoadGameIni("game.ini")) return FailStartUp(m_hWnd, "Load game.ini failed!", false);

    if (!m_pMenuPanel->LoadIni("menu.ini", m_szMainPack) || !m_pMainMenuPanel->LoadIni("mainmenu.ini", m_szMainPack) ||
        !m_pDlgPanel->LoadIni("dlg.ini", m_szMainPack) || !m_pSavePanel->LoadIni("savepanel.ini", m_szMainPack))
        return FailStartUp(m_hWnd, "Load ini files failed!", false);

    plat::showCursor(false);
    plat::addFontFile("data\\seguibk.ttf");
    return true;
}

bool CGame::LoadGameIni(const char* fileName) {
    CIni disk;
    if (!disk.Open(fileName, nullptr)) return false;
    const bool mainPack = CopyPackageName(m_szMainPack, disk, "MDfile", "ini", m_pLog);
    disk.Close();
    if (!mainPack) return false;

    CIni ini;
    if (!ini.Open(fileName, m_szMainPack)) return false;

    static const char* const kLogoSections[5] = {"FlashWindow1", "FlashWindow2", "FlashWindow3", "FlashWindow4",
                                                 "FlashWindow5"};
    for (int i = 0; i < 5; ++i) CopyIniField(m_szLogoPics[i], ini, kLogoSections[i], "pic", m_pLog);
    CopyIniField(m_szMenuMusic, ini, "music", "start", m_pLog);
    CopyIniField(m_szEndMusic, ini, "music", "end", m_pLog);
    for (int i = 0; i < PACKAGE_COUNT; ++i)
        CopyPackageName(m_pGraph->m_szPackage[i], ini, "MDfile", kPackageWords[i], m_pLog);
    CopyPackageName(m_szScriptPack, ini, "MDfile", "script", m_pLog);
    ini.Close();
    m_pMap->LoadLists(m_szMainPack);
    return true;
}

bool CGame::InitMouse() {
    m_pMouse = new CDIMouse();
    if (m_pMouse->Create(m_hWnd, true, false, true) < 0) {
        m_pLog->Write("Create Input Device---Mouse...Failed!");
        return false;
    }
    m_pLog->Write("Create Input Device---Mouse...OK!");
    return true;
}

void CGame::Quit() {
    if (m_pMusic) m_pMusic->Pause();
    plat::postMessage(m_hWnd, plat::WM_CLOSE, 0, 0);
}

void CGame::ShowTip(const char* text) {
    if (m_pGraph && m_pGraph->m_pTip) m_pGraph->m_pTip->AddText(text);
}
