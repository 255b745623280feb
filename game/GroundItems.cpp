// Items lying on the map: finding the one under a point, adding and removing them, and the
// random drop of the debug key F7.
#include <vector>

#include "DataBase.h"
#include "Game.h"
#include "Random.h"
#include "Role.h"

std::list<CItem>::iterator CGame::FindGroundItem(int x, int y) {
    // From the front: among overlapping items the oldest is found first.
    for (auto it = m_listGroundItems.begin(); it != m_listGroundItems.end(); ++it)
        if (it->Holds(x, y)) return it;
    return m_listGroundItems.end();
}

std::list<CItem>::iterator CGame::AddGroundItem(int id, int x, int y) {
    m_listGroundItems.emplace_back(id, m_pItemDB->Get(id), x, y);
    return std::prev(m_listGroundItems.end());
}

void CGame::RemoveGroundItem(std::list<CItem>::iterator it) {
    if (it == m_listGroundItems.end()) return;
    m_listGroundItems.erase(it);
    m_itHoverItem = m_listGroundItems.end();
}

void CGame::ClearGroundItems() {
    m_listGroundItems.clear();
    m_itHoverItem = m_listGroundItems.end();
}

int CGame::DropRandomItem(int itemType) {
    std::vector<int> ids;
    for (int id = 1; id <= m_pItemDB->GetMaxID(); ++id)
        if (m_pItemDB->Get(id).m_nType == itemType) ids.push_back(id);
    // The key works only while a game runs; without a player there is nowhere to drop.
    if (ids.empty() || !m_pPlayer) return 0;
    CRandom random;
    random.Seed(0);
    const int k = random.Random(static_cast<int>(ids.size()));
    const int dx = random.Random(80) - 40;
    const int dy = random.Random(80) - 40;
    const int id = ids[static_cast<std::size_t>(k)];
    AddGroundItem(id, m_pPlayer->m_nX + dx, m_pPlayer->m_nY + dy);
    PlaySound("drop_item.wav");
    return id;
}
