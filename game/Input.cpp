// Keys and clicks reaching the game from the window procedure, routed by the frame state: Esc
// backs out, F-keys open pages, the boss key and screenshots, number keys use the quick slots,
// clicks go to the panel the state shows, carry items between the bag and shop panels, the
// player panel and the map, and start games, loads, saves and the credits.
#include <cstdio>
#include <cstring>

#include "Game.h"
#include "Graph.h"
#include "ItemPack.h"
#include "MenuPanels.h"
#include "Mission.h"
#include "PackPanel.h"
#include "Panel.h"
#include "PlayerPanel.h"
#include "Random.h"
#include "Role.h"
#include "RoleNPC.h"
#include "Script.h"
#include "Talk.h"
#include "plat/surface.h"
#include "plat/window.h"

namespace {

// Where the keys and the right button act on the player: the states that show the player panel.
bool ShowsPlayerPanel(int state) { return state == GS_PLAY || state == GS_INFO_PAGE || state == GS_PACKS; }

}  // namespace

// --- Keys ---------------------------------------------------------------------------------------

plat::LResult CGame::OnKeyDown(plat::WParam wParam) {
    if (m_nState == GS_FADE) return 1;  // every key waits for the fade to end
    const int key = static_cast<int>(wParam);

    if (key == plat::VK_ESCAPE) {
        OnEscape();
        return 1;
    }
    if (key == plat::VK_F11) {
        plat::trace("Start to screen shot\n");
        SaveScreenshot();
        return 1;
    }
    if (key == plat::VK_F9) {
        if (m_nState == GS_BOSS_KEY) {
            m_nState = m_nBossReturnState;
        } else {
            plat::trace("Press F9\n");
            ShowBossKey();
        }
        return 1;
    }

    if (!ShowsPlayerPanel(m_nState) || !m_pPlayer) return 1;
    // A skill's shortcut, unless the player is in the middle of a blow.
    if (std::strcmp(m_pPlayer->GetState(), "fight") != 0) {
        int id = 0;
        if (m_pPlayer->SelectSkillByKey(key, id)) {
            if (m_pPlayerPanel) m_pPlayerPanel->SetSkillIcon(id);
            return 1;
        }
    }
    if (key >= '1' && key <= '9') {
        const int slot = key - '1';
        if (IsBagType(m_pPlayer->UseItem(slot)) && m_pPlayer->m_pItemPack) ShowBag(m_pPlayer->m_pItemPack->GetBag(slot));
    } else if (key >= plat::VK_F1 && key <= plat::VK_F4) {
        OpenPage(key - plat::VK_F1 + 1);
    } else if (key == plat::VK_F6) {
        m_pPlayer->ChangeMoney('+', 10000);
        PlaySound("sell.wav");
    } else if (key == plat::VK_F7) {
        DropRandomItem(IT_ORNAMENT);
    } else if (key == plat::VK_F8) {
        m_pPlayer->LevelUp();
    }
    return 1;
}

void CGame::OnEscape() {
    switch (m_nState) {
    case GS_PLAY:
        // The game menu opens only with nothing on the cursor, as its button on the panel.
        if (PutBackHeldItem()) ShowGameMenu();
        break;
    case GS_GAME_MENU:
    case GS_SAVE:
    case GS_MESSAGE:
        m_nState = GS_PLAY;
        break;
    case GS_LOAD:
        m_nState = m_nLoadReturnState;
        break;
    case GS_INFO_PAGE:
        m_nState = GS_PLAY;
        m_nOpenPage = 0;
        break;
    case GS_PACKS:
        HidePackPanels();
        // A shop's good on the cursor goes back to its shop; an own item stays on the cursor.
        for (CPackPanel* panel : {m_pPackPanel1, m_pPackPanel2}) {
            if (!panel || !panel->m_bShop || panel->m_nHeldItem == 0) continue;
            panel->m_nHeldItem = 0;
            m_nHeldItem = 0;
            s_bHeldFromShop = 0;
        }
        if (m_pPlayerPanel) m_pPlayerPanel->m_nPickedItem = m_nHeldItem;
        m_bSellOpen = 0;
        m_bWorldClick = m_nHeldItem == 0 ? 1 : 0;
        m_nState = GS_PLAY;
        break;
    case GS_BOSS_KEY:
        m_nState = m_nBossReturnState;
        break;
    default:
        break;
    }
}

