// The world step of a play frame: roaming, the draw list, the player's death, the NPCs' steps
// and ends, the cell scripts and portals under the player's feet, the roles moved against the
// walk flags and each other; then what the cursor points at: hover labels, and the held
// buttons that pick up, attack, run and walk.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "Collision.h"
#include "DataBase.h"
#include "Game.h"
#include "Graph.h"
#include "ItemPack.h"
#include "Log.h"
#include "Map.h"
#include "MenuPanels.h"
#include "Mission.h"
#include "Panel.h"
#include "PlayerPanel.h"
#include "Random.h"
#include "RoleNPC.h"
#include "plat/dc.h"
#include "plat/surface.h"
#include "plat/system.h"

namespace {

bool Is(const CRole& role, const char* state) { return std::strcmp(role.GetState(), state) == 0; }
bool IsMoving(const CRole& role) { return Is(role, "walk") || Is(role, "run"); }

constexpr plat::Colour kWhite = plat::rgb(255, 255, 255);
constexpr plat::Colour kBlack = plat::rgb(0, 0, 0);
constexpr plat::Colour kRed = plat::rgb(255, 0, 0);
constexpr plat::Colour kNpcNameColour = plat::rgb(153, 153, 255);
constexpr plat::Colour kPortalTipColour = plat::rgb(0, 0, 255);

// The NPC's health bar: a white frame from (244, 44) to (396, 56), red inside, black from the
// share of health left on.
constexpr int kBarLeft = 244, kBarTop = 44, kBarRight = 396, kBarBottom = 56;
constexpr int kBarWidth = 150;

}  // namespace

plat::Rect CGame::NearView(int cameraX, int cameraY) {
    return plat::Rect{cameraX - 110, cameraY - 112, cameraX + 750, cameraY + 592};
}

plat::Point CGame::CursorOnLayers() const {
    const plat::Point c = GetCursorInView();
    return {c.x + m_nCameraX, c.y + m_nCameraY};
}

bool CGame::IsKeyPixel(int x, int y) const { return collision::IsKeyPixel(m_pGraph->m_pSurface[SURFACE_MIDDLE], x, y); }

void CGame::Update() {
    if (!m_pPlayer || !m_pDrawList || !m_pNpcList) return;
    // Scripts run inside the step may delete NPCs; they are freed when it ends, however it ends.
    struct StepScope {
        CGame& game;
        explicit StepScope(CGame& g) : game(g) {
            game.m_bInWorldStep = true;
            game.m_pNpcTail = nullptr;
        }
        ~StepScope() {
            game.m_bInWorldStep = false;
            game.m_pNpcTail = nullptr;
            game.FreeRetiredRoles();
        }
    } scope(*this);

    // 1. The near view.
    const plat::Rect nearView = NearView(m_nCameraX, m_nCameraY);

    // 2. Roaming: new walk targets on the first step after a map entry or an added NPC, then
    // every 101 steps, one draw for both axes, on and off screen alike. The dying are left
    // alone: a walk would restart their die animation.
    if (m_nRoamFrames < 0) m_nRoamFrames = 100;
    ++m_nRoamFrames;
    if (m_nRoamFrames > 100) {
        CRandom random;
        random.Seed(0);
        for (SRoleNode* node = m_pNpcList->m_pNext; node; node = node->m_pNext) {
            auto* npc = static_cast<CRoleNPC*>(node->m_pRole);
            if (!npc || !npc->IsRoaming() || IsDying(*npc)) continue;
            const int r = random.Random(1400);
            npc->WalkTo(npc->m_nX + r - 200, npc->m_nY - r + 200, "walk");
        }
        m_nRoamFrames = 0;
    }

    // 3. The draw list starts with the player.
    ClearDrawList();
    m_pDrawList->m_pNext = new SRoleNode{m_pPlayer, nullptr, 0};

    // 4. The player has died: the death screen, and nothing else of this step.
    if (Is(*m_pPlayer, "dieout")) {
        ShowDeathScreen();
        return;
    }

    // 5. The NPCs, up to the last one there is now: an NPC that a script adds during the step
    // waits for the next one. Those near the view join the draw list at its end, which is put
    // in order once they are all in: before the first role lower on the map, so that lower
    // roles cover higher ones, and among equal heights the one that came first stays in front.
    SRoleNode* tail = m_pDrawList->m_pNext;
    SRoleNode* last = m_pNpcList;
    while (last->m_pNext) last = last->m_pNext;
    if (last == m_pNpcList) last = nullptr;
    for (SRoleNode* node = last ? m_pNpcList->m_pNext : nullptr; node; node = node->m_pNext) {
        auto* npc = static_cast<CRoleNPC*>(node->m_pRole);
        if (npc) {
            if (Is(*npc, "die")) {
                // While an NPC dies the mouse waits for the next left-button release.
                m_pPlayer->Stand();
                m_bPollMouse = 0;
            }
            if (Is(*npc, "dieout")) {
                if (!EndNpc(node)) {
                    SortDrawList();
                    return;
                }
            } else if (nearView.contains({npc->m_nX, npc->m_nY})) {
                tail = tail->m_pNext = new SRoleNode{npc, nullptr, node->m_nIndex};
            } else if (Is(*npc, "die")) {
                // Nothing plays the die frames of an NPC outside the view: it dies out at
                // once, and the next step ends it, so that the player is not held for good.
                npc->FinishDying();
            } else {
                if (npc->GetFightStyle() != 1 && npc->GetTarget()) {
                    npc->SetTarget(-1, nullptr);
                    npc->Stand();
                }
                const plat::Point p = npc->GetNextStepPoint(npc->GetState());
                npc->UpdateOffscreen(m_pMap->GetCellFlag(p.x, p.y) != 0);
            }
        }
        if (node == last) break;
    }
    SortDrawList();

    // 6. The second half.
    DrawRole();
}

