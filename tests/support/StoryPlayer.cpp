/*
 * Drives the started demo game the way a player would, for story tests. It reads state back (hero,
 * map, NPC list, missions, bag, tip, talk text, sounds and music heard) and feeds input through
 * the headless host's cursor and buttons and the window procedure, then runs frames until
 * something happens. Walking follows a breadth-first route over the map's walkable flags cell by
 * cell, holding the pointer toward each cell; a cell that blocks joins an avoid list and a new
 * route is searched. NPCs are pressed or fought at a view point where both the hit test and the
 * middle surface show them. StartOnDemo sets g, host and audio, which most members use.
 */
#include "StoryPlayer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "Graph.h"
#include "ItemPack.h"
#include "Map.h"
#include "MenuPanels.h"
#include "PackPanel.h"
#include "Panel.h"
#include "PlayerPanel.h"
#include "Random.h"
#include "Role.h"
#include "RoleNPC.h"
#include "Script.h"
#include "Talk.h"
#include "Tip.h"
#include "plat/window.h"

namespace testsupport {

// Integer midpoint; e.g. left 10 and right 15 give 12.
plat::Point Centre(const plat::Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
bool IsInState(const CRole& role, const char* state) { return std::strcmp(role.GetState(), state) == 0; }
// A role in either dying state counts as gone for Npc, Living, the fights and the searches.
bool Dying(const CRole& role) { return IsInState(role, "die") || IsInState(role, "dieout"); }

bool StoryPlayer::StartOnDemo() {
    // The saves and screenshot folders are made in the demo folder if absent, before Start.
    if (!std::filesystem::exists(demo.file("saves"))) std::filesystem::create_directory(demo.file("saves"));
    if (!std::filesystem::exists(demo.file("screenshot"))) std::filesystem::create_directory(demo.file("screenshot"));
    if (!Start()) return false;
    g = game.get();
    audio = &plat::headless::audio();
    // wavs maps each sound file's name to its samples so Sounds can name what was played; files of
    // 808 bytes or fewer are left out.
    for (const auto& e : std::filesystem::directory_iterator(demo.file("sound"))) {
        // A sound's buffer holds the file's samples from byte 44 on, less its last 764 bytes.
        const std::string file = testsupport::readFile(e.path().string());
        if (file.size() > 44 + 764) wavs[e.path().filename().string()] = file.substr(44, file.size() - 44 - 764);
    }
    return true;
}

// Starts like StartOnDemo, then moves the clock so the first draw is kAllHit.
bool StoryPlayer::Begin() {
    if (!StartOnDemo()) return false;
    FixClock(kAllHit);
    return true;
}

CRole& StoryPlayer::Hero() const { return *g->m_pPlayer; }

// Looks up the cell under the role's feet, 32 below its position; e.g. a role at y 100 is looked
// up at y 132.
plat::Point StoryPlayer::CellOf(const CRole& role) const { return g->m_pMap->PointToCell(role.m_nX, role.m_nY + 32); }

plat::Point StoryPlayer::FeetCell() const { return CellOf(Hero()); }

std::string StoryPlayer::Map() const { return g->m_mapHeader.m_szFileName; }

// Returns the first living NPC with the name, in list order, or null when none matches.
CRoleNPC* StoryPlayer::Npc(const std::string& name) const {
    for (SRoleNode* n = g->m_pNpcList->m_pNext; n; n = n->m_pNext)
        if (n->m_pRole && name == n->m_pRole->m_szName && !Dying(*n->m_pRole))
            return static_cast<CRoleNPC*>(n->m_pRole);
    return nullptr;
}

// Returns the list number of the node holding this role, or -1; this is the number GetRoleAtPoint
// reports.
int StoryPlayer::NpcNumber(const CRole* role) const {
    for (SRoleNode* n = g->m_pNpcList->m_pNext; n; n = n->m_pNext)
        if (n->m_pRole == role) return n->m_nIndex;
    return -1;
}

std::vector<std::pair<int, std::string>> StoryPlayer::Npcs() const {
    std::vector<std::pair<int, std::string>> out;
    for (SRoleNode* n = g->m_pNpcList->m_pNext; n; n = n->m_pNext)
        out.emplace_back(n->m_nIndex, n->m_pRole ? n->m_pRole->m_szName : "");
    return out;
}

// The record stays zeroed when no mission has the name.
SMissionRecord StoryPlayer::Mission(const std::string& name) const {
    SMissionRecord record{};
    const int index = g->m_pMissionSystem->FindMission(name);
    if (index >= 0) g->m_pMissionSystem->GetMissionRecord(index, record);
    return record;
}

// Gives one number per bag slot: item id times ten plus count, e.g. item 7 with a count of 3 gives
// 73.
std::vector<int> StoryPlayer::Bag() const {
    std::vector<int> bag;
    for (int s = 0; s < 9; ++s)
        bag.push_back(Hero().m_pItemPack->GetItem(s) * 10 + Hero().m_pItemPack->GetCount(s));
    return bag;
}

std::vector<std::string> StoryPlayer::Missions() const {
    std::vector<std::string> out;
    for (int i = 0; i < g->m_pMissionSystem->GetMissionCount(); ++i) {
        SMissionRecord r{};
        g->m_pMissionSystem->GetMissionRecord(i, r);
        // Each entry reads name:done/have.
        out.push_back(std::string(r.m_szName) + ":" + std::to_string(r.m_nDone) + "/" + std::to_string(r.m_nHave));
    }
    return out;
}

int StoryPlayer::Living(const std::string& name) const {
    int count = 0;
    for (SRoleNode* n = g->m_pNpcList->m_pNext; n; n = n->m_pNext)
        count += n->m_pRole && name == n->m_pRole->m_szName && !Dying(*n->m_pRole);
    return count;
}

std::string StoryPlayer::Tip() const {
    const STip* t = g->m_pGraph->m_pTip;
    // Empty once the tip's timer has run out.
    return t->m_nTimer > 0 ? t->m_szText : "";
}

std::string StoryPlayer::TalkText() const {
    // The talk text is the script's third argument, read only while a talk shows.
    return g->m_nState == GS_TALK && g->m_pScript ? g->m_pScript->m_szArgs[2] : "";
}

// Names the sounds played since the last call. Each play is matched to the last load on its voice,
// and that buffer to a wav whose samples it begins with; a later matching file in wavs replaces an
// earlier one, and "?" stands when none fits.
std::vector<std::string> StoryPlayer::Sounds() {
    std::vector<std::string> names;
    for (std::size_t i = heard; i < audio->plays.size(); ++i) {
        const std::vector<unsigned char>* bytes = nullptr;
        for (const auto& load : audio->loads)
            if (load.voice == audio->plays[i].voice) bytes = &load.bytes;
        std::string name = "?";
        for (const auto& [file, samples] : wavs)
            if (bytes && bytes->size() >= samples.size() &&
                std::equal(samples.begin(), samples.end(), bytes->begin(),
                           [](char a, unsigned char b) { return static_cast<unsigned char>(a) == b; }))
                name = file;
        names.push_back(name);
    }
    // Plays up to here now count as heard, so the next call and Heard see only newer ones.
    heard = audio->plays.size();
    return names;
}

// Uses up the pending sounds just as Sounds does, so a second Heard for the same play returns
// false.
bool StoryPlayer::Heard(const std::string& name) {
    const std::vector<std::string> s = Sounds();
    return std::find(s.begin(), s.end(), name) != s.end();
}

// Returns the names of music files opened since the last call; other music records are passed
// over.
std::vector<std::string> StoryPlayer::Tracks() {
    std::vector<std::string> names;
    for (std::size_t i = musicHeard; i < audio->music.size(); ++i)
        if (audio->music[i].kind == plat::headless::MusicRecord::Open)
            names.push_back(std::filesystem::path(audio->music[i].path).filename().string());
    musicHeard = audio->music.size();
    return names;
}

// Steps host->seconds forward one at a time until a fresh CRandom seeded with 0 draws raw from
// Random(100) on its first draw. The loop can end early only if that draw changes with the clock;
// after 100000 tries a failure is added.
void StoryPlayer::FixClock(int raw) {
    for (int tries = 0; tries < 100000; ++tries, ++host->seconds) {
        CRandom r;
        r.Seed(0);
        if (r.Random(100) == raw) return;
    }
    ADD_FAILURE() << "no second draws " << raw;
}

// A view point becomes a screen point by adding the client area's corner on screen.
void StoryPlayer::CursorAt(plat::Point view) const {
    const plat::Rect client = plat::clientRectOnScreen(g->m_hWnd);
    host->cursor = {client.left + view.x, client.top + view.y};
}

void StoryPlayer::LeftDown(plat::Point view) const {
    CursorAt(view);
    plat::sendMessage(g->m_hWnd, plat::WM_LBUTTONDOWN, 1, 0);
}

void StoryPlayer::Press(plat::Point view) const {
    LeftDown(view);
    plat::sendMessage(g->m_hWnd, plat::WM_LBUTTONUP, 0, 0);
}

// Only the press is sent; no button release follows.
void StoryPlayer::RightPress(plat::Point view) const {
    CursorAt(view);
    plat::sendMessage(g->m_hWnd, plat::WM_RBUTTONDOWN, 2, 0);
}

// A key press without a release.
void StoryPlayer::Key(int vk) const { plat::sendMessage(g->m_hWnd, plat::WM_KEYDOWN, static_cast<plat::WParam>(vk), 0); }

// onLayers is in map-layer coordinates; the hero's view origin is subtracted to get the view
// point. The buttons stay set for the frames that follow until they are cleared.
void StoryPlayer::Hold(unsigned buttons, plat::Point onLayers) const {
    const plat::Point camera = Hero().GetViewOrigin();
    CursorAt({onLayers.x - camera.x, onLayers.y - camera.y});
    host->mouseButtons = buttons;
}

// Someone stands here only if the hit test finds a role and the middle surface is drawn at the
// point, so see-through parts of a frame don't count.
bool StoryPlayer::OnSomeone(plat::Point onLayers) const {
    return g->GetRoleAtPoint(onLayers.x, onLayers.y, 0) > 0 && Drawn(onLayers.x, onLayers.y);
}

// Aims the pointer at a layer point with button value 2 held.
void StoryPlayer::StepToward(plat::Point onLayers) const {
    const plat::Point camera = Hero().GetViewOrigin();
    const plat::Point from{Hero().m_nX - camera.x, Hero().m_nY - camera.y};
    plat::Point to{onLayers.x - camera.x, onLayers.y - camera.y};
    // The usable view runs from 8 pixels in from each edge down to y 380.
    const auto inside = [](plat::Point q) { return q.x >= 8 && q.x < 632 && q.y >= 8 && q.y < 380; };
    // An aim off the view is pulled back toward the hero by 1/64 of the distance per try; at k =
    // 16 it sits 48/64 of the way out.
    for (int k = 1; !inside(to) && k < 64; ++k)
        to = {from.x + (onLayers.x - camera.x - from.x) * (64 - k) / 64,
              from.y + (onLayers.y - camera.y - from.y) * (64 - k) / 64};
    // A press on an NPC's picture stops the hero: the cursor goes beside it.
    const plat::Point aim = to;
    // Rings of radius 4 to 40, in steps of 4, are tried below, right, left and above the aim until
    // a point lies off every NPC; if none does, the last point tried is used.
    for (int r = 4; r <= 40 && OnSomeone({to.x + camera.x, to.y + camera.y}); r += 4)
        for (const plat::Point d : {plat::Point{0, r}, {r, 0}, {-r, 0}, {0, -r}}) {
            to = {aim.x + d.x, aim.y + d.y};
            if (!OnSomeone({to.x + camera.x, to.y + camera.y})) break;
        }
    CursorAt(to);
    host->mouseButtons = 2;
}

// Clears the held buttons and sends a left release.
void StoryPlayer::Release() const {
    host->mouseButtons = 0;
    plat::sendMessage(g->m_hWnd, plat::WM_LBUTTONUP, 0, 0);
}

// Returns true once a frame ends in the state with m_nFadeRequest at 2, and false after limit
// frames.
bool StoryPlayer::Settle(int state, int limit) {
    for (int n = 0; n < limit; ++n) {
        g->RunFrame();
        if (g->m_nState == state && g->m_nFadeRequest == 2) return true;
    }
    return false;
}

void StoryPlayer::Frames(int n) {
    for (int i = 0; i < n; ++i) g->RunFrame();
}

// Points off the surface count as undrawn; without a colour key, pixels equal to 0xF81F count as
// undrawn.
bool StoryPlayer::Drawn(int x, int y) const {
    const plat::Surface* middle = g->m_pGraph->m_pSurface[SURFACE_MIDDLE];
    if (x < 0 || y < 0 || x >= middle->width() || y >= middle->height()) return false;
    const std::uint16_t key = middle->hasColourKey() ? middle->colourKey() : std::uint16_t{0xF81F};
    return middle->rowPointer(y)[x] != key;
}

// Scans the role's rectangle at every second pixel, within the 640x400 view. It keeps the point
// nearest the centre where the hit test gives this NPC's number and something is drawn, and
// returns it in view coordinates, or (-1, -1) if there is none.
plat::Point StoryPlayer::NpcPoint(const CRole& npc) {
    const int number = NpcNumber(&npc);
    const plat::Rect r = npc.GetRect();
    const plat::Point c = Centre(r);
    plat::Point best{-1, -1};
    long bestDistance = -1;
    for (int y = r.top; y < r.bottom; y += 2)
        for (int x = r.left; x < r.right; x += 2) {
            const int sx = x - g->m_nCameraX, sy = y - g->m_nCameraY;
            if (sx < 0 || sy < 0 || sx >= 640 || sy >= 400) continue;
            if (g->GetRoleAtPoint(x, y, 0) != number || !Drawn(x, y)) continue;
            const long d = long(x - c.x) * (x - c.x) + long(y - c.y) * (y - c.y);
            if (bestDistance < 0 || d < bestDistance) {
                bestDistance = d;
                best = {sx, sy};
            }
        }
    return best;
}

::testing::AssertionResult StoryPlayer::PressNpc(const std::string& name) {
    CRoleNPC* npc = Npc(name);
    if (!npc) return ::testing::AssertionFailure() << "no " << name << " on " << Map();
    const plat::Point p = NpcPoint(*npc);
    if (p.x < 0) return ::testing::AssertionFailure() << name << " is not on the screen";
    RightPress(p);
    if (g->m_nState != GS_TALK && g->m_nState != GS_PACKS && g->m_nState != GS_FADE)
        g->RunFrame();  // a question or talk opened by a script shows on the frame
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult StoryPlayer::ClickTalk() {
    if (g->m_nState != GS_TALK)
        return ::testing::AssertionFailure() << "no talk shows (state " << g->m_nState << ")";
    // One frame runs before the press at the view centre and one after it.
    g->RunFrame();
    Press({320, 240});
    g->RunFrame();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult StoryPlayer::Answer(bool yes) {
    // Only a talk with a yes button counts as a question; the no button is then dereferenced as
    // well.
    if (g->m_nState != GS_TALK || !g->m_pTalk || !g->m_pTalk->m_pYesButton)
        return ::testing::AssertionFailure() << "no question shows (state " << g->m_nState << ")";
    g->RunFrame();
    const CButton& b = yes ? *g->m_pTalk->m_pYesButton : *g->m_pTalk->m_pNoButton;
    Press(Centre(b.m_rcButton));
    g->RunFrame();
    return ::testing::AssertionSuccess();
}

std::vector<std::string> StoryPlayer::ClickThroughTalks(int limit) {
    std::vector<std::string> texts;
    // Stops after limit talks or as soon as no talk shows; after each click it waits up to 60
    // frames for play.
    for (int i = 0; i < limit && g->m_nState == GS_TALK; ++i) {
        texts.push_back(TalkText());
        ClickTalk();
        Settle(GS_PLAY, 60);
    }
    return texts;
}

// Aims at the point Walkable tests, the box corner moved 32 right and 16 down, then lifts it by
// 32.
plat::Point StoryPlayer::CellAim(int x, int y) const {
    const plat::Point box = g->m_pMap->GetCellPos(x, y);
    return {box.x + 32, box.y + 16 - 32};
}

// Cells outside the n by n map are not walkable; inside, a non-zero flag at the cell's point means
// walkable.
bool StoryPlayer::Walkable(int x, int y) const {
    const int n = g->m_mapHeader.m_nSize;
    if (x < 0 || y < 0 || x >= n || y >= n) return false;
    const plat::Point box = g->m_pMap->GetCellPos(x, y);
    return g->m_pMap->GetCellFlag(box.x + 32, box.y + 16) != 0;
}

// Breadth-first search over four neighbours from the feet cell. from holds, for each cell index x
// * n + y, the index it was reached from, or -1 if unreached. The goal may be entered even when it
// is unwalkable or avoided; other such cells never are.
std::vector<plat::Point> StoryPlayer::Route(plat::Point goal, const std::vector<plat::Point>& avoid) const {
    const int n = g->m_mapHeader.m_nSize;
    const plat::Point start = FeetCell();
    std::vector<int> from(static_cast<std::size_t>(n * n), -1);
    std::vector<plat::Point> queue{start};
    if (start.x < 0 || start.y < 0 || start.x >= n || start.y >= n) return {};
    // The start points to itself, which marks it reached and ends the walk back.
    from[static_cast<std::size_t>(start.x * n + start.y)] = start.x * n + start.y;
    for (std::size_t i = 0; i < queue.size(); ++i) {
        const plat::Point c = queue[i];
        // The search stops when the goal comes off the queue; its predecessor was already set when
        // it was queued.
        if (c == goal) break;
        for (const plat::Point d : {plat::Point{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            const plat::Point q{c.x + d.x, c.y + d.y};
            if (q.x < 0 || q.y < 0 || q.x >= n || q.y >= n || from[static_cast<std::size_t>(q.x * n + q.y)] >= 0)
                continue;
            if (!(q == goal) && (!Walkable(q.x, q.y) || std::find(avoid.begin(), avoid.end(), q) != avoid.end()))
                continue;
            from[static_cast<std::size_t>(q.x * n + q.y)] = c.x * n + c.y;
            queue.push_back(q);
        }
    }
    // Empty when the goal is off the map or unreached, and also when it is the start itself.
    if (goal.x < 0 || goal.y < 0 || goal.x >= n || goal.y >= n ||
        from[static_cast<std::size_t>(goal.x * n + goal.y)] < 0)
        return {};
    std::vector<plat::Point> path;
    // Walks back from the goal; e.g. with n 10, index 23 is cell (2, 3). The path leaves out the
    // start and ends at the goal.
    for (int k = goal.x * n + goal.y; k != start.x * n + start.y; k = from[static_cast<std::size_t>(k)])
        path.push_back({k / n, k % n});
    std::reverse(path.begin(), path.end());
    return path;
}

::testing::AssertionResult StoryPlayer::WalkToCell(int x, int y, bool near) {
    const plat::Point goal{x, y};
    const auto arrived = [&] {
        const plat::Point c = FeetCell();
        // With near, any of the eight cells around the goal is enough.
        return c == goal || (near && std::abs(c.x - x) <= 1 && std::abs(c.y - y) <= 1);
    };
    std::vector<plat::Point> avoid;
    // Tries up to 12 routes; a cell not reached within 60 frames joins avoid, and the route is
    // searched again.
    for (int tries = 0; tries < 12; ++tries) {
        const std::vector<plat::Point> path = Route(goal, avoid);
        // An empty route while not yet arrived means there is no way, which ends the tries with a
        // failure.
        if (path.empty() && !arrived()) break;
        bool stuck = false;
        for (const plat::Point& cell : path) {
            if (arrived()) break;
            const plat::Point aim = CellAim(cell.x, cell.y);
            int n = 0;
            // Steps at most 60 frames per cell, stopping early when play ends or the feet reach
            // it.
            for (; n < 60 && g->m_nState == GS_PLAY && !(FeetCell() == cell) && !(near && arrived()); ++n) {
                DrinkWhenHurt();
                StepToward(aim);
                g->RunFrame();
            }
            // A state change, such as a portal's fade or a talk, counts as success, with the
            // buttons released.
            if (g->m_nState != GS_PLAY) {
                host->mouseButtons = 0;
                return ::testing::AssertionSuccess();
            }
            if (near && arrived()) break;
            if (!(FeetCell() == cell)) {
                avoid.push_back(cell);
                stuck = true;
                break;
            }
        }
        if (!stuck) {
            host->mouseButtons = 0;
            // One frame runs with the buttons released before success is returned.
            g->RunFrame();
            return ::testing::AssertionSuccess();
        }
        // Something stands in the way: a few steps aside, then the way again.
        host->mouseButtons = 0;
        g->RunFrame();
    }
    host->mouseButtons = 0;
    const plat::Point c = FeetCell();
    return ::testing::AssertionFailure() << "walking to (" << x << ", " << y << ") on " << Map() << " stopped at ("
                                         << c.x << ", " << c.y << ")";
}

::testing::AssertionResult StoryPlayer::WalkVia(const std::vector<plat::Point>& cells) {
    for (const plat::Point& c : cells) {
        ::testing::AssertionResult r = WalkToCell(c.x, c.y);
        if (!r) return r;
    }
    return ::testing::AssertionSuccess();
}

// Holds button value 2 toward the cell for the given frames or until play ends, with no route and
// no arrival test.
void StoryPlayer::WalkToward(int x, int y, int frames) {
    const plat::Point aim = CellAim(x, y);
    for (int n = 0; n < frames && g->m_nState == GS_PLAY; ++n) {
        Hold(2, aim);
        g->RunFrame();
    }
    host->mouseButtons = 0;
}

plat::Point StoryPlayer::QuickSlot(int slot) const {
    // The quick slot buttons follow kFirstQuickSlot in the panel's button list.
    return Centre(g->m_pPlayerPanel->m_vecButtons[static_cast<std::size_t>(CPlayerPanel::kFirstQuickSlot + slot)]
                      .m_rcButton);
}

// Returns the first of the 9 bag slots holding item 0, or -1.
int StoryPlayer::EmptyQuickSlot() const {
    for (int s = 0; s < 9; ++s)
        if (Hero().m_pItemPack->GetItem(s) == 0) return s;
    return -1;
}

::testing::AssertionResult StoryPlayer::Buy(int id, bool stack) {
    // Needs the second pack panel shown as a shop while in the packs state.
    if (g->m_nState != GS_PACKS || g->m_pPackPanel2->IsHidden() || !g->m_pPackPanel2->m_bShop)
        return ::testing::AssertionFailure() << "no shop is open";
    CItemPack& goods = *g->m_pPackPanel2->m_pPack;
    int cell = -1;
    // If several shop cells hold the id, the last one is used.
    for (int c = 0; c < goods.GetSize(); ++c)
        if (goods.GetItem(c) == id) cell = c;
    if (cell < 0) return ::testing::AssertionFailure() << "the shop has no item " << id;
    int slot = -1;
    // With stack set, a slot already holding the item below s_nMaxStack is preferred over an empty
    // one.
    if (stack)
        for (int s = 0; s < 9 && slot < 0; ++s)
            if (Hero().m_pItemPack->GetItem(s) == id && Hero().m_pItemPack->GetCount(s) < CUserItemPack::s_nMaxStack)
                slot = s;
    if (slot < 0) slot = EmptyQuickSlot();
    if (slot < 0) return ::testing::AssertionFailure() << "the bag is full";
    // Shop cell c is button c + 1. Pressing it takes the good onto the cursor, and a press on the
    // slot puts it down; m_nHeldItem is checked after each step.
    Press(Centre(g->m_pPackPanel2->m_vecButtons[static_cast<std::size_t>(cell + 1)].m_rcButton));
    g->RunFrame();
    if (g->m_nHeldItem != id) return ::testing::AssertionFailure() << "the good was not taken";
    Press(QuickSlot(slot));
    g->RunFrame();
    if (g->m_nHeldItem != 0) return ::testing::AssertionFailure() << "the good stays on the cursor";
    return ::testing::AssertionSuccess();
}

void StoryPlayer::DrinkWhenHurt() const {
    // Drinks only below half HP: HP 49 of 100 gives 98 < 100 and drinks, while 50 does not.
    if (Hero().m_nHP * 2 >= Hero().m_nHPLimit) return;
    for (int s = 0; s < 9; ++s)
        if (Hero().m_pItemPack->GetItem(s) == kRedPotion) {
            // Key '1' + s uses quick slot s; only the first slot with a red potion is used.
            Key('1' + s);
            return;
        }
}

CRoleNPC* StoryPlayer::NearestWestOfTheStream(const std::string& name) const {
    CRoleNPC* best = nullptr;
    long bestDistance = 0;
    for (SRoleNode* n = g->m_pNpcList->m_pNext; n; n = n->m_pNext) {
        CRole* r = n->m_pRole;
        if (!r || name != r->m_szName || Dying(*r)) continue;
        // Only NPCs whose feet cell has an x below 21 are considered.
        if (g->m_pMap->PointToCell(r->m_nX, r->m_nY + 32).x >= 21) continue;
        // The distance is squared, in layer pixels from the hero.
        const long dx = r->m_nX - Hero().m_nX, dy = r->m_nY - Hero().m_nY;
        if (!best || dx * dx + dy * dy < bestDistance) {
            best = static_cast<CRoleNPC*>(r);
            bestDistance = dx * dx + dy * dy;
        }
    }
    return best;
}

::testing::AssertionResult StoryPlayer::ComeInSight(CRole* npc) {
    // Steps toward the NPC's layer position for up to 600 frames, until NpcPoint finds it on the
    // view.
    for (int n = 0; n < 600 && NpcPoint(*npc).x < 0; ++n) {
        if (g->m_nState != GS_PLAY)
            return ::testing::AssertionFailure() << "the play stopped (state " << g->m_nState << ")";
        DrinkWhenHurt();
        StepToward({npc->m_nX, npc->m_nY});
        g->RunFrame();
    }
    host->mouseButtons = 0;
    if (NpcPoint(*npc).x < 0) return ::testing::AssertionFailure() << npc->m_szName << " stays out of sight";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult StoryPlayer::EnterPortal(int x, int y) {
    // Success needs a fade right after the walk, play again after it, and a different map file
    // name.
    const std::string from = Map();
    ::testing::AssertionResult walked = WalkToCell(x, y);
    if (!walked) return walked;
    if (g->m_nState != GS_FADE) return ::testing::AssertionFailure() << "no fade at the portal";
    if (!Settle(GS_PLAY)) return ::testing::AssertionFailure() << "no play after the portal";
    if (Map() == from) return ::testing::AssertionFailure() << "still on " << from;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult StoryPlayer::PickUpDrop() {
    if (g->m_listGroundItems.empty()) return ::testing::AssertionFailure() << "nothing lies on the ground";
    // Takes the last item on the ground; success means the list shrank, whichever item left it.
    const CItem item = g->m_listGroundItems.back();
    const std::size_t before = g->m_listGroundItems.size();
    for (int n = 0; n < 200 && g->m_listGroundItems.size() == before && g->m_nState == GS_PLAY; ++n) {
        // Holds button value 1 on a point 16 right and 16 below the item's position.
        Hold(1, {item.m_nX + 16, item.m_nY + 16});
        g->RunFrame();
    }
    Release();
    if (g->m_listGroundItems.size() == before) return ::testing::AssertionFailure() << "the drop was not picked up";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult StoryPlayer::FightUntilDead(CRole* npc, int limit) {
    // The NPC is followed by its list number; once that number gives a different role or none, it
    // counts as dead.
    const int number = NpcNumber(npc);
    for (int n = 0; n < limit; ++n) {
        if (g->m_nState != GS_PLAY) break;
        if (g->GetNpc(number) != npc) {
            Release();
            return ::testing::AssertionSuccess();
        }
        DrinkWhenHurt();
        const plat::Point at = NpcPoint(*npc);
        // While it dies or is off the view, the button is released instead of being held at (-1,
        // -1).
        if (Dying(*npc) || at.x < 0) {
            Release();
        } else {
            Hold(1, {at.x + g->m_nCameraX, at.y + g->m_nCameraY});
        }
        g->RunFrame();
        // Fails as soon as the hero's HP reaches 0.
        if (Hero().m_nHP <= 0) return ::testing::AssertionFailure() << "the hero fell fighting " << npc->m_szName;
    }
    Release();
    // A talk that opened during the fight also counts as success.
    if (g->GetNpc(number) != npc || g->m_nState == GS_TALK) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << npc->m_szName << " still stands with " << npc->m_nHP << " HP (state "
                                         << g->m_nState << ")";
}

}  // namespace testsupport
