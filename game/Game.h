// CGame: the one game object of vorn. It owns the window and every long-lived engine object,
// holds all state of the running game, and runs the frames that the message loop asks for.
// Only the message loop's window procedure reaches it from outside, through g_pGame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Collision.h"
#include "HeldItem.h"
#include "Item.h"
#include "MapFormat.h"
#include "NameStore.h"
#include "plat/base.h"
#include "plat/system.h"
#include "plat/window.h"

class CIni;
class CLog;
class CGraph;
class CMap;
class CSound;
class MVDShow;
class CDIMouse;
class CPanel;
class CMainMenuPanel;
class CMenuPanel;
class CDlgPanel;
class CSavePanel;
class CPackPanel;
class CPlayerPanel;
class CItemPack;
class CTutorialPanel;
class CMissionSystem;
class CScript;
class CTalk;
class CRole;
class CRoleNPC;
class CNpcRecords;
struct SItemInfo;
struct SRoleAttr;
struct SSaveData;
struct SSaveNpc;
struct SNpcRecord;
struct SSkillInfo;
template <class T>
class TCDataBase;
namespace plat {
class Cursor;
class Surface;
}

// Private window messages.
inline constexpr std::uint32_t UM_GRAPHNOTIFY = plat::WM_USER + 0x99;  // 0x0499, music events
inline constexpr std::uint32_t UM_SETGAME = plat::WM_USER + 0x101;     // 0x0501, wParam = CGame*

// The frame state of the game object.
enum EGameState {
    GS_LOGO = 0,
    GS_FADE,
    GS_MAIN_MENU,
    GS_PLAY,
    GS_TALK,
    GS_GAME_MENU,
    GS_SAVE,
    GS_LOAD,
    GS_CREDITS,
    GS_INFO_PAGE,
    GS_PACKS,
    GS_SPARE_11,
    GS_DEAD,
    GS_ENDING,
    GS_QUIT,
    GS_MESSAGE,
    GS_BOSS_KEY,
    GS_MAP_LOADING,
    GS_ENTER_MAP,
    GS_GAME_LOADING,
    GS_LOAD_GAME,
    GS_SPARE_21,
};

// The running fade: fade-in (0), fade-out (1) or a shown picture with fade-in, hold and
// fade-out (2), of the temp surface's rectangle m_rcSrc.
struct SFade {
    int m_nMode = 0;
    int m_nLevel = 0;   // darkness for DarkenRect; negative while a shown picture is held
    int m_bDarken = 0;  // 1 while the level rises
    plat::Rect m_rcSrc;
    int m_nNextState = 0;  // entered when the fade ends
};

// A node of the game's two role lists, the NPC list and the draw list: a chain behind a head
// node that holds no role. In the NPC list the node owns its NPC and keeps its place when the
// NPC is deleted (the role becomes null), so that the numbers of the NPCs behind it stay; the
// draw list's nodes borrow their roles.
struct SRoleNode {
    CRole* m_pRole = nullptr;
    SRoleNode* m_pNext = nullptr;
    int m_nIndex = 0;  // role number: 0 the player, n the n-th node of the NPC list
};

// One rain drop: its screen point, moved with 16-bit wrap-around as it falls.
struct SRainDrop {
    std::uint16_t x = 0;
    std::uint16_t y = 0;
};

// Fades that have ended; the start-up pictures use it as the index of the next picture.
extern int s_nFadeCount;

class CGame {
public:
    CGame();
    virtual ~CGame();

    CGame(const CGame&) = delete;
    CGame& operator=(const CGame&) = delete;

    // Start-up; false means it failed and the main window is gone (or was never made).
    bool Init(void* hInstance, int nCmdShow);
    bool LoadGameIni(const char* fileName);
    bool InitMouse();
    // Loads a map file and draws it: its tiles (LoadTiles), obj.bmp on the object surface and
    // the objects; false when the map file cannot be loaded.
    bool LoadMap(const char* path);
    // Reads tiles.ini and draws the tiles of every type into the ground layer.
    void LoadTiles();

