// The demo's story played headless on the demo data, as a player plays it: presses and held
// buttons at points of the view through the window procedure, keys as window messages, one
// frame at a time, with the clock held (so that blows land, and from the second wolf on the
// foes' miss) and nothing of the game's state written. The state is read only to assert and to
// find where to press: an NPC's point from its frame and the camera, a button's from its panel,
// a way over the walkable cells. The story as the scripts let it run: the new game's arrival;
// the elder's question answered No, then Yes; Tobin's shop; Orin's road watch; Whisperwood by
// the forest road, five wolves and the pack the third calls; both rewards; Flame Strike bought
// from Aldous, read, chosen by its key and burnt on a wolf, and the well healing the hero it
// bit (the hero's HP and MP are full until then); a save and its load through the game menu;
// Harrow's question and fall; the rune stone relit; the road home, the result screen and the
// main menu. A second test ends two NPCs in one world step with the demo's death scripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "Graph.h"
#include "ItemPack.h"
#include "Map.h"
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
#include "Tip.h"
#include "plat/headless_audio.h"
#include "plat/window.h"

namespace {

enum : int { RED_POTION = 1, WOLF_PELT = 14, FLAME_BOOK = 9, STRIKE = 1, FLAME_STRIKE = 2 };

bool Is(const CRole& role, const char* state) { return std::strcmp(role.GetState(), state) == 0; }
bool Dying(const CRole& role) { return Is(role, "die") || Is(role, "dieout"); }

plat::Point Centre(const plat::Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// The player: a started game on the demo data and the hands that play it.
struct Player : testsupport::StartedGame {
    CGame* g = nullptr;
    plat::headless::AudioHost* audio = nullptr;
    std::size_t heard = 0;
    std::size_t musicHeard = 0;
    std::map<std::string, std::string> wavs;  // the demo's sounds by their sample bytes

    bool Begin() {
        if (!std::filesystem::exists(demo.file("saves"))) std::filesystem::create_directory(demo.file("saves"));
        std::filesystem::create_directory(demo.file("screenshot"));
        if (!Start()) return false;
        g = game.get();
        audio = &plat::headless::audio();
        for (const auto& e : std::filesystem::directory_iterator(demo.file("sound"))) {
            // A sound's buffer holds the file's samples from byte 44 on, less its last 764 bytes.
            const std::string file = testsupport::readFile(e.path().string());
            if (file.size() > 44 + 764) wavs[e.path().filename().string()] = file.substr(44, file.size() - 44 - 764);
        }
        FixClock(kAllHit);
        return true;
    }

    // ---- what the player sees and where things are ------------------------------------------

    CRole& Hero() const { return *g->m_pPlayer; }
    // The cell under a role's feet.
    plat::Point CellOf(const CRole& role) const { return g->m_pMap->PointToCell(role.m_nX, role.m_nY + 32); }
    plat::Point FeetCell() const { return CellOf(Hero()); }
    std::string Map() const { return g->m_mapHeader.m_szFileName; }
    CRoleNPC* Npc(const std::string& name) const {
        for (SRoleNode* n = g->m_pNpcList->m_pNext; n; n = n->m_pNext)
            if (n->m_pRole && name == n->m_pRole->m_szName && !Dying(*n->m_pRole))
                return static_cast<CRoleNPC*>(n->m_pRole);
        return nullptr;
    }
    int NpcNumber(const CRole* role) const {
        for (SRoleNode* n = g->m_pNpcList->m_pNext; n; n = n->m_pNext)
            if (n->m_pRole == role) return n->m_nIndex;
        return -1;
    }
    // The NPC list as (role number, name), deleted NPCs as (number, "").
    std::vector<std::pair<int, std::string>> Npcs() const {
        std::vector<std::pair<int, std::string>> out;
        for (SRoleNode* n = g->m_pNpcList->m_pNext; n; n = n->m_pNext)
            out.emplace_back(n->m_nIndex, n->m_pRole ? n->m_pRole->m_szName : "");
        return out;
    }
    // The book's record of the mission (read without checking it, which would mark it done).
    SMissionRecord Mission(const std::string& name) const {
        SMissionRecord record{};
        const int index = g->m_pMissionSystem->FindMission(name);
        if (index >= 0) g->m_pMissionSystem->GetMissionRecord(index, record);
        return record;
    }
    // The bag's nine slots as id * 10 + count.
    std::vector<int> Bag() const {
        std::vector<int> bag;
        for (int s = 0; s < 9; ++s)
            bag.push_back(Hero().m_pItemPack->GetItem(s) * 10 + Hero().m_pItemPack->GetCount(s));
        return bag;
    }
    // The book as "name:done/have", in its order.
    std::vector<std::string> Missions() const {
        std::vector<std::string> out;
        for (int i = 0; i < g->m_pMissionSystem->GetMissionCount(); ++i) {
            SMissionRecord r{};
            g->m_pMissionSystem->GetMissionRecord(i, r);
            out.push_back(std::string(r.m_szName) + ":" + std::to_string(r.m_nDone) + "/" + std::to_string(r.m_nHave));
        }
        return out;
    }
    int Living(const std::string& name) const {
        int count = 0;
        for (SRoleNode* n = g->m_pNpcList->m_pNext; n; n = n->m_pNext)
            count += n->m_pRole && name == n->m_pRole->m_szName && !Dying(*n->m_pRole);
        return count;
    }
    // The tip showing now, empty for none.
    std::string Tip() const {
        const STip* t = g->m_pGraph->m_pTip;
        return t->m_nTimer > 0 ? t->m_szText : "";
    }
    // The text of the talk the held script waits on (its line's second argument); empty for
    // none.
    std::string TalkText() const {
        return g->m_nState == GS_TALK && g->m_pScript ? g->m_pScript->m_szArgs[2] : "";
    }
    // The demo sounds played since the last call, by their sample bytes.
    std::vector<std::string> Sounds() {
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
        heard = audio->plays.size();
        return names;
    }
    bool Heard(const std::string& name) {
        const std::vector<std::string> s = Sounds();
        return std::find(s.begin(), s.end(), name) != s.end();
    }
    // The tracks started since the last call, by their file names.
    std::vector<std::string> Tracks() {
        std::vector<std::string> names;
        for (std::size_t i = musicHeard; i < audio->music.size(); ++i)
            if (audio->music[i].kind == plat::headless::MusicRecord::Open)
                names.push_back(std::filesystem::path(audio->music[i].path).filename().string());
        musicHeard = audio->music.size();
        return names;
    }

    // ---- the clock -------------------------------------------------------------------------

    // The clock held at the next second whose clock-seeded draw of 100 is `raw`: every blow's
    // hit roll and every drop's choice in it come from that draw. At kAllHit every blow lands
    // at full power and a drop is the first of four; at kFoesMiss the hero's blows land at full
    // power, an NPC's roll (the draw squared, 96) misses, and a drop is the second.
    static constexpr int kAllHit = 10, kFoesMiss = 14;
    void FixClock(int raw = kAllHit) {
        for (int tries = 0; tries < 100000; ++tries, ++host->seconds) {
            CRandom r;
            r.Seed(0);
            if (r.Random(100) == raw) return;
        }
        ADD_FAILURE() << "no second draws " << raw;
    }

    // ---- the hands -------------------------------------------------------------------------

    void CursorAt(plat::Point view) const {
        const plat::Rect client = plat::clientRectOnScreen(g->m_hWnd);
        host->cursor = {client.left + view.x, client.top + view.y};
    }
    void Press(plat::Point view) const {
        CursorAt(view);
        plat::sendMessage(g->m_hWnd, plat::WM_LBUTTONDOWN, 1, 0);
        plat::sendMessage(g->m_hWnd, plat::WM_LBUTTONUP, 0, 0);
    }
    void RightPress(plat::Point view) const {
        CursorAt(view);
        plat::sendMessage(g->m_hWnd, plat::WM_RBUTTONDOWN, 2, 0);
    }
    void Key(int vk) const { plat::sendMessage(g->m_hWnd, plat::WM_KEYDOWN, static_cast<plat::WParam>(vk), 0); }
    // Buttons held (1 left, 2 right) with the cursor on a layer point, as the camera will
    // stand at the start of the next play frame.
    void Hold(unsigned buttons, plat::Point onLayers) const {
        const plat::Point camera = Hero().GetViewOrigin();
        CursorAt({onLayers.x - camera.x, onLayers.y - camera.y});
        host->mouseButtons = buttons;
    }
    bool OnSomeone(plat::Point onLayers) const {
        return g->GetRoleAtPoint(onLayers.x, onLayers.y, 0) > 0 && Drawn(onLayers.x, onLayers.y);
    }
    // The right button held toward a layer point for one frame, the cursor kept inside the
    // view above the player panel (a point beyond the screen is walked toward along the line).
    void StepToward(plat::Point onLayers) const {
        const plat::Point camera = Hero().GetViewOrigin();
        const plat::Point from{Hero().m_nX - camera.x, Hero().m_nY - camera.y};
        plat::Point to{onLayers.x - camera.x, onLayers.y - camera.y};
        const auto inside = [](plat::Point q) { return q.x >= 8 && q.x < 632 && q.y >= 8 && q.y < 380; };
        for (int k = 1; !inside(to) && k < 64; ++k)
            to = {from.x + (onLayers.x - camera.x - from.x) * (64 - k) / 64,
                  from.y + (onLayers.y - camera.y - from.y) * (64 - k) / 64};
        // A press on an NPC's picture stops the hero: the cursor goes beside it.
        const plat::Point aim = to;
        for (int r = 4; r <= 40 && OnSomeone({to.x + camera.x, to.y + camera.y}); r += 4)
            for (const plat::Point d : {plat::Point{0, r}, {r, 0}, {-r, 0}, {0, -r}}) {
                to = {aim.x + d.x, aim.y + d.y};
                if (!OnSomeone({to.x + camera.x, to.y + camera.y})) break;
            }
        CursorAt(to);
        host->mouseButtons = 2;
    }
    void Release() const {
        host->mouseButtons = 0;
        plat::sendMessage(g->m_hWnd, plat::WM_LBUTTONUP, 0, 0);
    }

    // Frames until the state is reached with no fade due; false after `limit`.
    bool Settle(int state, int limit = 400) {
        for (int n = 0; n < limit; ++n) {
            g->RunFrame();
            if (g->m_nState == state && g->m_nFadeRequest == 2) return true;
        }
        return false;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) g->RunFrame();
    }

    // Whether the middle layer shows a drawn pixel at the layer point (a role's, not the
    // transparent corner of its frame).
    bool Drawn(int x, int y) const {
        const plat::Surface* middle = g->m_pGraph->m_pSurface[SURFACE_MIDDLE];
        if (x < 0 || y < 0 || x >= middle->width() || y >= middle->height()) return false;
        const std::uint16_t key = middle->hasColourKey() ? middle->colourKey() : std::uint16_t{0xF81F};
        return middle->rowPointer(y)[x] != key;
    }
    // A view point on the NPC as the last frame drew it: the point of its frame nearest the
    // centre that the game finds it at and that shows its picture; x -1 when it is not on the
    // screen.
    plat::Point NpcPoint(const CRole& npc) {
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

    // A right press on the named NPC: its click script or its talk.
    ::testing::AssertionResult PressNpc(const std::string& name) {
        CRoleNPC* npc = Npc(name);
        if (!npc) return ::testing::AssertionFailure() << "no " << name << " on " << Map();
        const plat::Point p = NpcPoint(*npc);
        if (p.x < 0) return ::testing::AssertionFailure() << name << " is not on the screen";
        RightPress(p);
        if (g->m_nState != GS_TALK && g->m_nState != GS_PACKS && g->m_nState != GS_FADE)
            g->RunFrame();  // a question or talk opened by a script shows on the frame
        return ::testing::AssertionSuccess();
    }
    // A press on the talk box: it closes, and the held script goes on.
    ::testing::AssertionResult ClickTalk() {
        if (g->m_nState != GS_TALK)
            return ::testing::AssertionFailure() << "no talk shows (state " << g->m_nState << ")";
        g->RunFrame();
        Press({320, 240});
        g->RunFrame();
        return ::testing::AssertionSuccess();
    }
    // A press on the question's Yes or No.
    ::testing::AssertionResult Answer(bool yes) {
        if (g->m_nState != GS_TALK || !g->m_pTalk || !g->m_pTalk->m_pYesButton)
            return ::testing::AssertionFailure() << "no question shows (state " << g->m_nState << ")";
        g->RunFrame();
        const CButton& b = yes ? *g->m_pTalk->m_pYesButton : *g->m_pTalk->m_pNoButton;
        Press(Centre(b.m_rcButton));
        g->RunFrame();
        return ::testing::AssertionSuccess();
    }
    // Talk boxes closed by a press each until the play goes on; their texts.
    std::vector<std::string> ClickThroughTalks(int limit = 6) {
        std::vector<std::string> texts;
        for (int i = 0; i < limit && g->m_nState == GS_TALK; ++i) {
            texts.push_back(TalkText());
            ClickTalk();
            Settle(GS_PLAY, 60);
        }
        return texts;
    }

    // The layer point the hero's centre stands on when its feet are in the middle of the cell.
    plat::Point CellAim(int x, int y) const {
        const plat::Point box = g->m_pMap->GetCellPos(x, y);
        return {box.x + 32, box.y + 16 - 32};
    }
    bool Walkable(int x, int y) const {
        const int n = g->m_mapHeader.m_nSize;
        if (x < 0 || y < 0 || x >= n || y >= n) return false;
        const plat::Point box = g->m_pMap->GetCellPos(x, y);
        return g->m_pMap->GetCellFlag(box.x + 32, box.y + 16) != 0;
    }
    // The cells from the hero's feet to the cell across neighbours that share an edge, over
    // walkable cells (the goal may be a script's or a portal's); empty when there is no way.
    std::vector<plat::Point> Route(plat::Point goal, const std::vector<plat::Point>& avoid = {}) const {
        const int n = g->m_mapHeader.m_nSize;
        const plat::Point start = FeetCell();
        std::vector<int> from(static_cast<std::size_t>(n * n), -1);
        std::vector<plat::Point> queue{start};
        if (start.x < 0 || start.y < 0 || start.x >= n || start.y >= n) return {};
        from[static_cast<std::size_t>(start.x * n + start.y)] = start.x * n + start.y;
        for (std::size_t i = 0; i < queue.size(); ++i) {
            const plat::Point c = queue[i];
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
        if (goal.x < 0 || goal.y < 0 || goal.x >= n || goal.y >= n ||
            from[static_cast<std::size_t>(goal.x * n + goal.y)] < 0)
            return {};
        std::vector<plat::Point> path;
        for (int k = goal.x * n + goal.y; k != start.x * n + start.y; k = from[static_cast<std::size_t>(k)])
            path.push_back({k / n, k % n});
        std::reverse(path.begin(), path.end());
        return path;
    }
    // The right button held toward each cell of the way in turn until the hero's feet are on
    // the cell, or the frame leaves play (a cell's script, a portal); a way that something
    // blocks is looked for again.
    ::testing::AssertionResult WalkToCell(int x, int y) {
        const plat::Point goal{x, y};
        std::vector<plat::Point> avoid;
        for (int tries = 0; tries < 12; ++tries) {
            const std::vector<plat::Point> path = Route(goal, avoid);
            if (path.empty() && !(FeetCell() == goal)) break;
            bool stuck = false;
            for (const plat::Point& cell : path) {
                const plat::Point aim = CellAim(cell.x, cell.y);
                int n = 0;
                for (; n < 60 && g->m_nState == GS_PLAY && !(FeetCell() == cell); ++n) {
                    DrinkWhenHurt();
                    StepToward(aim);
                    g->RunFrame();
                }
                if (g->m_nState != GS_PLAY) {
                    host->mouseButtons = 0;
                    return ::testing::AssertionSuccess();
                }
                if (!(FeetCell() == cell)) {
                    avoid.push_back(cell);
                    stuck = true;
                    break;
                }
            }
            if (!stuck) {
                host->mouseButtons = 0;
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
    // Walks through the cells in turn.
    ::testing::AssertionResult WalkVia(const std::vector<plat::Point>& cells) {
        for (const plat::Point& c : cells) {
            ::testing::AssertionResult r = WalkToCell(c.x, c.y);
            if (!r) return r;
        }
        return ::testing::AssertionSuccess();
    }
    // The right button held toward the cell for some frames, whatever stands in the way.
    void WalkToward(int x, int y, int frames) {
        const plat::Point aim = CellAim(x, y);
        for (int n = 0; n < frames && g->m_nState == GS_PLAY; ++n) {
            Hold(2, aim);
            g->RunFrame();
        }
        host->mouseButtons = 0;
    }
    plat::Point QuickSlot(int slot) const {
        return Centre(g->m_pPlayerPanel->m_vecButtons[static_cast<std::size_t>(CPlayerPanel::kFirstQuickSlot + slot)]
                          .m_rcButton);
    }
    // The bag's first empty quick slot, -1 when all are taken.
    int EmptyQuickSlot() const {
        for (int s = 0; s < 9; ++s)
            if (Hero().m_pItemPack->GetItem(s) == 0) return s;
        return -1;
    }
    // A good of the open shop bought into the bag's first empty quick slot: pressed in the
    // shop, pressed on the slot.
    ::testing::AssertionResult Buy(int id) {
        if (g->m_nState != GS_PACKS || g->m_pPackPanel2->IsHidden() || !g->m_pPackPanel2->m_bShop)
            return ::testing::AssertionFailure() << "no shop is open";
        CItemPack& goods = *g->m_pPackPanel2->m_pPack;
        int cell = -1;
        for (int c = 0; c < goods.GetSize(); ++c)
            if (goods.GetItem(c) == id) cell = c;
        if (cell < 0) return ::testing::AssertionFailure() << "the shop has no item " << id;
        const int slot = EmptyQuickSlot();
        if (slot < 0) return ::testing::AssertionFailure() << "the bag is full";
        Press(Centre(g->m_pPackPanel2->m_vecButtons[static_cast<std::size_t>(cell + 1)].m_rcButton));
        g->RunFrame();
        if (g->m_nHeldItem != id) return ::testing::AssertionFailure() << "the good was not taken";
        Press(QuickSlot(slot));
        g->RunFrame();
        if (g->m_nHeldItem != 0) return ::testing::AssertionFailure() << "the good stays on the cursor";
        return ::testing::AssertionSuccess();
    }
    // A red potion drunk by its quick slot's number key when the hero is down to less than
    // half its HP.
    void DrinkWhenHurt() const {
        if (Hero().m_nHP * 2 >= Hero().m_nHPLimit) return;
        for (int s = 0; s < 9; ++s)
            if (Hero().m_pItemPack->GetItem(s) == RED_POTION) {
                Key('1' + s);
                return;
            }
    }
    // The nearest living NPC of that name on the hero's side of Whisperwood's stream (the
    // bridge is Harrow's), null for none.
    CRoleNPC* NearestWestOfTheStream(const std::string& name) const {
        CRoleNPC* best = nullptr;
        long bestDistance = 0;
        for (SRoleNode* n = g->m_pNpcList->m_pNext; n; n = n->m_pNext) {
            CRole* r = n->m_pRole;
            if (!r || name != r->m_szName || Dying(*r)) continue;
            if (g->m_pMap->PointToCell(r->m_nX, r->m_nY + 32).x >= 21) continue;
            const long dx = r->m_nX - Hero().m_nX, dy = r->m_nY - Hero().m_nY;
            if (!best || dx * dx + dy * dy < bestDistance) {
                best = static_cast<CRoleNPC*>(r);
                bestDistance = dx * dx + dy * dy;
            }
        }
        return best;
    }
    // Walks toward the NPC until it shows on the screen.
    ::testing::AssertionResult ComeInSight(CRole* npc) {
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
    // Walks onto a portal cell and through the fade into the map it leads to.
    ::testing::AssertionResult EnterPortal(int x, int y) {
        const std::string from = Map();
        ::testing::AssertionResult walked = WalkToCell(x, y);
        if (!walked) return walked;
        if (g->m_nState != GS_FADE) return ::testing::AssertionFailure() << "no fade at the portal";
        if (!Settle(GS_PLAY)) return ::testing::AssertionFailure() << "no play after the portal";
        if (Map() == from) return ::testing::AssertionFailure() << "still on " << from;
        return ::testing::AssertionSuccess();
    }
    // The left button pressed on the newest item on the ground: picked up.
    ::testing::AssertionResult PickUpDrop() {
        if (g->m_listGroundItems.empty()) return ::testing::AssertionFailure() << "nothing lies on the ground";
        const CItem item = g->m_listGroundItems.back();
        const std::size_t before = g->m_listGroundItems.size();
        for (int n = 0; n < 200 && g->m_listGroundItems.size() == before && g->m_nState == GS_PLAY; ++n) {
            Hold(1, {item.m_nX + 16, item.m_nY + 16});
            g->RunFrame();
        }
        Release();
        if (g->m_listGroundItems.size() == before) return ::testing::AssertionFailure() << "the drop was not picked up";
        return ::testing::AssertionSuccess();
    }
    // The left button held on the NPC until it falls, let go while it dies; talk boxes that
    // its death script opens are left open.
    ::testing::AssertionResult FightUntilDead(CRole* npc, int limit = 1500) {
        const int number = NpcNumber(npc);
        for (int n = 0; n < limit; ++n) {
            if (g->m_nState != GS_PLAY) break;
            if (g->GetNpc(number) != npc) {
                Release();
                return ::testing::AssertionSuccess();
            }
            DrinkWhenHurt();
            const plat::Point at = NpcPoint(*npc);
            if (Dying(*npc) || at.x < 0) {
                Release();
            } else {
                Hold(1, {at.x + g->m_nCameraX, at.y + g->m_nCameraY});
            }
            g->RunFrame();
            if (Hero().m_nHP <= 0) return ::testing::AssertionFailure() << "the hero fell fighting " << npc->m_szName;
        }
        Release();
        if (g->GetNpc(number) != npc || g->m_nState == GS_TALK) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << npc->m_szName << " still stands with " << npc->m_nHP << " HP (state "
                                             << g->m_nState << ")";
    }
};

class DemoStoryTest : public ::testing::Test {
protected:
    Player p;
};

TEST_F(DemoStoryTest, FromTheNewGameToTheBanditLeadersFallAndHome) {
    ASSERT_TRUE(p.Begin());
    CGame& game = *p.g;

    // ---- the main menu's new game runs main.gsp: the village, the tutorial, the arrival ----
    ASSERT_TRUE(p.Settle(GS_MAIN_MENU)) << "the main menu";
    p.Press(Centre(game.m_pMainMenuPanel->m_vecButtons[0].m_rcButton));
    ASSERT_NE(game.m_pScript, nullptr) << "main.gsp holds at its map change";
    for (int n = 0; n < 400 && game.m_nState != GS_TALK; ++n) game.RunFrame();
    ASSERT_EQ(game.m_nState, GS_TALK) << "the arrival talk";
    EXPECT_EQ(p.Map(), "main.map");
    EXPECT_EQ(p.FeetCell(), (plat::Point{16, 23})) << "the start cell";
    EXPECT_NE(game.m_pTutorialPanel, nullptr) << "the tutorial panel";
    const std::vector<std::string> arrival = p.ClickThroughTalks();
    ASSERT_EQ(arrival.size(), 2u);
    EXPECT_NE(arrival[0].find("over Kestrune"), std::string::npos) << arrival[0];
    EXPECT_NE(arrival[1].find("The elder's house"), std::string::npos) << arrival[1];
    ASSERT_EQ(game.m_nState, GS_PLAY);
    EXPECT_EQ(game.m_pScript, nullptr) << "main.gsp ran to its end";
    ASSERT_EQ(game.m_vecNotes.size(), 1u);
    EXPECT_NE(game.m_vecNotes[0].find("I came to Kestrune"), std::string::npos);
    EXPECT_EQ(game.m_vecFactions, std::vector<std::string>{"Kestrune"});
    EXPECT_EQ(p.Tip(), "Right-click someone to talk to them.");
    // The tutorial panel closes at its own button.
    ASSERT_NE(game.m_pTutorialPanel, nullptr);
    p.Press(Centre(game.m_pTutorialPanel->m_vecButtons[2].m_rcButton));
    EXPECT_EQ(game.m_pTutorialPanel, nullptr) << "the tutorial's close button";
    p.Release();
    const int startMoney = p.Hero().m_nMoney;

    // ---- the elder: No, then Yes ----
    ASSERT_TRUE(p.WalkVia({{16, 18}, {13, 12}})) << "to the elder";
    ASSERT_TRUE(p.PressNpc("Elder Maren")) << "the elder";
    ASSERT_TRUE(p.Answer(false)) << "the elder's question";
    EXPECT_NE(p.TalkText().find("Come back to me"), std::string::npos) << p.TalkText();
    p.ClickThroughTalks();
    EXPECT_EQ(game.m_pMissionSystem->FindMission("Wolves of Whisperwood"), -1) << "no mission";
    EXPECT_EQ(p.Hero().m_nMoney, startMoney);
    p.Frames(20);
    p.Sounds();
    ASSERT_TRUE(p.PressNpc("Elder Maren")) << "the elder again";
    ASSERT_TRUE(p.Answer(true)) << "the elder's question again";
    EXPECT_TRUE(p.Heard("quest.wav"));
    EXPECT_EQ(p.Mission("Wolves of Whisperwood").m_nNeed, 5);
    const std::vector<std::string> book = game.m_pMissionSystem->GetMissionTexts();
    ASSERT_EQ(book.size(), 1u);
    EXPECT_NE(book[0].find("kill five wolves"), std::string::npos) << book[0];
    EXPECT_EQ(p.Hero().m_nMoney, startMoney + 100);
    p.ClickThroughTalks();
    ASSERT_EQ(game.m_nState, GS_PLAY);

    // ---- Tobin's talk closes into his shop: a red potion bought, Esc back to play ----
    ASSERT_TRUE(p.WalkToCell(16, 14)) << "to Tobin";
    ASSERT_TRUE(p.PressNpc("Tobin")) << "Tobin";
    ASSERT_EQ(game.m_nState, GS_TALK) << "Tobin's talk";
    EXPECT_EQ(game.m_pScript, nullptr) << "a seller talks without a script";
    ASSERT_TRUE(p.ClickTalk()) << "Tobin's talk";
    ASSERT_EQ(game.m_nState, GS_PACKS) << "the closing click opens his shop";
    ASSERT_FALSE(game.m_pPackPanel2->IsHidden());
    std::vector<int> goods;
    for (int c = 0; c < game.m_pPackPanel2->m_pPack->GetSize(); ++c)
        if (const int id = game.m_pPackPanel2->m_pPack->GetItem(c)) goods.push_back(id);
    EXPECT_EQ(goods, (std::vector<int>{1, 2, 3})) << "the potions: red, blue, ginseng";
    p.Sounds();
    ASSERT_TRUE(p.Buy(RED_POTION)) << "a red potion";
    EXPECT_EQ(p.Hero().m_nMoney, startMoney + 80);
    EXPECT_EQ(p.Hero().m_pItemPack->Count(RED_POTION), 1);
    EXPECT_TRUE(p.Heard("buy.wav"));
    p.Key(plat::VK_ESCAPE);
    EXPECT_EQ(game.m_nState, GS_PLAY);
    EXPECT_TRUE(game.m_pPackPanel2->IsHidden());
    game.RunFrame();

    // ---- Orin at the forest road: the road watch, and he steps aside ----
    ASSERT_TRUE(p.WalkVia({{17, 20}, {33, 20}})) << "along the road to Orin";
    ASSERT_TRUE(p.PressNpc("Orin")) << "Orin";
    EXPECT_EQ(p.Mission("Road Watch").m_nNeed, 8);
    p.ClickThroughTalks();
    ASSERT_NE(p.Npc("Orin"), nullptr);
    EXPECT_EQ(p.CellOf(*p.Npc("Orin")), (plat::Point{36, 18})) << "he steps aside from the road";

    // ---- the forest road's cell: Whisperwood, rain, the warning the first time ----
    ASSERT_TRUE(p.WalkToCell(37, 20)) << "to the forest road";
    EXPECT_EQ(game.m_nState, GS_FADE) << "forest.gsp changes the map";
    for (int n = 0; n < 400 && game.m_nState != GS_TALK; ++n) game.RunFrame();
    ASSERT_EQ(game.m_nState, GS_TALK) << "the warning";
    EXPECT_EQ(p.Map(), "whisperwood.map");
    // A map change puts the hero's centre on the corner of the cell's box.
    EXPECT_EQ((plat::Point{p.Hero().m_nX, p.Hero().m_nY}), game.m_pMap->GetCellPos(3, 24));
    EXPECT_EQ(game.e_brain, 1) << "rain";
    EXPECT_NE(p.TalkText().find("a wolf howls"), std::string::npos) << p.TalkText();
    p.ClickThroughTalks();
    ASSERT_EQ(game.m_nState, GS_PLAY);
    EXPECT_EQ(game.GetVIPInfo("forestWarned"), 1);

    // Wolves fought with the left button, nearest first, each drop picked up; the third's death
    // calls two more.
    const int level = p.Hero().m_nLevel;
    const int kills = game.e_killCount;
    p.Sounds();
    bool levelledUp = false;
    for (int wolf = 1; wolf <= 5; ++wolf) {
        // The first wolf bites back; from the second on the wolves' bites miss.
        p.FixClock(wolf == 1 ? Player::kAllHit : Player::kFoesMiss);
        CRoleNPC* target = p.NearestWestOfTheStream("Wolf");
        ASSERT_NE(target, nullptr) << "wolf " << wolf;
        const int wolvesBefore = p.Living("Wolf");
        ASSERT_TRUE(p.ComeInSight(target)) << "wolf " << wolf;
        ASSERT_TRUE(p.FightUntilDead(target)) << "wolf " << wolf;
        EXPECT_EQ(game.e_killCount, kills + wolf) << "wolf " << wolf;
        EXPECT_EQ(game.GetVIPInfo("wolvesFallen"), wolf);
        const std::vector<std::string> sounds = p.Sounds();
        levelledUp = levelledUp || std::find(sounds.begin(), sounds.end(), "level_up.wav") != sounds.end();
        if (wolf == 3) {
            EXPECT_EQ(p.Living("Wolf"), wolvesBefore - 1 + 2) << "the pack called";
            EXPECT_EQ(p.Tip(), "A howl answers from the east: the pack is coming!");
        } else {
            EXPECT_EQ(p.Living("Wolf"), wolvesBefore - 1) << "wolf " << wolf;
        }
        ASSERT_FALSE(game.m_listGroundItems.empty()) << "wolf " << wolf << "'s drop";
        const int drop = wolf == 1 ? RED_POTION : WOLF_PELT;
        EXPECT_EQ(game.m_listGroundItems.back().m_nID, drop) << "wolf " << wolf << "'s drop";
        const int carried = p.Hero().m_pItemPack->Count(drop);
        ASSERT_TRUE(p.PickUpDrop()) << "wolf " << wolf << "'s drop";
        EXPECT_EQ(p.Hero().m_pItemPack->Count(drop), carried + 1) << "wolf " << wolf << "'s drop";
    }
    EXPECT_GT(p.Hero().m_nLevel, level) << "levels from the wolves' experience";
    EXPECT_TRUE(levelledUp) << "level_up.wav";
    EXPECT_EQ(p.Mission("Wolves of Whisperwood").m_nHave, 5);
    // Orin's watch counts every flagged event: the five deaths and the five pick-ups.
    EXPECT_EQ(p.Mission("Road Watch").m_nHave, 10);

    // ---- back to the village by the wood's portal: the elder's reward, Orin's ----
    ASSERT_TRUE(p.EnterPortal(0, 24)) << "the portal back to the village";
    EXPECT_EQ(p.Map(), "main.map");
    ASSERT_TRUE(p.WalkVia({{16, 20}, {33, 20}})) << "along the road to Orin";
    int money = p.Hero().m_nMoney;
    p.Sounds();
    ASSERT_TRUE(p.PressNpc("Orin")) << "Orin's reward";
    EXPECT_NE(p.TalkText().find("120 gold"), std::string::npos) << p.TalkText();
    p.ClickThroughTalks();
    EXPECT_EQ(p.Hero().m_nMoney, money + 120);
    EXPECT_TRUE(p.Heard("quest.wav"));
    EXPECT_EQ(p.Mission("Road Watch").m_nDone, 1);

    ASSERT_TRUE(p.WalkVia({{16, 20}, {16, 18}, {13, 12}})) << "to the elder";
    money = p.Hero().m_nMoney;
    const int exp = p.Hero().m_nExp, potions = p.Hero().m_pItemPack->Count(RED_POTION);
    const int levelBefore = p.Hero().m_nLevel;
    ASSERT_TRUE(p.PressNpc("Elder Maren")) << "the elder's reward";
    EXPECT_NE(p.TalkText().find("Five wolves!"), std::string::npos) << p.TalkText();
    EXPECT_TRUE(p.Heard("quest.wav"));
    p.ClickThroughTalks();
    EXPECT_EQ(p.Hero().m_nMoney, money + 200);
    EXPECT_TRUE(p.Hero().m_nExp == exp + 150 || p.Hero().m_nLevel > levelBefore) << "150 experience";
    EXPECT_EQ(p.Hero().m_pItemPack->Count(RED_POTION), potions + 3);
    EXPECT_EQ(p.Mission("Wolves of Whisperwood").m_nDone, 1);
    EXPECT_EQ(game.GetVIPInfo("wolvesDone"), 1);
    ASSERT_EQ(game.m_vecHonour.size(), 1u);
    EXPECT_NE(game.m_vecHonour[0].find("Wolf-bane"), std::string::npos);
    // Asked again she only talks: no second reward.
    money = p.Hero().m_nMoney;
    ASSERT_TRUE(p.PressNpc("Elder Maren")) << "the elder after the reward";
    p.ClickThroughTalks();
    EXPECT_EQ(p.Hero().m_nMoney, money);

    // ---- Flame Strike: the book bought from Aldous, read, chosen by its key ----
    ASSERT_TRUE(p.WalkVia({{16, 18}, {19, 21}})) << "to Aldous";
    ASSERT_TRUE(p.PressNpc("Aldous")) << "Aldous";
    ASSERT_TRUE(p.ClickTalk()) << "Aldous's talk";
    ASSERT_EQ(game.m_nState, GS_PACKS) << "Aldous's books";
    money = p.Hero().m_nMoney;
    ASSERT_TRUE(p.Buy(FLAME_BOOK)) << "the book of Flame Strike";
    EXPECT_EQ(p.Hero().m_nMoney, money - 300);
    p.Key(plat::VK_ESCAPE);
    ASSERT_EQ(game.m_nState, GS_PLAY);
    int bookSlot = -1;
    for (int slot = 0; slot < 9; ++slot)
        if (p.Hero().m_pItemPack->GetItem(slot) == FLAME_BOOK) bookSlot = slot;
    ASSERT_GE(bookSlot, 0);
    p.RightPress(p.QuickSlot(bookSlot));
    EXPECT_EQ(p.Hero().m_pItemPack->Count(FLAME_BOOK), 0) << "the book is read";
    EXPECT_EQ(p.Hero().m_vecSkills, (std::vector<SKnownSkill>{{STRIKE, 1}, {FLAME_STRIKE, 1}}));
    p.Key('Q');
    SRoleAttr attr;
    p.Hero().GetAttributes(attr);
    EXPECT_EQ(attr.m_nSkill, FLAME_STRIKE) << "Q chooses Flame Strike";
    EXPECT_EQ(game.m_pPlayerPanel->m_vecButtons[CPlayerPanel::kSkillButton].GetText(), "skill\\flame.bmp");

    // Into the wood again (no warning the second time) and the flame on a wolf, which bites.
    ASSERT_TRUE(p.WalkVia({{16, 20}, {37, 20}})) << "to the forest road";
    ASSERT_TRUE(p.Settle(GS_PLAY)) << "Whisperwood again";
    game.RunFrame();
    EXPECT_EQ(game.m_nState, GS_PLAY) << "no warning the second time";
    EXPECT_EQ(p.Map(), "whisperwood.map");
    EXPECT_EQ(p.Living("Wolf"), 6) << "the wood's wolves are back";
    p.FixClock(Player::kAllHit);
    {
        CRoleNPC* wolf = p.NearestWestOfTheStream("Wolf");
        ASSERT_NE(wolf, nullptr);
        ASSERT_TRUE(p.ComeInSight(wolf)) << "a wolf";
        const int mp = p.Hero().m_nMP;
        p.Sounds();
        ASSERT_TRUE(p.FightUntilDead(wolf)) << "the flame on a wolf";
        EXPECT_LT(p.Hero().m_nMP, mp) << "the flame costs MP";
        EXPECT_TRUE(p.Heard("flame.wav"));
    }
    // Strike again by its key, on a wolf that bites back.
    p.Key('A');
    p.Hero().GetAttributes(attr);
    EXPECT_EQ(attr.m_nSkill, STRIKE) << "A chooses Strike";
    // A wolf comes and bites; the hero leaves it for the well.
    {
        CRoleNPC* wolf = p.NearestWestOfTheStream("Wolf");
        ASSERT_NE(wolf, nullptr);
        ASSERT_TRUE(p.ComeInSight(wolf)) << "a wolf";
        for (int n = 0; n < 600 && p.Hero().m_nHP == p.Hero().m_nHPLimit; ++n) game.RunFrame();
    }
    ASSERT_LT(p.Hero().m_nHP, p.Hero().m_nHPLimit) << "bitten";
    ASSERT_LT(p.Hero().m_nMP, p.Hero().m_nMPLimit) << "the flame's MP";

    // ---- the well heals once: HP and MP back, the tip; the second time nothing ----
    ASSERT_TRUE(p.EnterPortal(0, 24)) << "the portal back to the village";
    p.Sounds();
    ASSERT_TRUE(p.WalkVia({{16, 16}, {21, 16}})) << "to the well";
    p.WalkToward(21, 15, 10);
    EXPECT_EQ(p.Hero().m_nHP, p.Hero().m_nHPLimit) << "the well's water";
    EXPECT_EQ(p.Hero().m_nMP, p.Hero().m_nMPLimit) << "the well's water";
    EXPECT_EQ(p.Tip(), "The cold water of the well restores you.");
    EXPECT_EQ(game.GetVIPInfo("wellUsed"), 1);
    // Stepped off and onto the well again: no water, no tip.
    ASSERT_TRUE(p.WalkToCell(21, 17));
    for (int n = 0; n < 2000 && !p.Tip().empty(); ++n) game.RunFrame();
    ASSERT_EQ(p.Tip(), "") << "the well's tip has gone";
    ASSERT_TRUE(p.WalkToCell(21, 16));
    p.WalkToward(21, 15, 10);
    EXPECT_EQ(p.Tip(), "") << "the well heals once";

    // ---- a save into slot 1 through the game menu, and its load ----
    ASSERT_TRUE(p.WalkToCell(16, 20));
    const plat::Point savedCell = p.FeetCell();
    const std::vector<int> savedBag = p.Bag();
    const std::vector<std::string> savedMissions = p.Missions();
    const int savedMoney = p.Hero().m_nMoney;
    p.Key(plat::VK_ESCAPE);
    ASSERT_EQ(game.m_nState, GS_GAME_MENU) << "Esc opens the game menu";
    game.RunFrame();
    p.Press(Centre(game.m_pMenuPanel->m_vecButtons[1].m_rcButton));
    ASSERT_EQ(game.m_nState, GS_SAVE) << "the menu's Save";
    game.RunFrame();
    p.Press(Centre(game.m_pSavePanel->m_vecButtons[1].m_rcButton));
    EXPECT_EQ(game.m_nState, GS_PLAY) << "saved into slot 1";
    EXPECT_EQ(p.Tip(), "Game Data Saved.");
    EXPECT_TRUE(std::filesystem::exists(p.demo.file("saves/1.sav")));
    game.RunFrame();

    // Walked on, a potion drunk, then the save loaded.
    ASSERT_TRUE(p.WalkToCell(20, 21));
    p.Key('1');
    ASSERT_NE(p.Bag(), savedBag);
    p.Key(plat::VK_ESCAPE);
    ASSERT_EQ(game.m_nState, GS_GAME_MENU);
    game.RunFrame();
    p.Press(Centre(game.m_pMenuPanel->m_vecButtons[2].m_rcButton));
    ASSERT_EQ(game.m_nState, GS_LOAD) << "the menu's Load";
    game.RunFrame();
    p.Press(Centre(game.m_pSavePanel->m_vecButtons[1].m_rcButton));
    EXPECT_EQ(game.m_nState, GS_FADE) << "slot 1 loads";
    ASSERT_TRUE(p.Settle(GS_PLAY)) << "the loaded game";
    EXPECT_EQ(p.Map(), "main.map");
    EXPECT_EQ(p.FeetCell(), savedCell);
    EXPECT_EQ(p.Bag(), savedBag);
    EXPECT_EQ(p.Hero().m_nMoney, savedMoney);
    EXPECT_EQ(p.Missions(), savedMissions);
    EXPECT_EQ(p.Hero().m_vecSkills, (std::vector<SKnownSkill>{{STRIKE, 1}, {FLAME_STRIKE, 1}}));
    EXPECT_EQ(game.GetVIPInfo("wellUsed"), 1);
    EXPECT_EQ(game.GetVIPInfo("wolvesDone"), 1);

    // ---- Harrow on the bridge: his question answered Yes, fought to his fall ----
    ASSERT_TRUE(p.WalkToCell(37, 20)) << "to the forest road";
    ASSERT_TRUE(p.Settle(GS_PLAY)) << "Whisperwood";
    EXPECT_EQ(p.Map(), "whisperwood.map");
    p.FixClock(Player::kFoesMiss);
    ASSERT_TRUE(p.WalkToCell(19, 24)) << "to the bridge";
    p.Tracks();
    ASSERT_TRUE(p.PressNpc("Harrow")) << "Harrow";
    ASSERT_TRUE(p.Answer(true)) << "Harrow's question";
    EXPECT_EQ(p.Tracks(), std::vector<std::string>{"battle.wav"});
    EXPECT_EQ(game.GetVIPInfo("harrowAngry"), 1);
    EXPECT_EQ(p.Tip(), "Harrow draws his blade!");
    CRoleNPC* harrow = p.Npc("Harrow");
    ASSERT_NE(harrow, nullptr);
    EXPECT_EQ(harrow->m_pTarget, &p.Hero()) << "he attacks";
    const int harrowNumber = p.NpcNumber(harrow);
    ASSERT_TRUE(p.FightUntilDead(harrow)) << "Harrow";
    for (int n = 0; n < 200 && game.m_nState == GS_PLAY; ++n) game.RunFrame();
    ASSERT_EQ(game.m_nState, GS_TALK) << "leaderdie.gsp's word";
    EXPECT_EQ(game.GetNpc(harrowNumber), nullptr);
    EXPECT_EQ(game.GetVIPInfo("Harrow"), 1) << "a VIP's death is stored";
    EXPECT_TRUE(p.Npcs().empty()) << "his band and the wolves are gone";
    EXPECT_EQ(p.Tracks(), std::vector<std::string>{"forest.wav"});
    EXPECT_NE(p.TalkText().find("the wood is quiet at last"), std::string::npos) << p.TalkText();
    p.ClickThroughTalks();
    ASSERT_EQ(game.m_nState, GS_PLAY);
    EXPECT_NE(game.m_vecNotes.front().find("Harrow the bandit leader is dead"), std::string::npos);
    EXPECT_EQ(game.m_pScript, nullptr);

    // ---- the rune stone relit, the road home, the last word and the result screen ----
    ASSERT_TRUE(p.EnterPortal(0, 24)) << "the portal back to the village";
    ASSERT_TRUE(p.WalkToCell(16, 16)) << "to the square";
    p.Sounds();
    ASSERT_TRUE(p.PressNpc("Rune Stone")) << "the rune stone";
    EXPECT_NE(p.TalkText().find("The rune flares!"), std::string::npos) << p.TalkText();
    EXPECT_TRUE(p.Heard("shrine.wav"));
    p.ClickThroughTalks();
    EXPECT_EQ(game.GetVIPInfo("stoneLit"), 1);
    EXPECT_NE(game.m_vecNotes.front().find("burns again"), std::string::npos);

    ASSERT_TRUE(p.WalkToCell(11, 26)) << "to the hero's doorstep";
    for (int n = 0; n < 400 && game.m_nState != GS_TALK; ++n) game.RunFrame();
    ASSERT_EQ(game.m_nState, GS_TALK) << "home.gsp's last word";
    EXPECT_EQ((plat::Point{p.Hero().m_nX, p.Hero().m_nY}), game.m_pMap->GetCellPos(12, 27))
        << "stepped back off the doorstep";
    EXPECT_NE(p.TalkText().find("Home."), std::string::npos) << p.TalkText();
    ASSERT_TRUE(p.ClickTalk());
    EXPECT_EQ(game.m_nState, GS_FADE) << "GameOver";
    EXPECT_EQ(game.m_fade.m_nNextState, GS_ENDING);
    p.Tracks();
    ASSERT_TRUE(p.Settle(GS_ENDING)) << "the result screen";
    game.RunFrame();
    const std::string endMusic = game.m_szEndMusic;
    EXPECT_EQ(p.Tracks(), std::vector<std::string>{endMusic.substr(endMusic.find_last_of("\\/") + 1)})
        << "the ending music";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(p.demo.file("screenshot")),
                            std::filesystem::directory_iterator{}),
              1)
        << "the result screen's screenshot";
    p.Press({320, 240});
    EXPECT_EQ(game.m_nState, GS_FADE);
    ASSERT_TRUE(p.Settle(GS_MAIN_MENU)) << "back to the main menu";

}

}  // namespace

namespace {

void SetState(CRole& role, const char* state) {
    std::memset(role.m_szState, 0, sizeof role.m_szState);
    std::strcpy(role.m_szState, state);
}

// The demo's own death scripts inside the world step, two NPCs ending in one step each time:
// two wolves; the third and fourth wolves, the third's script adding the pack while the step
// walks the list; Harrow and a wolf behind him, his script deleting every NPC, himself and the
// wolf that waits to end included, then opening its talk box, which stops the step.
TEST_F(DemoStoryTest, TheDemosDeathScriptsEndTwoNpcsInOneWorldStep) {
    ASSERT_TRUE(p.Begin());
    ASSERT_TRUE(p.Enter("whisperwood.map", -1, -1, 5, 1));
    ASSERT_TRUE(p.Settle(GS_PLAY)) << "the wood faded in";
    CGame& game = *p.g;
    using Npcs = std::vector<std::pair<int, std::string>>;
    ASSERT_EQ(p.Npcs(),
              (Npcs{{1, "Wolf"}, {2, "Wolf"}, {3, "Wolf"}, {4, "Wolf"}, {5, "Wolf"}, {6, "Wolf"}, {7, "Harrow"}}));
    const int kills = game.e_killCount;

    SetState(*game.GetNpc(1), "dieout");
    SetState(*game.GetNpc(2), "dieout");
    game.RunFrame();
    EXPECT_EQ(game.GetVIPInfo("wolvesFallen"), 2);
    EXPECT_EQ(game.e_killCount, kills + 2);
    EXPECT_EQ(p.Living("Wolf"), 4);

    SetState(*game.GetNpc(3), "dieout");
    SetState(*game.GetNpc(4), "dieout");
    game.RunFrame();
    EXPECT_EQ(game.GetVIPInfo("wolvesFallen"), 4);
    EXPECT_EQ(game.e_killCount, kills + 4);
    ASSERT_EQ(p.Npcs(), (Npcs{{1, ""}, {2, ""}, {3, ""}, {4, ""}, {5, "Wolf"}, {6, "Wolf"}, {7, "Harrow"}, {8, "Wolf"},
                              {9, "Wolf"}}))
        << "the pack called by the third";
    for (int n : {5, 6, 8, 9}) EXPECT_EQ(game.GetNpc(n)->m_pTarget, game.m_pPlayer) << "wolf " << n << " attacks";
    EXPECT_EQ(p.Tip(), "A howl answers from the east: the pack is coming!");
    EXPECT_EQ(game.m_nState, GS_PLAY);

    SetState(*game.GetNpc(7), "dieout");
    SetState(*game.GetNpc(8), "dieout");
    p.Tracks();
    game.RunFrame();
    EXPECT_EQ(game.m_nState, GS_TALK) << "leaderdie.gsp's word";
    EXPECT_TRUE(p.Npcs().empty()) << "every NPC of the wood deleted";
    EXPECT_EQ(game.e_killCount, kills + 5) << "the wolf behind Harrow was deleted before it ended";
    EXPECT_EQ(game.GetVIPInfo("Harrow"), 1);
    EXPECT_EQ(p.Tracks(), std::vector<std::string>{"forest.wav"});
    EXPECT_NE(p.TalkText().find("The elder will want to hear of the wolves"), std::string::npos) << p.TalkText();
    ASSERT_TRUE(p.ClickTalk());
    EXPECT_EQ(game.m_pScript, nullptr) << "leaderdie.gsp ran to its end";
    ASSERT_FALSE(game.m_vecNotes.empty());
    EXPECT_NE(game.m_vecNotes.front().find("Harrow the bandit leader is dead"), std::string::npos);
    // The world goes on without NPCs.
    p.Frames(10);
    EXPECT_EQ(game.m_nState, GS_PLAY);
}

}  // namespace