void CGame::SortDrawList() {
    m_vecDrawOrder.clear();
    for (SRoleNode* node = m_pDrawList->m_pNext; node;) {
        SRoleNode* next = node->m_pNext;
        if (node->m_pRole)
            m_vecDrawOrder.push_back(node);
        else
            delete node;  // its NPC was deleted by a script in this step
        node = next;
    }
    std::stable_sort(m_vecDrawOrder.begin(), m_vecDrawOrder.end(),
                     [](const SRoleNode* a, const SRoleNode* b) { return a->m_pRole->m_nY < b->m_pRole->m_nY; });
    SRoleNode* prev = m_pDrawList;
    for (SRoleNode* node : m_vecDrawOrder) prev = prev->m_pNext = node;
    prev->m_pNext = nullptr;
}

bool CGame::EndNpc(SRoleNode* node) {
    auto* npc = static_cast<CRoleNPC*>(node->m_pRole);
    const int number = node->m_nIndex;

    // 1. The drop, at the NPC's place.
    const int drop = npc->ChooseDrop();
    if (drop != 0) {
        if (m_pItemDB->IsLeftOut(drop)) {
            m_pLog->Write("npc %s drops item %d, a record the item database left out: nothing is dropped",
                          npc->m_szName, drop);
        } else if (drop >= 1 && drop <= m_pItemDB->GetMaxID()) {
            AddGroundItem(drop, npc->m_nX, npc->m_nY);
            PlaySound("drop_item.wav");
        } else {
            m_pLog->Write("npc %s drops item %d; the item database holds 1..%d: nothing is dropped", npc->m_szName,
                          drop, m_pItemDB->GetMaxID());
        }
    }

    // 2. The death script. It may delete this NPC (it stays valid until the step ends) or
    // leave the play state; the NPC's end is done whole either way.
    bool left = false;
    char script[sizeof npc->m_szDeathScript] = {};
    if (npc->GetDeathScript(script)) {
        RunScript(script, 0);
        left = m_nState != GS_PLAY;
    }

    // 3. A VIP's death is remembered under its name.
    if (npc->m_bVIP) m_mapVIPInfo[npc->m_szName] = 1;

    // 4. Its faction's enmity, with the feud's tip and note when it reaches 50.
    if (npc->m_szFaction[0]) ChangeFactionEnmity(npc->m_szFaction, npc->m_nFactionEnmity, 1);

    // 5. The player's moral, by the NPC's type.
    switch (npc->m_nType) {
    case 1:
        m_pPlayer->ChangeMoral(5, '+');
        break;
    case 2:
        m_pPlayer->ChangeMoral(5, '-');
        break;
    case 4:
    case 5:
    case 6:
        m_pPlayer->ChangeMoral(2, '-');
        break;
    default:
        break;
    }

    // 6. Every NPC that dies out counts, whoever killed it.
    ++e_killCount;

    // 7, 8. The role goes; its node stays, so that the numbers behind it stay.
    if (m_nHoverNpc == number) m_nHoverNpc = -1;
    if (node->m_pRole == npc) {
        node->m_pRole = nullptr;
        DeleteRole(npc);
    }
    return !left;
}