    // Map changes (game/MapChange.cpp). ChangeMap stores the change and fades out into the
    // map-loading state; always 1. EnterMap carries the stored change out: the map, the player
    // (a new one for a new game, with the previous game's stores emptied), the map's NPCs, no
    // ground items, and a fade into play; false when a map, role or NPC file failed, after its
    // box, with the main window destroyed. CreatePlayer builds a new player on the cell from
    // the role file under data\; false, with the old player kept, when the file cannot be
    // read as a role.
    int ChangeMap(const char* mapFile, int cellX, int cellY, int direction, int newGame);
    bool EnterMap();
    bool CreatePlayer(const char* path, int cellX, int cellY, int direction);
    void PlayerStand();
    // The longest map file name after "map\".
    static constexpr std::size_t kMaxMapName = 95;

    // The NPC roster (game/NpcRoster.cpp). InitNpcs rebuilds the NPC list from the map's
    // placements (false for an NPC file that cannot be read or a placement of a record it
    // lacks); AddNPC appends the NPC of that name from the NPC file at a cell (false when the
    // file has none), numbered after every node of the list. The NPC file is read as the map
    // is entered: InitNpcs opens it, and what AddNPC and AddSavedNPCs take from it until the
    // next entry is read from it once. FindNPC gives the first living NPC of that name;
    // DelNPC deletes every NPC of that name, DelAllNPCInMap every NPC with the nodes. Names
    // are compared exactly. A deleted NPC is first dropped as the target of every role, so
    // that no role keeps a pointer to it.
    bool InitNpcs();
    // Also false, with nothing added, once the NPC list holds kMaxNpcs nodes (the first such
    // refusal of a map with a log line).
    bool AddNPC(const char* name, int cellX, int cellY);
    // AddNPC of each saved NPC by name, on the cell below and right of the one under its saved
    // position: a name the NPC file lacks adds nothing. Returns the number of NPCs added.
    int AddSavedNPCs(const std::vector<SSaveNpc>& npcs);
    // The most nodes the NPC list of a map holds, deleted NPCs' nodes included: role numbers
    // run from 1 to it. Far above what a map places (at most mapfile::kMaxPlacements) and its
    // scripts add, and within the 16 bits a role number has in the collision flags; it keeps
    // a script that adds NPCs over and over (a death script adding its own NPC twice) from
    // growing the world without end.
    static constexpr int kMaxNpcs = 8192;
    CRole* FindNPC(const char* name);
    int DelNPC(const char* name);
    void DelAllNPCInMap();
    int CmpMapName(const char* text);
    int SetNPCAttack(const char* name);
    void ClearDrawList();
    void ClearMapObjects();
    // The NPC of role number n (the n-th node of the NPC list); null for a deleted one or a
    // number outside the list.
    CRoleNPC* GetNpc(int number) const;
    // An NPC of the record standing on the cell (held inside the grid), with the hostility
    // rule applied, as InitNpcs and AddNPC make them; not yet in the list.
    CRoleNPC* MakeNpc(const SNpcRecord& record, int cellX, int cellY, int number);
    // Pauses the music and asks the window to close.
    void Quit();

    // The message loop; returns the quit message's code.
    int Run();
    // One frame of the state machine.
    void RunFrame();
    // With VORN_E2E_STATUS naming a file, replaces it by the frame's status line for end-to-end
    // drivers (game/E2EStatus.cpp); without it nothing.
    void WriteE2EStatus();
    // The play frame's own picture and steps (state GS_PLAY), without the tip box and the
    // presentation; false when it ended the frame (neither is then due).
    bool RunPlayFrame();
    void StartFade(int mode, int nextState);
    void ShowPicture(const char* picRef, int nextState);
    // The boss-key picture on a surface of its own, so that the state it returns to still
    // finds its own picture in the temp surface.
    void ShowBossKey();
    bool ShowGameMenu();
    bool ShowCredits();
    // The result screen when a script ends the game: backdrop, rank title, score and the
    // player's statistics, saved as a screenshot, then a fade into the ending. True when it
    // ended the game so; false when it could not (no player yet, no game.ini in the main
    // package), and the game goes on as it was.
    bool GameOver();
    // The rank title of a score by game.ini's [result] table: name<i> of the first rank i,
    // from count down to 1, whose lower<i> to upper<i> holds the score (both bounds included),
    // so the highest of overlapping ranks wins; empty when none does. A count above 1000 is
    // held there, with a line in log when given.
    static std::string RankTitle(CIni& ini, int score, CLog* log = nullptr);
    bool SaveScreenshot();