bool CGame::PutBackHeldItem() {
    if (m_nHeldItem == 0) return true;
    if (s_bHeldFromShop) {
        m_nHeldItem = 0;  // a good goes back to its shop
        s_bHeldFromShop = 0;
    } else {
        CUserItemPack* bag = m_pPlayer ? m_pPlayer->m_pItemPack.get() : nullptr;
        if (!bag) return false;
        if (CItemPack* contents = bag->GetHeldBag()) {
            // A bag item goes back with its contents into an empty slot of the bag itself.
            int slot = 0;
            while (slot < bag->GetSize() && bag->GetItem(slot) != 0) ++slot;
            if (slot == bag->GetSize()) return false;
            bag->SetItem(m_nHeldItem, slot);
            bag->SetBag(slot, contents);
        } else if (!bag->Add(m_nHeldItem)) {
            return false;
        }
        m_nHeldItem = 0;
    }
    if (m_pPlayerPanel) m_pPlayerPanel->m_nPickedItem = 0;
    if (m_pPackPanel1) m_pPackPanel1->m_nHeldItem = 0;
    if (m_pPackPanel2) m_pPackPanel2->m_nHeldItem = 0;
    m_bWorldClick = 1;
    return true;
}

// --- Pages ----------------------------------------------------------------------------------------

bool CGame::OpenPage(int page) {
    if (page < 6 && (m_nState == GS_PACKS || m_nHeldItem != 0)) return false;
    // The page open already closes again.
    if (page == m_nOpenPage && page < 5) {
        PlaySound("button_click.wav");
        m_nState = GS_PLAY;
        m_nOpenPage = 0;
        return true;
    }
    if (page >= 1 && page <= 5) {
        PlaySound("button_click.wav");
        m_nOpenPage = page;
    }
    switch (page) {
    case -2:
        return false;
    case 1:
        ShowAttributePage();
        break;
    case 2:
        ShowNotePage();
        break;
    case 3:
        ShowHonourPage();
        break;
    case 4:
        ShowMissionPage();
        break;
    case 5:
        ShowGameMenu();
        break;
    default:
        break;
    }
    // An equipment cell or a quick slot took the item over from the pack panels.
    if (page >= CPlayerPanel::kFirstEquipment && page < CPlayerPanel::kFirstSkillIcon) {
        if (m_pPackPanel1) m_pPackPanel1->m_nHeldItem = 0;
        if (m_pPackPanel2) m_pPackPanel2->m_nHeldItem = 0;
    }
    return true;
}

// --- Left button ------------------------------------------------------------------------------

void CGame::OnLButtonDown() {
    if ((m_nState == GS_PLAY || m_nState == GS_INFO_PAGE) && OnPlayerPanelClick()) return;

    switch (m_nState) {
    case GS_FADE:
        OnFadeClick();
        break;
    case GS_DEAD:
    case GS_SPARE_21:
    case GS_ENDING:
        OnEndScreenClick();
        break;
    case GS_TALK:
        OnTalkClick();
        break;
    case GS_GAME_MENU:
        OnGameMenuClick();
        break;
    case GS_MAIN_MENU:
        OnMainMenuClick();
        break;
    case GS_INFO_PAGE:
        OnInfoPageClick();
        break;
    case GS_SAVE:
        OnSaveClick();
        break;
    case GS_LOAD:
        OnLoadClick();
        break;
    case GS_MESSAGE:
        OnMessageClick();
        break;
    case GS_CREDITS:
        StartFade(1, GS_MAIN_MENU);
        break;
    case GS_BOSS_KEY:
        m_nState = m_nBossReturnState;
        break;
    case GS_PACKS:
        OnPacksClick();
        break;
    default:
        break;
    }
}

bool CGame::OnPlayerPanelClick() {
    if (!m_pPlayerPanel || !m_pPlayer) return false;
    if (m_nState == GS_PLAY && m_pTutorialPanel) {
        // The tutorial panel lies over everything and takes its presses first.
        const int r = m_pTutorialPanel->OnClick();
        if (r > -2) {
            if (r == 2) {
                delete m_pTutorialPanel;
                m_pTutorialPanel = nullptr;
                m_bPollMouse = 0;
                plat::trace("delete m_pTutorialPanel\n");
            }
            return true;
        }
    }
    // Money changes only through the shop, which these states do not show.
    int money = m_pPlayer->m_nMoney;
    const int r = m_pPlayerPanel->OnClick(s_bHeldFromShop, m_nHeldItem, money);
    m_bWorldClick = m_nHeldItem == 0 ? 1 : 0;
    if (r == -2 && m_nHeldItem > 0) {
        DropHeldItem(false);
        return true;
    }
    if (r >= CPlayerPanel::kFirstSkillIcon || (r >= CPlayerPanel::kFirstPageButton && r <= CPlayerPanel::kLastPageButton))
        m_bPollMouse = 0;
    return OpenPage(r);
}