void CGame::ShowDeathScreen() {
    SnapshotScene();
    m_pGraph->GrayRect(SURFACE_TEMP, 0, 0, 640, 480);
    m_pGraph->BlendRect(SURFACE_TEMP, 0, 210, 640, 270, 0);
    static const char kText[] = "I was killed. Let me try again!";
    const plat::Point outline[4] = {{319, 240}, {321, 240}, {320, 239}, {320, 241}};
    for (const plat::Point& p : outline) m_pGraph->DrawText(kText, p.x, p.y, SURFACE_TEMP, plat::TA_CENTER, kWhite);
    m_pGraph->DrawText(kText, 320, 240, SURFACE_TEMP, plat::TA_CENTER, kRed);
    PlaySound("death.wav");
    m_nState = GS_DEAD;
}

void CGame::DrawRole() {
    // 1, 2. The cell under the player's next step: a script runs, and nothing moves in this
    // step; on every later step whose step point stays on the cell it runs again.
    const plat::Point p = m_pPlayer->GetNextStepPoint(m_pPlayer->GetState());
    if (const std::optional<std::string> script = m_pMap->GetScriptName(p.x, p.y)) {
        RunScript(script->c_str(), 0);
        return;
    }
    // 3. A portal: the view at the player is the picture the fade-out starts from. A portal
    // whose name is no file of map\ is no way out: leaving the map for it would end the game,
    // so the player walks on over it, with one line in the log for each such portal.
    std::optional<std::string> link = m_pMap->GetLinkMapName(p.x, p.y);
    if (link && !IsMapName(link->c_str())) {
        if (m_setRefusedPortals.insert(*link).second)
            m_pLog->Write("portal to map %s not taken: a map is a file of map\\ named in at most %zu bytes.",
                          link->c_str(), kMaxMapName);
        link.reset();
    }
    if (link) {
        const plat::Point origin = m_pPlayer->GetViewOrigin();
        m_nCameraX = origin.x;
        m_nCameraY = origin.y;
        m_rcView = plat::Rect{m_nCameraX, m_nCameraY, m_nCameraX + 640, m_nCameraY + 480};
        plat::Surface* back = m_pGraph->m_pSurface[SURFACE_BACK];
        if (back) m_pGraph->BltView(*back, m_rcView);
        ChangeMap(link->c_str(), -1, -1, 5, 0);
        return;
    }

    // 4. The middle layer around the view.
    const plat::Point origin = m_pPlayer->GetViewOrigin();
    m_pGraph->ClearMiddleLayer(origin.x, origin.y);

    // 5. The ground items near the view, oldest first.
    const plat::Rect nearView = NearView(m_nCameraX, m_nCameraY);
    for (CItem& item : m_listGroundItems)
        if (nearView.contains({item.m_nX, item.m_nY})) item.Draw(m_nCameraX, m_nCameraY);

    // 6. Every role of the draw list takes its step and draws itself. In a long list the roles
    // at the step points are found through a grid of where the roles stand, each role filed
    // again after its step.
    const bool grid = collision::WorthAGrid(m_pDrawList->m_pNext);
    if (grid) m_roleGrid.Build(m_pDrawList->m_pNext);
    std::size_t order = 0;
    for (SRoleNode* node = m_pDrawList->m_pNext; node; node = node->m_pNext, ++order) {
        CRole* role = node->m_pRole;
        if (!role) continue;
        const bool player = node->m_nIndex == 0;
        char line[160];
        if (player) {
            std::snprintf(line, sizeof line, "[DrawRole]my state=%s\n", role->GetState());
            plat::trace(line);
        }
        // The player is held only by what is drawn already in this frame: a role's or an
        // item's pixel, not the transparent corner of a role's frame.
        plat::Surface* middle = m_pGraph->m_pSurface[SURFACE_MIDDLE];
        const collision::SStep step = grid ? collision::TestStep(m_roleGrid, *role, node->m_nIndex, *m_pMap, middle)
                                           : collision::TestStep(m_pDrawList->m_pNext, *role, node->m_nIndex, *m_pMap, middle);
        if (player && IsMoving(*role)) {
            if (step.found != -1) {
                std::snprintf(line, sizeof line, "[DrawRole]step1:findnpc=%d", step.found);
                plat::trace(line);
                if (step.blocker != -1) {
                    std::snprintf(line, sizeof line, "[DrawRole]step2:findnpc=%d\n", step.blocker);
                    plat::trace(line);
                }
            }
            if (!step.free) {
                std::snprintf(line, sizeof line, "[DrawRole]cannot cross:findnpc=%d,map cross=%d,pt.x=%d,pt.y=%d,state=%s\n",
                              step.blocker, step.cross, step.point.x, step.point.y, role->GetState());
                plat::trace(line);
            }
        }
        role->Update(step.flags);
        if (grid) m_roleGrid.Refile(order);
    }
}