    bool CreateMainWindow(void* hInstance, int nCmdShow, int bWindowMode);
    bool ChangeDisplayBitsPerPel(int bitsPerPixel);

    // Input handlers reached through the window procedure (game/Input.cpp); the key handler
    // always gives 1. OpenPage opens or closes a page by the player panel's click results
    // (1 attributes, 2 notes, 3 honour, 4 missions, 5 the game menu; the same page again
    // closes it), and for an equipment cell or quick slot (6 to 18) clears the pack panels'
    // held copies: false, with nothing done, for the pages while the packs are shown or an item
    // is held, and for -2 (the press missed the panel); else true.
    plat::LResult OnKeyDown(plat::WParam key);
    bool OpenPage(int page);
    void OnLButtonDown();
    void OnLButtonUp();
    void OnRButtonDown();
    // A press in the talk state: closes the talk box (a question only on Yes or No); the
    // answer goes into the question's variable and the held script goes on, or, without a
    // script, the shop of the NPC talked to opens when it is a seller.
    void OnTalkClick();

    // Shows a notice in the tip box (also the script command "ShowTip").
    void ShowTip(const char* text);

    // Scripts (game/ScriptCommands.cpp). RunScript runs a script of the script package until
    // it pauses or stops: 1 when it ran, 0 when it could not be run, which, unless quiet, shows
    // the error box and ends the game. ContinueScript runs the held script on unless it is
    // paused: 1 when it ran in this call. DropScript deletes the held script and forgets the
    // variable a question would answer into: a game that is left or loaded over runs no line of
    // it.
    int RunScript(const char* fileName, int quiet);
    int ContinueScript();
    void DropScript();
    // The operations of the script commands.
    int Say(const char* name, const char* text, const char* portrait);
    int Ask(const char* name, const char* text, const char* portrait, const char* answerVar);
    int PlaySound(const char* fileName);
    void PlayMusic(const char* fileName);
    void ShowTutorial();
    void AddMission(std::string name, std::string text, int kind, std::string target, int need, int autoFinish,
                    int finishCode);
    int CheckMission(std::string name);
    int GetMissionObjCount(std::string name);
    void ChangeGirlLove(const char* name, int amount, int add);
    int GetGirlLove(const char* name);
    int GetVIPInfo(const char* key);
    void SetVIPInfo(const char* key, int value);
    void AddNote(std::string text);
    void AddHonor(std::string text);
    int ChangeFaction(const char* faction, int add);
    // Raises (add) or lowers a faction's enmity; crossing the feud threshold in the command's
    // direction gives a tip and a note. The world update calls it too.
    void ChangeFactionEnmity(const char* faction, int amount, int add);
    // ShowNPCTalk: the talk of the first living NPC of that name in a new talk box; 1 when a
    // box opened, 0 for no such NPC or one that never talks.
    int ShowNPCTalk(const char* name);
    // The player's attributes, each raised (add non-zero) or lowered by the amount through the
    // role's own rules; lowering the HP is damage through the defence.
    void ChangeHP(int amount, int add);
    void ChangeMP(int amount, int add);
    void ChangeHPLimit(int amount, int add);
    void ChangeMPLimit(int amount, int add);
    void ChangeExp(int amount, int add);
    void ChangeAttack(int amount, int add);
    void ChangeDefence(int amount, int add);
    void ChangeHitRate(int amount, int add);
    void ChangeMoral(int amount, int add);
    void ChangeMoney(int amount, int add);
    int GetMoral();
    int GetMoney();
    // Whether the player learned, or knew and forgot, the skill of that name.
    int AddSkill(const char* name);
    int RemoveSkill(const char* name);
    // Gives the player `count` of the item of that name, one by one, each counted for the
    // missions; with the bag full one falls at the player's feet with a tip and the rest is
    // not given. 0 when no item has the name.
    int AddPlayerItem(const char* name, int count);
    // Takes `count` of the item from the player's bag, each reported lost to the missions; 0
    // when no item has the name or the bag ran out (what was taken stays taken).
    int RemovePlayerItem(const char* name, int count);
    // The first item id whose record bears exactly that name; 0 for none. A record the item
    // database left out bears no name.
    int FindItemByName(const char* name) const;
    // Whether the name can become a map file of map\: a plain file name of at most
    // kMaxMapName bytes.
    static bool IsMapName(const char* name);
    // A faction whose enmity is this or more is in a feud with the player.
    static constexpr int kFeudEnmity = 50;

