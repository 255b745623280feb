// CRoleNPC::ShowTalk: an NPC's talk through the talk box. It lives with the talk box, as the
// ui library is built on the world library that holds the rest of the NPC role.
#include <iterator>

#include "Graph.h"
#include "RoleNPC.h"
#include "Talk.h"
#include "plat/system.h"

int CRoleNPC::ShowTalk(int cameraX, int cameraY, CTalk* talk) {
    if (m_nTalkMode == 3 || m_listTalk.empty() || !talk) return 0;
    talk->ShowTalk(s_pGraph, cameraX, cameraY, m_szName, m_itCurLine->c_str(), m_szPortrait);
    switch (m_nTalkMode) {
    case 0:  // cycle
        if (++m_itCurLine == m_listTalk.end()) m_itCurLine = m_listTalk.begin();
        break;
    case 1:  // advance and stay on the last line
        if (std::next(m_itCurLine) != m_listTalk.end()) ++m_itCurLine;
        break;
    case 2:  // a random line, counted from 0
        m_itCurLine = std::next(m_listTalk.begin(), plat::rand() % static_cast<int>(m_listTalk.size()));
        break;
    default:
        break;
    }
    return 1;
}
