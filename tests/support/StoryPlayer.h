// The demo game played headless as a player plays it: a started game on the demo data, the
// eyes that read where things are (the hero's cell, an NPC's point on the screen, the bag, the
// book, the tip, the sounds and tracks heard) and the hands (the cursor at a point of the view,
// presses and keys through the window procedure, buttons held over frames, walks over the
// walkable cells, fights, purchases and pick-ups). The clock can be held so that every blow's
// roll is known. The story tests and the input tests share it.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "GameFixture.h"
#include "Mission.h"
#include "plat/headless_audio.h"

class CRole;
class CRoleNPC;

namespace testsupport {

plat::Point Centre(const plat::Rect& r);
bool IsInState(const CRole& role, const char* state);
bool Dying(const CRole& role);

struct StoryPlayer : StartedGame {
    static constexpr int kRedPotion = 1;

    CGame* g = nullptr;
    plat::headless::AudioHost* audio = nullptr;
    std::size_t heard = 0;
    std::size_t musicHeard = 0;
    std::map<std::string, std::string> wavs;  // the demo's sounds by their sample bytes

    // The game started on the demo data with the folders it writes into, the demo's sounds
    // read for Sounds(); the clock left as it is.
    bool StartOnDemo();
    // StartOnDemo with the clock held at kAllHit.
    bool Begin();

    // ---- what the player sees and where things are ------------------------------------------

    CRole& Hero() const;
    // The cell under a role's feet.
    plat::Point CellOf(const CRole& role) const;
    plat::Point FeetCell() const;
    std::string Map() const;
    // The living NPC of that name, null for none.
    CRoleNPC* Npc(const std::string& name) const;
    int NpcNumber(const CRole* role) const;
    // The NPC list as (role number, name), deleted NPCs as (number, "").
    std::vector<std::pair<int, std::string>> Npcs() const;
    // The book's record of the mission (read without checking it, which would mark it done).
    SMissionRecord Mission(const std::string& name) const;
    // The bag's nine slots as id * 10 + count.
    std::vector<int> Bag() const;
    // The book as "name:done/have", in its order.
    std::vector<std::string> Missions() const;
    int Living(const std::string& name) const;
    // The tip showing now, empty for none.
    std::string Tip() const;
    // The text of the talk the held script waits on (its line's second argument); empty for
    // none.
    std::string TalkText() const;
    // The demo sounds played since the last call, by their sample bytes.
    std::vector<std::string> Sounds();
    bool Heard(const std::string& name);
    // The tracks started since the last call, by their file names.
    std::vector<std::string> Tracks();

    // ---- the clock -------------------------------------------------------------------------

    // The clock held at the next second whose clock-seeded draw of 100 is `raw`: every blow's
    // hit roll and every drop's choice in it come from that draw. At kAllHit every blow lands
    // at full power and a drop is the first of four; at kFoesMiss the hero's blows land at full
    // power, an NPC's roll (the draw squared, 96) misses, and a drop is the second.
    static constexpr int kAllHit = 10, kFoesMiss = 14;
    void FixClock(int raw = kAllHit);

    // ---- the hands -------------------------------------------------------------------------

    // The cursor on a point of the view (the window's client area).
    void CursorAt(plat::Point view) const;
    // The left button pressed (and released by Press) at a point of the view.
    void LeftDown(plat::Point view) const;
    void Press(plat::Point view) const;
    void RightPress(plat::Point view) const;
    // A key pressed: its key message through the window procedure.
    void Key(int vk) const;
    // Buttons held (1 left, 2 right) with the cursor on a layer point, as the camera will
    // stand at the start of the next play frame.
    void Hold(unsigned buttons, plat::Point onLayers) const;
    bool OnSomeone(plat::Point onLayers) const;
    // The right button held toward a layer point for one frame, the cursor kept inside the
    // view above the player panel (a point beyond the screen is walked toward along the line).
    void StepToward(plat::Point onLayers) const;
    void Release() const;

    // Frames until the state is reached with no fade due; false after `limit`.
    bool Settle(int state, int limit = 400);
    void Frames(int n);

    // Whether the middle layer shows a drawn pixel at the layer point (a role's, not the
    // transparent corner of its frame).
    bool Drawn(int x, int y) const;
    // A view point on the NPC as the last frame drew it: the point of its frame nearest the
    // centre that the game finds it at and that shows its picture; x -1 when it is not on the
    // screen.
    plat::Point NpcPoint(const CRole& npc);

    // A right press on the named NPC: its click script or its talk.
    ::testing::AssertionResult PressNpc(const std::string& name);
    // A press on the talk box: it closes, and the held script goes on.
    ::testing::AssertionResult ClickTalk();
    // A press on the question's Yes or No.
    ::testing::AssertionResult Answer(bool yes);
    // Talk boxes closed by a press each until the play goes on; their texts.
    std::vector<std::string> ClickThroughTalks(int limit = 6);

    // The layer point the hero's centre stands on when its feet are in the middle of the cell.
    plat::Point CellAim(int x, int y) const;
    bool Walkable(int x, int y) const;
    // The cells from the hero's feet to the cell across neighbours that share an edge, over
    // walkable cells (the goal may be a script's or a portal's); empty when there is no way.
    std::vector<plat::Point> Route(plat::Point goal, const std::vector<plat::Point>& avoid = {}) const;
    // The right button held toward each cell of the way in turn until the hero's feet are on
    // the cell (or, with `near`, on the cell or one of its eight neighbours), or the frame
    // leaves play (a cell's script, a portal); a way that something blocks is looked for
    // again.
    ::testing::AssertionResult WalkToCell(int x, int y, bool near = false);
    // Walks through the cells in turn.
    ::testing::AssertionResult WalkVia(const std::vector<plat::Point>& cells);
    // The right button held toward the cell for some frames, whatever stands in the way.
    void WalkToward(int x, int y, int frames);
    plat::Point QuickSlot(int slot) const;
    // The bag's first empty quick slot, -1 when all are taken.
    int EmptyQuickSlot() const;
    // A good of the open shop bought into a quick slot: pressed in the shop, pressed on the
    // slot. The slot is the bag's first empty one, or with `stack` first one that holds the
    // good below a full stack.
    ::testing::AssertionResult Buy(int id, bool stack = false);
    // A red potion drunk by its quick slot's number key when the hero is down to less than
    // half its HP.
    void DrinkWhenHurt() const;
    // The nearest living NPC of that name on the hero's side of Whisperwood's stream (the
    // bridge is Harrow's), null for none.
    CRoleNPC* NearestWestOfTheStream(const std::string& name) const;
    // Walks toward the NPC until it shows on the screen.
    ::testing::AssertionResult ComeInSight(CRole* npc);
    // Walks onto a portal cell and through the fade into the map it leads to.
    ::testing::AssertionResult EnterPortal(int x, int y);
    // The left button pressed on the newest item on the ground: picked up.
    ::testing::AssertionResult PickUpDrop();
    // The left button held on the NPC until it falls, let go while it dies; talk boxes that
    // its death script opens are left open.
    ::testing::AssertionResult FightUntilDead(CRole* npc, int limit = 1500);
};

}  // namespace testsupport