    // Info pages and pack opening (game/Pages.cpp). The attribute, note, honour and mission
    // pages fill the dialog panel over a snapshot of the scene, hide both pack panels and enter
    // the info-page state; none opens while a shop is open (ShowMissionPage then gives 0, else
    // 1). ShowHelp shows game.ini's [help] content, a line per backslash, over the back buffer
    // as drawn, in the message state; nothing when game.ini cannot be opened. ShowBag shows a
    // sub-bag of 9, 16 or 25 slots in the first hidden pack panel and enters the packs state:
    // 1, or 0 when refused (in the info-page state, no bag, another size, both panels shown,
    // or the bag already shown). ShowSellPanel opens the goods of the NPC talked to last in the
    // second pack panel when it is a seller (type 4 and above sell item type - 4).
    void ShowAttributePage();
    void ShowNotePage();
    void ShowHonourPage();
    int ShowMissionPage();
    void ShowHelp();
    int ShowBag(CItemPack* bag);
    void ShowSellPanel();
    // The seven lines of the attribute page, in the colour markup.
    static std::vector<std::string> AttributeLines(const SRoleAttr& attr);

    // Items on the ground (game/GroundItems.cpp). FindGroundItem gives the oldest item whose
    // box holds the layer point, or the list's end. AddGroundItem appends an item of that id
    // with a copy of its record, its box at (x, y): every producer of ground items uses it.
    // Removing an item, or all of them, leaves no item hovered.
    std::list<CItem>::iterator FindGroundItem(int x, int y);
    std::list<CItem>::iterator AddGroundItem(int id, int x, int y);
    void RemoveGroundItem(std::list<CItem>::iterator it);
    void ClearGroundItems();
    // Drops a random item of that item type near the player (debug key F7): its id, or 0 when
    // no item has the type.
    int DropRandomItem(int itemType);

    // Save files (game/Saves.cpp), "saves\%d.sav" for slots 1 to 6. SaveGame writes the
    // game's state whole or not at all, then tips "Game Data Saved."; nothing without the
    // folder "saves". ShowSavePanel opens the save panel (mode 0) or the load panel returning
    // to returnState, captioned from the slots' files over the back buffer as drawn.
    // RequestLoadGame reads and checks the whole file and fades out into the loading notice:
    // 1; 0 for a slot without a save, and for a save that cannot be read, which tips
    // kSaveUnreadable and logs why. LoadGame, in the load state, checks the file again, enters
    // its map (a new game when the load panel was opened from the main menu) and rebuilds the
    // player, the stores, the missions and the NPCs: 1; 0 when the file no longer passes,
    // nothing changed; -1 when entering the map failed (its box shown, the window gone).
    void SaveGame(int slot);
    void ShowSavePanel(int mode, int returnState);
    int RequestLoadGame(int slot);
    int LoadGame();
    // The game's state as a save holds it, with the writer's traces.
    SSaveData CollectSaveData();
    // A checked save applied after its map was entered: the NPCs that the entry placed give
    // way to the saved ones (added anew by name), the player takes the saved numbers, skills,
    // bag (stacks re-flowed, sub-bags closed up) and fitting equipment; stores, lines,
    // missions, kills and rain are replaced. The save is taken by value: a caller that has no
    // more use for it moves it in, and its stores and lines are moved on, not copied.
    void ApplySaveData(SSaveData save);
    static constexpr const char* kSaveUnreadable = "This saved game cannot be read.";