int CGame::GetRoleAtPoint(int x, int y, int includePlayer) {
    return m_pDrawList ? collision::RoleAtPoint(m_pDrawList->m_pNext, x, y, includePlayer != 0) : -1;
}

void CGame::UpdateHover() {
    // 1. The tutorial panel takes the cursor first.
    if (m_pTutorialPanel && m_nState == GS_PLAY && m_pTutorialPanel->UpdateHover()) return;

    // 2. The cursor on the screen and on the layers.
    const plat::Point s = GetCursorInView();
    const plat::Point q{s.x + m_nCameraX, s.y + m_nCameraY};
    plat::Surface* back = m_pGraph->m_pSurface[SURFACE_BACK];

    // 3. A portal's description beside the cursor, kept on the screen.
    if (const std::optional<std::string> comment = m_pMap->GetLinkMapComment(q.x, q.y); comment && !comment->empty()) {
        plat::Point size{};
        if (plat::DeviceContext* dc = back ? back->getDC() : nullptr) {
            const plat::Font* old = dc->selectFont(m_pGraph->m_hFont.get());
            size = dc->textExtent(comment->data(), static_cast<int>(comment->size()));
            dc->selectFont(old);
            back->releaseDC(dc);
        }
        const int w = size.x, h = size.y;
        int x = s.x;
        if (s.x + w >= 640) x = 639 - w;
        int y = s.y - h;
        if (y <= 0) y = s.y + 32;
        if (y + h >= 480) y = 479 - h;
        m_pGraph->BlendRect(SURFACE_BACK, x, y, x + w, y + h, 0);
        m_pGraph->DrawText(comment->c_str(), x, y, SURFACE_BACK, plat::TA_LEFT, kPortalTipColour);
    }

    // 4. The ground item under the cursor, highlighted with its label.
    const auto item = FindGroundItem(q.x, q.y);
    if (m_itHoverItem != m_listGroundItems.end()) m_itHoverItem->SetHighlight(0);
    m_itHoverItem = item;
    if (item != m_listGroundItems.end()) {
        item->SetHighlight(1);
        item->DrawName(m_nCameraX, m_nCameraY);
    }

    // 5. The NPC under the cursor: highlighted, its name and health bar at the top.
    if (m_nHoverNpc > 0)
        if (CRoleNPC* old = GetNpc(m_nHoverNpc)) old->SetHighlight(0);
    const int n = GetRoleAtPoint(q.x, q.y, 0);
    if (n <= 0) {
        m_nHoverNpc = -1;
        return;
    }
    // The transparent corner of an NPC's frame: no highlight.
    if (IsKeyPixel(q.x, q.y)) return;
    CRoleNPC* npc = GetNpc(n);
    if (!npc) {
        m_nHoverNpc = -1;
        return;
    }
    m_nHoverNpc = n;
    npc->SetHighlight(1);
    char name[CRoleNPC::kDisplayNameSize] = {};
    npc->GetDisplayName(name, true);
    const plat::Point outline[4] = {{319, 19}, {321, 19}, {319, 21}, {321, 21}};
    for (const plat::Point& p : outline) m_pGraph->DrawText(name, p.x, p.y, SURFACE_BACK, plat::TA_CENTER, kBlack);
    m_pGraph->DrawText(name, 320, 20, SURFACE_BACK, plat::TA_CENTER, kNpcNameColour);

    // The share of health left, held to 0..1 (a role above its limit shows a full bar).
    const double ratio = std::clamp(static_cast<double>(npc->GetHPRatio()), 0.0, 1.0);
    const int filled = static_cast<int>(ratio * kBarWidth + (kBarLeft + 1));
    if (plat::DeviceContext* dc = back ? back->getDC() : nullptr) {
        const plat::Pen white{kWhite};
        const plat::Brush red{kRed};
        const plat::Pen* oldPen = dc->selectPen(&white);
        const plat::Brush* oldBrush = dc->selectBrush(&red);
        dc->rectangle(kBarLeft, kBarTop, kBarRight, kBarBottom);
        dc->fillRect(plat::Rect{filled, kBarTop + 1, kBarRight - 1, kBarBottom - 1}, plat::Brush{kBlack});
        dc->selectPen(oldPen);
        dc->selectBrush(oldBrush);
        back->releaseDC(dc);
    }
    if (m_pPlayerPanel) m_pPlayerPanel->UpdateHover();
}

