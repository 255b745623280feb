// CRoleNPC: a non-player role built from one record of the NPC file (world/NpcFile.h): its talk
// lines and talk mode, fight style, type (what its death changes, whether it keeps a shop),
// roaming, four possible drops, experience value, click and death scripts, faction and title.
// The game's NPC roster builds and owns the NPCs; the world update moves those outside the view
// with the cheap steps here, chooses their drops and ends them; the click handler shows their
// talk. ShowTalk draws through the talk box of the ui library and is defined there
// (ui/NpcTalk.cpp), since ui is built on world.
#pragma once

#include <list>
#include <string>

#include "NpcFile.h"
#include "Role.h"

class CTalk;

class CRoleNPC : public CRole {
public:
    // The longest display name "name(factiontitle)" with its end.
    static constexpr std::size_t kDisplayNameSize = 62;

    // Builds the NPC of the record at the point (the lower left corner of its first frame) as
    // role number `number`; fight style 1 makes it target `player` from the start.
    CRoleNPC(const SNpcRecord& record, int x, int y, int number, CRole* player);
    ~CRoleNPC() override;

    int GetExpValue() override;

    // Shows the current talk line with the NPC's name and portrait in the talk box and moves
    // on to the line of the next talk by the talk mode: 1, or 0 (nothing shown) when the NPC
    // never talks (mode 3 or no lines).
    int ShowTalk(int cameraX, int cameraY, CTalk* talk);
    // The name, or "name(factiontitle)" when asked for the faction and it is not empty; out
    // holds kDisplayNameSize bytes.
    void GetDisplayName(char* out, bool withFaction) const;
    // Copy the script's name (out holds 17 and 15 bytes); false, nothing copied, for none.
    bool GetClickScript(char* out) const;
    bool GetDeathScript(char* out) const;
    // One of the four drops by a clock-seeded draw of 100: the first below 11, the second
    // below 30, the third below 60, else the fourth. NPCs dying in one second drop the same slot.
    int ChooseDrop() const;
    // 1: targets the role (number 0, status 11) and roams; 0: drops its target (its number
    // stays) and status 3; any other style is only stored.
    void SetFightStyle(int style, CRole* role);
    int GetFightStyle() const { return m_nFightStyle; }
    bool IsRoaming() const { return m_bRoaming != 0; }
    void SetHighlight(int flag) { m_bHighlight = flag; }

    // Sets the direction (1..8; another keeps the current one) and the state name, drawing
    // nothing.
    void SetStateDir(int direction, const char* state);
    // Sets out for the point in the named animation, drawing nothing: destination, the first
    // frame of the animation in the direction toward the point, state name, step 0. An
    // animation the NPC lacks leaves it standing where it is.
    void WalkTo(int x, int y, const char* state);
    // The step of an NPC outside the view, in place of CRole::Update: walking 3 pixels, running
    // 6, nothing in other states. `free` tells whether the map lets it enter its next step point.
    void UpdateOffscreen(bool free);
    // One step of `step` pixels toward the destination without drawing; blocked, a new random
    // destination (two draws of plat::rand); arrived, it stands.
    void WanderStep(bool free, int step);

    // Members in the order the NPC keeps them, after the role's.
    char m_szFaction[21] = {};
    char m_szTitle[21] = {};
    int m_nFactionEnmity = 0;
    int m_nExpValue = 0;
    int m_bVIP = 0;
    char m_szDeathScript[15] = {};
    std::list<std::string>::iterator m_itCurLine;  // the line of the next talk; the list's end for none
    int m_bRoaming = 0;
    char m_szPortrait[15] = {};
    char m_szClickScript[17] = {};  // a longer one is cut to 16 bytes on a character boundary
    int m_nType = 0;
    int m_nFightStyle = 0;
    int m_nDrops[SNpcRecord::kDrops] = {};
    std::list<std::string> m_listTalk;
    int m_nTalkMode = 0;
};