void CGame::OnFadeClick() {
    // A click during the fade-in of a shown picture ends the fade-in on the next frame.
    if (m_fade.m_nMode == 2 && m_fade.m_nLevel > 0 && !m_fade.m_bDarken) m_fade.m_nLevel = 0;
}

void CGame::OnEndScreenClick() {
    m_bMusicStarted = 0;
    DropScript();
    StartFade(1, GS_MAIN_MENU);
    m_pGraph->ClearBitmapCache(0);
    m_pGraph->ClearBitmapCache(1);
}

void CGame::OnGameMenuClick() {
    switch (m_pMenuPanel->GetButtonAtCursor()) {
    case 0:
        m_nState = GS_PLAY;
        m_bPollMouse = 0;
        break;
    case 1:
        ShowSavePanel(0, GS_PLAY);
        break;
    case 2:
        ShowSavePanel(1, GS_PLAY);
        break;
    case 3:
        ShowHelp();
        break;
    case 4:
        m_bMusicStarted = 0;
        DropScript();
        StartFade(1, GS_MAIN_MENU);
        delete m_pTutorialPanel;
        m_pTutorialPanel = nullptr;
        m_pGraph->ClearBitmapCache(0);
        m_pGraph->ClearBitmapCache(1);
        break;
    default:
        break;
    }
}