    // The world step of a play frame (game/WorldUpdate.cpp). Update moves every NPC, ends the
    // NPCs that have died out (drop, death script, VIP entry, enmity, moral, kill count), turns
    // the player's death into the death screen, then DrawRole runs the cell script or the
    // portal under the player's feet, or draws the ground items near the view and moves the
    // roles of the draw list against the walk flags and each other. Roles deleted by a script
    // while the step walks its lists are freed when the step ends; after a script that left
    // the play state the step goes no further.
    void Update();
    void DrawRole();
    // The role of the draw list whose frame holds the layer point (the player at once when
    // included, else the lowest NPC; the dying are skipped): its number, -1 for none.
    int GetRoleAtPoint(int x, int y, int includePlayer);
    // The portal tip, the ground item's label and the NPC's name and health bar under the
    // cursor, drawn on the back buffer; the item and the NPC under it highlighted.
    void UpdateHover();
    // Left button held in play: picks up the ground item under the cursor, attacks the NPC
    // under it, or runs there.
    void ActAtCursor();
    // Right button held in play: walks toward the cursor; on an NPC the player stands.
    void MovePlayerToCursor();
    // The near view of a camera: the rectangle of the layers whose NPCs are moved and drawn as
    // visible (left and top edges in, right and bottom out).
    static plat::Rect NearView(int cameraX, int cameraY);

    // Rain (game/Rain.cpp). Rain starts it (the script command Rain) with 50 to 199 drops;
    // DrawRain moves the drops and draws them as streaks on the back buffer, or on the temp
    // surface when toTemp is not 0; nothing while it does not rain.
    void Rain();
    void DrawRain(int toTemp);

    static plat::LResult WndProc(plat::WindowHandle hWnd, std::uint32_t message, plat::WParam wParam,
                                 plat::LParam lParam);

