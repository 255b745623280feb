// CRole: a role on the map, the player or (as the base of the NPC role) a non-player role: its
// numbers, bag and equipment, current and known skills, and its animation from a role file
// (.pmg, world/PmgFormat.h) whose frames it draws onto the map layers. The game object builds
// the player; the NPC roster builds the NPCs. The renderer, the databases and the mission book
// come from the statics that the game object publishes.
#pragma once

#include <memory>
#include <vector>

#include "DataBase.h"
#include "ItemInfo.h"
#include "PmgFormat.h"
#include "SkillInfo.h"
#include "plat/base.h"

class CGraph;
class CLog;
class CMissionSystem;
class CSkill;
class CSound;
class CUserItemPack;
class CWeaponItemPack;

// One skill the role knows and the level it knows it at.
struct SKnownSkill {
    int m_nSkill = 0;
    int m_nLevel = 0;
};

class CRole {
public:
    // Builds the role from "data\" + pmgFile at the given point, the lower left corner of its
    // first frame, with that attack and HP; cacheFlag names the renderer's picture cache for
    // its frames (1 kept across maps, for the player; 0 the scene's, for NPCs). A file that is
    // missing or bad (a line "role file ...: ..." in GameEngine.log) leaves an inert role with
    // its attributes, bag and equipment but no frames, no skill and no sounds: it draws
    // nothing and its rectangle is empty.
    CRole(const char* pmgFile, const char* name, int x, int y, int attack, int hp, int cacheFlag);
    // The experience that the killer of this role gains: none for a plain role.
    virtual int GetExpValue();
    virtual ~CRole();
    CRole(const CRole&) = delete;
    CRole& operator=(const CRole&) = delete;

    // True when the role file was read: the role has frames, a skill and its sounds.
    bool IsLoaded() const { return !m_vecFrames.empty(); }

    // Index of the first animation of exactly that name; -1 when there is none.
    int FindAnimation(const char* name) const;
    // Draws step `step` of the named animation in the given direction onto the middle layer and
    // makes it the current frame; the state name becomes the animation's name and the
    // direction the given one. The step counter is not changed. A direction outside 1..8 keeps
    // the current one (a line in the log); an animation the file lacks, or a step outside it,
    // draws nothing.
    void SetAnimation(int direction, const char* name, int step);
    // Draws step `step` of the current state's animation in the current direction, as above.
    void DrawFrame(int step);
    // The drawing primitive: the picture onto the tile surface's corner as scratch, brightened
    // while the highlight is set (not in "die"), then blitted keyed to (x, y) of the target
    // surface (a surface table index).
    void BlitFrame(int surface, const char* bitmap, int x, int y, int width, int height);
    // The current frame's rectangle centred on the position; empty without a current frame.
    plat::Rect GetRect() const;
    // Directions 1..8 clockwise from up; any other value keeps the current one (a log line).
    void SetDirection(int direction);
    const char* GetState() const { return m_szState; }
    // Copies the state name into a buffer of at least 20 bytes.
    void CopyStateName(char* out) const;
    // The sound file played when a fight starts (folder "sound\"), cut to 15 bytes on a
    // character boundary.
    void SetFightSound(const char* file);

    // Published by the game object's constructor, cleared by its destructor.
    static CGraph* s_pGraph;
    static TCDataBase<SItemInfo>* s_dataBase;
    static TCDataBase<SSkillInfo>* s_skillDataBase;
    static CMissionSystem* s_pMissionSystem;

    // Members in the order the role keeps them.
    int m_nWaitCount = 0;     // frames a chasing role waits before it re-aims at its target
    int m_nMPLimit = 50;
    int m_nMP = 50;
    int m_nNextExp = 100;     // experience needed for the next level
    int m_nExp = 0;
    int m_nMoral = 50;        // may be negative
    int m_nMoney = 0;
    int m_nLevel = 1;
    std::unique_ptr<CUserItemPack> m_pItemPack;     // the 9-slot bag
    std::unique_ptr<CWeaponItemPack> m_pEquipment;  // weapon, armour, two ornaments
    std::unique_ptr<CSound> m_pItemSound;           // item-use sounds
    std::unique_ptr<CSound> m_pLevelUpSound;        // "sound\level_up.wav"
    int m_nDefence = 0;
    char m_szFightSound[16] = {};                   // played when a fight starts
    std::unique_ptr<CSound> m_pFightSound;
    std::unique_ptr<CSound> m_pSkillSound;          // the current skill's sound when it hits
    std::unique_ptr<CSkill> m_pSkill;               // null for an NPC without a skill
    std::vector<SKnownSkill> m_vecSkills;           // the skills the role can choose from
    int m_nIndex = 0;                               // role number: 0 the player, n the n-th NPC
    CRole* m_pTarget = nullptr;                     // not owned
    int m_nTargetIndex = -1;                        // -1 for none
    std::unique_ptr<CLog> m_pLog;
    int m_nStep = 0;                                // step within the animation and direction
    int m_nDirection = 5;                           // 1 up ... 5 down ... 8 up-left
    char m_szState[20] = {};                        // empty until started; also the animation shown
    SPmgHeader m_header{};                          // the role file's header as read
    std::vector<SPmgAnimation> m_vecAnimations;
    std::vector<SPmgFrame> m_vecFrames;
    int m_nCurFrame = -1;                           // frame drawn last; -1 without frames
    int m_nHPLimit;
    int m_nHP;
    int m_nAttack;
    int m_nHitRate = 30;                            // percent, 10..100
    int m_nStatus = 3;                              // 3 normal, 11 attacking
    int m_bHighlight = 0;                           // 1 while the mouse hovers over the role
    char m_szName[20] = {};
    int m_nDestX = 0;                               // map-layer point the role walks to
    int m_nDestY = 0;
    int m_nX;                                       // centre of the current frame on the layers
    int m_nY;
    int m_nCacheFlag;                               // picture cache of the frames

private:
    // Reads the role file; false with a log line for a missing or bad one, nothing kept.
    bool LoadFile(const char* path);
    // The frame of an animation for the direction and step; -1 outside the animation.
    int FrameIndex(int animation, int direction, int step) const;
    // Draws the frame onto the middle layer centred on the position and makes it current.
    void ShowFrame(int frame);
};