void CGame::OnMainMenuClick() {
    switch (m_pMainMenuPanel->GetButtonAtCursor()) {
    case 0:
        // A new game: the start script, run quietly; without one the village as a new game.
        if (!RunScript("main.gsp", 1)) ChangeMap("main.map", -1, -1, 5, 1);
        break;
    case 1:
        ShowSavePanel(1, GS_MAIN_MENU);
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
}

void CGame::OnInfoPageClick() {
    if (m_pDlgPanel->OnClick() == 0) {
        m_nState = GS_PLAY;
        m_bPollMouse = 0;
        m_nOpenPage = 0;
    }
}

void CGame::OnSaveClick() {
    const int b = m_pSavePanel->GetButtonAtCursor();
    if (b >= 1 && b <= 6) SaveGame(b);
    if (b >= 0 && b <= 6) {
        m_nState = GS_PLAY;
        m_bPollMouse = 0;
    }
}

void CGame::OnLoadClick() {
    const int b = m_pSavePanel->GetButtonAtCursor();
    if (b == 0) {
        m_nState = m_nLoadReturnState;
        m_bPollMouse = 0;
    } else if (b >= 1 && b <= 6 && RequestLoadGame(b)) {
        m_pGraph->ClearBitmapCache(0);
        delete m_pTutorialPanel;
        m_pTutorialPanel = nullptr;
    }
}

void CGame::OnMessageClick() {
    if (m_pDlgPanel->OnClick() == 0) {
        m_nState = GS_PLAY;
        m_bPollMouse = 0;
    }
}

void CGame::OnTalkClick() {
    m_bPollMouse = 0;
    // A talk state without its box closes as plain talk would.
    const int r = m_pTalk ? m_pTalk->OnClick() : 2;
    if (r == 3) return;  // a question answered by neither button
    m_nState = GS_PLAY;
    delete m_pTalk;
    m_pTalk = nullptr;
    if (m_pScript) {
        if (r == 0 || r == 1) m_pScript->SetVar(m_strAskVar, r);
        m_pScript->SetPaused(0);
    } else {
        // Without a script the talk was an NPC's: a seller's shop opens.
        ShowSellPanel();
    }
}

void CGame::OnPacksClick() {
    if (!m_pPlayer || !m_pPlayerPanel || !m_pPackPanel1 || !m_pPackPanel2) return;
    int money = m_pPlayer->m_nMoney;
    // Every panel that is shown gets the press; a hidden one answers as if it missed.
    int r1 = -2, r2 = -2;
    if (!m_pPackPanel1->IsHidden()) r1 = m_pPackPanel1->OnClick(s_bHeldFromShop, m_nHeldItem, money, m_pMissionSystem);
    if (!m_pPackPanel2->IsHidden()) r2 = m_pPackPanel2->OnClick(s_bHeldFromShop, m_nHeldItem, money, m_pMissionSystem);
    const int r3 = m_pPlayerPanel->OnClick(s_bHeldFromShop, m_nHeldItem, money);
    if (money != m_pPlayer->m_nMoney) m_pPlayer->m_nMoney = money;

    if (r1 == -2 && r2 == -2 && r3 == -2) {
        // Outside every panel: an own item falls onto the map, a shop's good stays on the cursor.
        if (m_nHeldItem != 0 && !s_bHeldFromShop) {
            DropHeldItem(true);
            LeavePacksWhenNoneShown();  // a bag item dropped takes its shown contents along
        }
        return;
    }
    m_bWorldClick = m_nHeldItem == 0 ? 1 : 0;

    CPackPanel* panel = r1 != -2 ? m_pPackPanel1 : r2 != -2 ? m_pPackPanel2 : nullptr;
    if (!panel) {
        OpenPage(r3);
        return;
    }
    const int r = panel == m_pPackPanel1 ? r1 : r2;
    CPackPanel* other = panel == m_pPackPanel1 ? m_pPackPanel2 : m_pPackPanel1;
    if (r == -1) return;
    if (r == 0) {
        panel->SetHidden(true);
        m_bPollMouse = 0;
        LeavePacksWhenNoneShown();
        return;
    }
    // The panel took the item over: the other panels forget the copies they drew.
    other->m_nHeldItem = 0;
    m_pPlayerPanel->ReleaseOpenedBag();
    // A bag item sold in the shop takes its shown contents along.
    LeavePacksWhenNoneShown();
}

void CGame::LeavePacksWhenNoneShown() {
    if (m_nState != GS_PACKS || !m_pPackPanel1->IsHidden() || !m_pPackPanel2->IsHidden()) return;
    m_bSellOpen = 0;
    m_nState = GS_PLAY;
    m_bPollMouse = 0;
}

void CGame::DropHeldItem(bool fromPacks) {
    const SItemInfo item = m_pItemDB->Get(m_nHeldItem);
    m_pMissionSystem->OnItemLost(item.m_szName);
    CRandom random;
    random.Seed(0);
    const int x = m_pPlayer->m_nX + random.Random(32);
    const int y = m_pPlayer->m_nY + random.Random(64);
    AddGroundItem(m_nHeldItem, x, y)->Draw(m_nCameraX, m_nCameraY);
    m_nHeldItem = 0;
    m_bWorldClick = 1;
    if (fromPacks) {
        m_pPackPanel1->m_nHeldItem = 0;
        m_pPackPanel2->m_nHeldItem = 0;
    }
    m_pPlayerPanel->ReleaseOpenedBag();
    if (!fromPacks) {
        m_bPollMouse = 0;
        m_pPlayer->Stand();
    }
}

void CGame::OnLButtonUp() { m_bPollMouse = 1; }

// --- Right button -----------------------------------------------------------------------------

void CGame::OnRButtonDown() {
    if (!ShowsPlayerPanel(m_nState) || !m_bWorldClick || !m_pPlayer || !m_pPlayerPanel) return;
    int slot = 0, type = 0;
    const int r = m_pPlayerPanel->OnRightClick(slot, type);
    if (r == 1) {
        // A quick slot's item was used; a bag opens its contents.
        if (IsBagType(type)) {
            plat::trace("cip->GetBag=NULL\n");
            if (m_pPlayer->m_pItemPack) ShowBag(m_pPlayer->m_pItemPack->GetBag(slot));
        } else {
            char line[48];
            std::snprintf(line, sizeof line, "right click3:itype=%d\n", type);
            plat::trace(line);
        }
        return;
    }
    if (r == 0 || IsDying(*m_pPlayer)) return;
    const plat::Point q = CursorOnLayers();
    // A right press beside the panel stops an attack.
    if (m_pPlayer->GetStatus() != 3) m_pPlayer->SetStatus(3);
    const int n = GetRoleAtPoint(q.x, q.y, 0);
    if (n <= 0 || m_nState != GS_PLAY) return;
    // The transparent part of the NPC's picture: nobody was pressed.
    if (IsKeyPixel(q.x, q.y)) return;
    CRoleNPC* npc = GetNpc(n);
    if (!npc) return;
    m_nTalkNpc = n;
    char script[17] = {};
    if (npc->GetClickScript(script)) {
        RunScript(script, 0);
        return;
    }
    m_nState = GS_TALK;
    delete m_pTalk;
    m_pTalk = new CTalk();
    if (npc->ShowTalk(m_nCameraX, m_nCameraY, m_pTalk) == 0) {
        // An NPC that never talks opens its shop at once.
        m_nState = GS_PLAY;
        delete m_pTalk;
        m_pTalk = nullptr;
        ShowSellPanel();
    }
}
