// The panels of each new player: the player panel and the two pack panels, built anew for the
// player and loaded from their descriptions in the main package.
#include "Game.h"
#include "PackPanel.h"
#include "PlayerPanel.h"
#include "Role.h"

void CGame::CreatePanels() {
    delete m_pPackPanel1;
    delete m_pPackPanel2;
    delete m_pPlayerPanel;
    m_pPlayerPanel = new CPlayerPanel(m_pItemDB, m_pSkillDB, m_pPlayer);
    // The pack panels read the player's money and level for their tips.
    auto reader = [this] {
        return m_pPlayer ? SPackPlayer{m_pPlayer->m_nMoney, m_pPlayer->m_nLevel} : SPackPlayer{};
    };
    m_pPackPanel1 = new CPackPanel(m_pItemDB, reader);
    m_pPackPanel2 = new CPackPanel(m_pItemDB, reader);
}

bool CGame::LoadPanels() {
    return m_pPlayerPanel && m_pPackPanel1 && m_pPackPanel2 && m_pPlayerPanel->LoadIni("playerpanel.ini", m_szMainPack) &&
           m_pPackPanel1->LoadIni("packpanel.ini", m_szMainPack, 0) &&
           m_pPackPanel2->LoadIni("packpanel.ini", m_szMainPack, 1);
}
