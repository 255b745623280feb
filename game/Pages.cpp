// The screens that lie over a frozen picture of the map: the player's attribute, note, honour
// and mission pages and the help page in the dialog panel, and a bag item's contents or a
// seller's goods in the pack panels; and the packs state's drawing order. The panels of each
// new player are built and loaded in Panels.cpp.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Game.h"
#include "Graph.h"
#include "Ini.h"
#include "ItemPack.h"
#include "Log.h"
#include "MenuPanels.h"
#include "Mission.h"
#include "PackPanel.h"
#include "PlayerPanel.h"
#include "Role.h"
#include "RoleNPC.h"
#include "plat/surface.h"
#include "plat/system.h"
#include "plat/window.h"

namespace {

// The shop's grid and the layouts of the three bag sizes.
constexpr int kShopLayout = 2;

int LayoutOfBag(int slots) {
    switch (slots) {
    case 9:
        return 0;
    case 16:
        return 1;
    case 25:
        return 2;
    default:
        return -1;
    }
}

std::string Line(const char* label, int value) { return std::string(label) + "<9" + std::to_string(value) + "/>"; }

}  // namespace

// --- The scene behind the overlays, and the packs state -----------------------------------------

void CGame::HidePackPanels() {
    if (m_pPackPanel1) m_pPackPanel1->SetHidden(true);
    if (m_pPackPanel2) m_pPackPanel2->SetHidden(true);
}

void CGame::SnapshotScene() {
    plat::Surface* temp = m_pGraph->m_pSurface[SURFACE_TEMP];
    if (!temp) return;
    const plat::Rect view{m_nCameraX, m_nCameraY, m_nCameraX + 640, m_nCameraY + 480};
    m_pGraph->BltView(*temp, view);
    // The drops move on as they are drawn: a frame that also takes a snapshot moves them twice.
    DrawRain(1);
}

void CGame::DrawPacks() {
    const bool playerHolds = m_pPlayerPanel && m_pPlayerPanel->m_nPickedItem != 0;
    if (m_pPlayerPanel && !playerHolds) {
        m_pPlayerPanel->UpdateHover();
        m_pPlayerPanel->Draw();
    }
    // The panel that holds an item goes last; the second when the first holds none.
    CPackPanel* order[2] = {m_pPackPanel1, m_pPackPanel2};
    if (m_pPackPanel1 && m_pPackPanel1->m_nHeldItem != 0) std::swap(order[0], order[1]);
    for (CPackPanel* panel : order) {
        if (!panel || panel->IsHidden()) continue;
        panel->UpdateHover();
        panel->Draw();
    }
    if (playerHolds) {
        m_pPlayerPanel->UpdateHover();
        m_pPlayerPanel->Draw();
    }
}

// --- Info pages ---------------------------------------------------------------------------------

std::vector<std::string> CGame::AttributeLines(const SRoleAttr& a) {
    return {Line("Level: ", a.m_nLevel),
            Line("Attack: ", a.m_nAttack),
            Line("Defence: ", a.m_nDefence),
            Line("Hit rate: ", a.m_nHitRate),
            Line("Moral: ", a.m_nMoral),
            Line("HP: ", a.m_nHP) + "/" + Line("", a.m_nHPLimit),
            Line("MP: ", a.m_nMP) + "/" + Line("", a.m_nMPLimit)};
}

void CGame::OpenInfoPage(const char* title, std::vector<std::string> lines) {
    SnapshotScene();
    HidePackPanels();
    m_pDlgPanel->SetText(title, std::move(lines));
    m_nState = GS_INFO_PAGE;
}

void CGame::ShowAttributePage() {
    if (m_bSellOpen || !m_pPlayer) return;
    SRoleAttr attr;
    m_pPlayer->GetAttributes(attr);
    OpenInfoPage("<3Attribute/>", AttributeLines(attr));
}

void CGame::ShowNotePage() {
    if (m_bSellOpen) return;
    OpenInfoPage("<3Note/>", m_vecNotes);
}

void CGame::ShowHonourPage() {
    if (m_bSellOpen) return;
    OpenInfoPage("<3Honour/>", m_vecHonour);
}

int CGame::ShowMissionPage() {
    if (m_bSellOpen) return 0;
    OpenInfoPage("<3My Mission/>", m_pMissionSystem->GetMissionTexts());
    return 1;
}

void CGame::ShowHelp() {
    CIni ini;
    if (!ini.Open("game.ini", m_szMainPack)) return;
    std::unique_ptr<char[]> value(ini.GetString("help", "content"));
    std::string text = value ? value.get() : "";
    ini.Close();
    // Every backslash byte starts a line (the dialog breaks its text at line feeds).
    std::replace(text.begin(), text.end(), '\\', '\n');
    // The page lies over the in-game menu as it was last drawn.
    CopyBackToTemp();
    m_pDlgPanel->SetText("<3Help/>", {text});
    m_nState = GS_MESSAGE;
}

// --- Bags and shops -------------------------------------------------------------------------------

int CGame::ShowBag(CItemPack* bag) {
    if (m_nState == GS_INFO_PAGE || !bag) return 0;
    plat::trace("show bag pack1\n");
    const int layout = LayoutOfBag(bag->GetSize());
    if (layout < 0) {
        // Only a bag item's contents are shown, and they come in these three sizes.
        m_pLog->Write("a pack of %d slots is no bag of 9, 16 or 25 and is not shown", bag->GetSize());
        return 0;
    }
    if (!m_pPackPanel1 || !m_pPackPanel2) return 0;
    CPackPanel* panel = m_pPackPanel1->IsHidden() ? m_pPackPanel1 : m_pPackPanel2->IsHidden() ? m_pPackPanel2 : nullptr;
    if (!panel) return 0;
    plat::trace("show bag pack2\n");
    // A bag is never shown twice.
    const CPackPanel* other = panel == m_pPackPanel1 ? m_pPackPanel2 : m_pPackPanel1;
    if (!other->IsHidden() && !other->m_bShop && other->m_pPack == bag) return 0;
    if (m_nState != GS_PACKS) SnapshotScene();
    if (!panel->OpenBag(layout, bag, "My Bag")) return 0;
    m_nState = GS_PACKS;
    return 1;
}

void CGame::ShowSellPanel() {
    const CRoleNPC* npc = GetNpc(m_nTalkNpc);
    if (!npc || npc->m_nType < 4 || !m_pPackPanel2) return;
    if (m_nState != GS_PACKS) SnapshotScene();
    const int itemType = npc->m_nType - 4;
    char trace[48];
    std::snprintf(trace, sizeof trace, "sell item type=%d\n", itemType);
    plat::trace(trace);
    m_pPackPanel2->OpenShop(kShopLayout, itemType, "Sell Items");
    m_nState = GS_PACKS;
    m_bSellOpen = 1;
}