void CGame::RunPlayerTo(int x, int y) {
    if (m_pPlayer->GetStatus() != 3) m_pPlayer->SetStatus(3);
    m_pPlayer->MoveTo(x, y, "run");
    m_pPlayer->SetTarget(-1, nullptr);
}

void CGame::ActAtCursor() {
    if (m_nState != GS_PLAY || !m_pPlayer) return;
    if (Is(*m_pPlayer, "die") || Is(*m_pPlayer, "dieout") || Is(*m_pPlayer, "fight")) return;
    if ((m_pPlayerPanel && m_pPlayerPanel->IsMouseOver()) || (m_pTutorialPanel && m_pTutorialPanel->IsMouseOver()))
        return;
    const plat::Point q = CursorOnLayers();
    const int n = GetRoleAtPoint(q.x, q.y, 0);
    const auto item = FindGroundItem(q.x, q.y);

    // An item is picked up even where an NPC stands over it, at any distance.
    if (item != m_listGroundItems.end()) {
        plat::trace("add item\n");
        if (m_pPlayer->GetItemPack()->Add(item->m_nID)) {
            plat::trace("picked1\n");
            PlaySound("pick_item.wav");
            if (item == m_itHoverItem) m_itHoverItem = m_listGroundItems.end();
            m_pMissionSystem->OnCount(item->m_info.m_szName, 1);
            RemoveGroundItem(item);
            m_bPollMouse = 0;
            plat::trace("picked2\n");
        } else {
            ShowTip("My bag is full.");
        }
        RunPlayerTo(q.x, q.y);
        return;
    }
    if (n > 0) {
        if (IsKeyPixel(q.x, q.y)) {
            m_pPlayer->MoveTo(q.x, q.y, "run");
            return;
        }
        CRoleNPC* npc = GetNpc(n);
        // Only an NPC that can die can be attacked.
        if (!npc || Is(*npc, "die") || npc->FindAnimation("die") == -1) {
            RunPlayerTo(q.x, q.y);
            return;
        }
        plat::trace("start to fight in cgame\n");
        char line[32];
        std::snprintf(line, sizeof line, "npcindex=%d\n", n);
        plat::trace(line);
        m_pPlayer->SetTarget(n, npc);
        m_pPlayer->MoveTo(q.x, q.y, "run");
        return;
    }
    RunPlayerTo(q.x, q.y);
}

void CGame::MovePlayerToCursor() {
    if (!m_bWorldClick || m_nState != GS_PLAY || !m_pPlayer) return;
    if (Is(*m_pPlayer, "die") || Is(*m_pPlayer, "dieout")) return;
    if ((m_pPlayerPanel && m_pPlayerPanel->IsMouseOver()) || (m_pTutorialPanel && m_pTutorialPanel->IsMouseOver()))
        return;
    const plat::Point q = CursorOnLayers();
    if (m_pPlayer->GetStatus() != 3) m_pPlayer->SetStatus(3);
    const int n = GetRoleAtPoint(q.x, q.y, 0);
    if (n > 0 && !IsKeyPixel(q.x, q.y)) {
        m_pPlayer->Stand();
        return;
    }
    // The fighting target stays: walking with the right button does not call off an attack.
    m_pPlayer->MoveTo(q.x, q.y, "walk");
}