    // Members in the order the game keeps them.
    CTutorialPanel* m_pTutorialPanel = nullptr;
    int m_nLoadFromState = 0;
    int m_nRoamFrames = 100;
    int m_nLoadSlot = 0;
    std::string m_strTargetMap;
    // The file under map\ of the map entered last, which a save names; the portals of that
    // map refused so far, each logged once.
    std::string m_strMapFile;
    std::set<std::string> m_setRefusedPortals;
    int m_nTargetX = -1;
    int m_nTargetY = -1;
    int m_nTargetDir = 0;
    int m_bNewGame = 0;
    int m_nTalkNpc = 0;
    int m_nHeldItem = 0;
    int m_bActive = 1;
    plat::Cursor* m_hCursor = nullptr;
    int m_bWorldClick = 1;
    char m_szMainPack[30] = {};
    char m_szScriptPack[30] = {};
    int e_killCount = 0;
    char m_szLogoPics[5][30] = {};
    char m_szMenuMusic[30] = {};
    char m_szCreditMusic[30] = {};
    char m_szEndMusic[30] = {};
    CSound* m_pEffectSound = nullptr;
    MVDShow* m_pMusic = nullptr;
    CNameStore m_mapGirlLove;
    CNameStore m_mapFactionEnmity;
    CNameStore m_mapVIPInfo;
    int m_nFadeRequest = 0;  // 0: a fade-in is due; 2: none
    SFade m_fade;
    std::vector<std::string> m_vecFactions;
    std::vector<std::string> m_vecHonour;
    std::vector<std::string> m_vecNotes;
    CMissionSystem* m_pMissionSystem = nullptr;
    TCDataBase<SItemInfo>* m_pItemDB = nullptr;
    TCDataBase<SSkillInfo>* m_pSkillDB = nullptr;
    int m_nHoverNpc = -1;
    SRoleNode* m_pDrawList = nullptr;  // head node of the draw list, for the game's lifetime
    SRoleNode* m_pNpcList = nullptr;   // head node of the NPC list, likewise
    std::list<CItem>::iterator m_itHoverItem;  // the ground item under the cursor; the list's end for none
    std::list<CItem> m_listGroundItems;         // in the order they were dropped
    std::vector<SNpcPlacement> m_pPlacements;  // the loaded map's NPC placements, in file order
    int m_bSellOpen = 0;
    int m_nOpenPage = 0;
    int m_bPollMouse = 1;
    int e_brain = 0;                              // 1 while it rains
    int m_nRainCount = 0;
    std::unique_ptr<SRainDrop[]> m_pRainDrops;    // m_nRainCount drops
    int m_bMusicStarted = 0;
    SMapHeader m_mapHeader{};  // copy of the loaded map's header
    void* m_hInstance = nullptr;
    std::string m_strCurDir;  // the current directory at start-up
    plat::Rect m_rcView;
    int m_nCameraX = 0;
    int m_nCameraY = 0;
    CLog* m_pLog = nullptr;
    CGraph* m_pGraph = nullptr;
    CMap* m_pMap = nullptr;
    CRole* m_pPlayer = nullptr;  // the player role, null until a game starts
    plat::WindowHandle m_hWnd = nullptr;
    CScript* m_pScript = nullptr;  // the running script, held while it is paused
    std::string m_strAskVar;
    CTalk* m_pTalk = nullptr;      // the talk box of a talk or question
    CSavePanel* m_pSavePanel = nullptr;
    CMenuPanel* m_pMenuPanel = nullptr;
    CMainMenuPanel* m_pMainMenuPanel = nullptr;
    CDlgPanel* m_pDlgPanel = nullptr;
    CPackPanel* m_pPackPanel1 = nullptr;  // bags; made with each new player, like the two below
    CPackPanel* m_pPackPanel2 = nullptr;  // the shop, or a second bag
    CPlayerPanel* m_pPlayerPanel = nullptr;
    CDIMouse* m_pMouse = nullptr;
    int m_bWindowMode = 0;
    int m_nDesktopBpp = 16;
    int m_nState = GS_LOGO;
    // The states the load panel and the boss key return to; the fade record keeps only the
    // fades' own next state.
    int m_nLoadReturnState = GS_PLAY;
    int m_nBossReturnState = GS_LOGO;
    std::unique_ptr<plat::Surface> m_pBossSurface;  // the boss-key picture

private:
    enum class ESaveRead { none, refused, ok };
    // A slot's save read whole and checked (CheckSave included); none for a missing file, one
    // that is not a regular file or one that is no save ("No Saved Data").
    ESaveRead ReadSave(int slot, SSaveData& out);
    // What a decoded save must hold beyond its own format to be loaded: its map file a map
    // that the game can enter (CMap::Check), no more NPCs than that map places, and the player
    // on the map's grid or within two cells of it. False, with the reason in why, otherwise.
    // The writer asks it too, so that no save is written that the load would refuse.
    bool CheckSave(const SSaveData& save, std::string& why) const;
    void SetSlotCaptions(const char* title);
    // Nothing on the cursor, no held or picked copy, no held bag, both pack panels hidden and
    // showing nothing, no shop open.
    void ResetCursorAndPacks();
    // The item type of an id of the item database, 0 for none.
    int ItemTypeOf(int id) const;
    void OnEscape();
    // Puts an own item on the cursor back into the bag (a bag item with its contents into an
    // empty slot, anything else as the bag adds it) and a shop's good back to its shop: false,
    // with the item still held, when the bag has no room.
    bool PutBackHeldItem();
    // The left press per state, as OnLButtonDown routes it. OnPlayerPanelClick offers a press
    // in play and on a page to the tutorial panel (play only) and the player panel first: true
    // when one of them took it (a held item dropped beside the panel, or a page opened or closed).
    bool OnPlayerPanelClick();
    void OnFadeClick();
    // The death and ending screens: back to the main menu.
    void OnEndScreenClick();
    void OnGameMenuClick();
    void OnMainMenuClick();
    void OnInfoPageClick();
    void OnSaveClick();
    void OnLoadClick();
    void OnMessageClick();
    // A left press in the packs state, offered to every panel shown.
    void OnPacksClick();
    // Without a pack panel shown (both exit buttons, or a bag panel whose bag item left the
    // player) the packs state goes back to play as an exit button leaves it.
    void LeavePacksWhenNoneShown();
    // The held item falls 0 to 31 pixels right of and 0 to 63 below the player, its loss
    // counted by the missions; fromPacks tells the packs state from play and the pages, where
    // the player also stops.
    void DropHeldItem(bool fromPacks);
    // A start-up step failed: its box, the surfaces released where the step asks, the window
    // destroyed; returns false for Init to pass on.
    bool FailStartUp(plat::WindowHandle owner, const char* text, bool releaseSurfaces);
    void Present();
    void DrawMapNameAndCell();
    void ShowDeathScreen();
    void DrawLoadingNotice(const char* text);
    void CopyTempToBack();
    // Keeps the back buffer's 640x480 picture in the temp surface, for an overlay or a fade to
    // lie over; false (nothing copied) when either surface is missing.
    bool CopyBackToTemp();
    // The scene behind an overlay screen (the in-game menu, pages, bags and shops) and under
    // the death screen: the view of the three map layers at the camera (ground opaque, middle
    // and top keyed), as the play frame copies them, with the rain, into the temp surface.
    void SnapshotScene();
    void HidePackPanels();
    // The packs state's panels: the player panel, the pack panels that are shown, and the
    // player panel again last when it holds the cursor's item, so that a panel holding an item
    // lies on top.
    void DrawPacks();
    // The panels of a new player, built anew for it (their descriptions are loaded on entering
    // the map; game/Panels.cpp).
    void CreatePanels();
    bool LoadPanels();
    void OpenInfoPage(const char* title, std::vector<std::string> lines);
    void PlayMusicOnce(const char* path);
    // The player-side script operations need a player: before the first map there is none,
    // and the operation writes a log line and does nothing.
    bool HasPlayer(const char* operation);
    // Ends the frame with the due fade-in of the current state; false when none was due.
    bool StartDueFadeIn();
    // A map, role or NPC file failed while entering a map: the box (no icon), the main window
    // destroyed; false.
    bool FailEnterMap(const char* text);
    // What a new game empties: the stores, the missions, the kill count, the held item.
    void ResetGameStores();
    // The cell of a placement or an added NPC held inside the map's grid (a log line when
    // moved).
    plat::Point NpcCellPos(int cellX, int cellY) const;
    // Makes a new NPC attack the player when its faction is in a feud or it is of type 2 and
    // the player's moral is below 0.
    void ApplyHostility(CRoleNPC* npc);
    // Appends after the node last (the list's last node), returning the new last node.
    SRoleNode* AppendNpc(SRoleNode* last, CRoleNPC* npc, int number);
    // The NPC list's last node (its head when it is empty) and its number of nodes.
    SRoleNode* NpcTail(int& nodes);
    // Drops the role as a target of every role and takes it out of the draw list, before it is
    // deleted.
    void ForgetRole(const CRole* role);
    // Forgets and deletes an NPC's role; while the world step runs it is kept until the step
    // ends.
    void DeleteRole(CRole* role);
    // The end of the world step: what scripts deleted during it is freed.
    void FreeRetiredRoles();
    // Ends an NPC that has died out; false when a death script left the play state.
    bool EndNpc(SRoleNode* node);
    // The player runs to the layer point and drops its target.
    void RunPlayerTo(int x, int y);
    // True when the middle layer's pixel at the layer point is the colour key; a point
    // outside the layer reads as the key.
    bool IsKeyPixel(int x, int y) const;
    // The layer point under the cursor.
    plat::Point CursorOnLayers() const;

    // While the world step runs, deleted NPCs wait here (and the nodes DelAllNPCInMap cut off
    // the NPC list) so that the step's walks over the lists never reach freed memory.
    bool m_bInWorldStep = false;
    std::vector<std::unique_ptr<CRole>> m_vecRetiredRoles;
    std::vector<SRoleNode*> m_vecRetiredNodes;
    // The NPC file as the current map's entry read it, and whether this map has logged that
    // its NPC list is full.
    std::unique_ptr<CNpcRecords> m_pNpcRecords;
    bool m_bNpcListFullLogged = false;
    // Where NpcTail's walk ended in this world step, and the nodes up to there; null to walk
    // from the head.
    SRoleNode* m_pNpcTail = nullptr;
    int m_nNpcTailNodes = 0;
    // The draw list as the world step sorts it, and the roles of a long one by where they
    // stand, for the steps' tests (kept between steps for their room).
    std::vector<SRoleNode*> m_vecDrawOrder;
    collision::CRoleGrid m_roleGrid;
    // Puts the draw list in the order of the roles' layer y, the earlier of equal heights
    // first; the nodes that lost their role in the step are freed.
    void SortDrawList();
};

// Sets the button statics and loads the shared hover sound.
void InitButtonGlobals(CGraph* graph, const char* wavFile);

// The game object the window procedure talks to; null until the loop registers it.
extern CGame* g_pGame;
