// CRole: a role on the map, the player or (as the base of the NPC role) a non-player role: its
// numbers, bag and equipment, current and known skills, and its animation from a role file
// (.pmg, world/PmgFormat.h) whose frames it draws onto the map layers (Role.cpp); what it does
// frame by frame, standing, walking, fighting and dying (RoleActions.cpp); and the rules that
// change its numbers, levels, items and skills (RoleAttributes.cpp), with the pure numbers in
// RoleRules.h. The game object builds the player; the NPC roster builds the NPCs. The
// renderer, the databases and the mission book come from the statics that the game object
// publishes.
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

    bool operator==(const SKnownSkill&) const = default;
};

// The role's attributes as one value: what the save files, the result screen, the attribute
// page and the player panel read. The bag and the equipment are the role's own (not owned by
// the snapshot); copying it copies the skill list.
struct SRoleAttr {
    int m_nX = 0;
    int m_nY = 0;
    int m_nDirection = 5;  // 1 to 8 clockwise from up
    int m_nMoney = 0;
    int m_nLevel = 1;
    int m_nHPLimit = 0;
    int m_nHP = 0;
    int m_nMPLimit = 0;
    int m_nMP = 0;
    int m_nNextExp = 0;
    int m_nExp = 0;
    int m_nAttack = 0;
    int m_nDefence = 0;
    int m_nMoral = 0;
    int m_nHitRate = 0;
    CUserItemPack* m_pItemPack = nullptr;
    CWeaponItemPack* m_pEquipment = nullptr;
    int m_nSkill = 1;       // the current skill; 1 and 1 when the role has no skill object
    int m_nSkillLevel = 1;
    std::vector<SKnownSkill> m_vecSkills;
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

    // ---- states, movement and fighting (RoleActions.cpp) ----

    // The per-frame step. Flags: the low 16 bits are not 0 when the point of the next step
    // (GetNextStepPoint) is free to enter; the high 16 bits hold the number of the role found
    // there, 0xFFFF for none. A role at HP below 1 that has a "die" animation is put back into
    // "die", so its corpse is painted again; the running skill effect advances last.
    void Update(int flags);
    // Walks ("walk") or runs ("run") to a map-layer point: 0, with nothing changed, while the
    // role fights or dies; else 1. The player out of MP walks instead of running, and keeps
    // its animation going when the state stays the same; an NPC's animation restarts.
    int MoveTo(int x, int y, const char* state);
    // State "stand" at step 0, nothing drawn; the player also drops its target. Returns 0.
    int Stand();
    void StandStep();
    // One walking or running step of `step` pixels: chase, heal, arrival, the move with its
    // run cost, or what a blocked role does.
    void WalkStep(int flags, int step);
    // Starts the current skill: the fight animation from step 0 with the fight sound. Refused
    // without a skill; below its MP cost, or for a role without a "fight" animation, the role
    // stands and drops its target.
    void BeginSkill();
    // One fight frame; after the last one the skill resolves (hit roll, heal or damage,
    // experience, MP, the reaction of the NPC aimed at).
    void FightStep();
    // One die frame; after the last one the corpse goes onto the ground layer: "dieout".
    void DieStep();
    // Ends dying at once: the last die frame onto the ground layer as the corpse, "dieout".
    // For a role dying where nothing draws its die frames (an NPC outside the view).
    void FinishDying();
    // '+' heals up to the HP limit; '-' damages through the defence and may kill (the death
    // goes to the mission book). A dead role takes no damage; amounts below 0 count as 0.
    void SetNowHealth(char sign, int amount);
    // Turns toward a point; the role's own point keeps the direction.
    void FaceTowards(double x, double y);
    // The camera origin for the player: the view centred on it, held inside the layers.
    plat::Point GetViewOrigin() const;
    // For "walk" and "run": the point 6 pixels toward the destination and 32 lower; for any
    // other state (-1, -1).
    plat::Point GetNextStepPoint(const char* state) const;

    // Sets the target and its role number (-1 and null for none) and the status 11; returns
    // the number.
    int SetTarget(int index, CRole* role);
    CRole* GetTarget() const { return m_pTarget; }
    // Drops the target (as SetTarget (-1, none)) when it is that role: the roster calls it on
    // every role before it deletes one, so that no role keeps a pointer to it.
    void ForgetTarget(const CRole* role);
    int GetIndex() const { return m_nIndex; }
    void SetStatus(int status) { m_nStatus = status; }
    int GetStatus() const { return m_nStatus; }
    // HP / HP limit; 0 for a limit of 0 or less.
    float GetHPRatio() const;
    void SetDestination(int x, int y);
    // A direction outside 1..8 keeps the current one (a log line).
    void SetPosition(int x, int y, int direction);

    // Walking and running steps of all roles together; the player's run cost is counted on it.
    static int s_nWalkCount;

    // ---- attributes, levels, items and skills (RoleAttributes.cpp) ----

    void GetAttributes(SRoleAttr& out) const;
    // Takes the snapshot's numbers, current skill (ending the effect of the one it replaces)
    // and known skills (unknown skill ids are dropped with a log line), the given bag and
    // equipment (freeing the ones they replace; null keeps the current one), and drops the
    // target. A direction outside 1..8 keeps the current one.
    void SetAttributes(const SRoleAttr& attr, CUserItemPack* bag, CWeaponItemPack* equipment);
    // Level + 1, HP limit + 20, MP limit + 18, both refilled, attack + 5, defence + 2, exp 0,
    // the next level's exp; the tip "Level Up!" and "sound\level_up.wav".
    void LevelUp();
    // Signed changes of single attributes: sign '+' or '-', anything else changes nothing.
    void ChangeMP(char sign, int value);
    void ChangeHPLimit(char sign, int value);
    void ChangeMPLimit(char sign, int value);
    void ChangeExp(char sign, int value);
    void ChangeAttack(char sign, int value);
    void ChangeDefence(char sign, int value);
    void ChangeHitRate(char sign, int value);
    void ChangeMoney(char sign, int value);
    void ChangeMoral(int value, char sign);
    // Adds the bonuses of an equipment item (types 1 to 3); 1 when it did.
    int AddEquipBonus(int id);
    // Takes the bonuses of the piece in that equipment slot off the role; the piece's id, 0
    // for an empty slot. The slot itself is the caller's.
    int RemoveEquipBonus(int slot);
    // Uses the item in that bag slot: potions and equipment give their bonuses and leave the
    // slot (equipment swaps with the piece it replaces), books teach or raise a skill. The
    // item's type; -1 for an empty slot, a slot outside the bag, an unknown id or a level too
    // low (with a tip and a beep).
    int UseItem(int slot);
    // Adds the named skill at level 1 to the known skills; 1 when it was added.
    int LearnSkill(const char* name);
    // Forgets the named skill; when it was the current one, the first skill left becomes
    // current. 1 when a known skill was removed.
    int RemoveSkill(const char* name);
    // Makes the first known skill with that shortcut key current: 1 and its id in `id`; 0 and
    // an id of 0 when no known skill has the key; 0 with `id` unchanged when it is refused.
    int SelectSkillByKey(int key, int& id);
    // CSkill::SetSkill on the current skill; 0 without a skill object.
    int SetCurrentSkill(int id, int level);
    CUserItemPack* GetItemPack() const { return m_pItemPack.get(); }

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

protected:
    // Steps per direction of the named animation; 0 when the role has none.
    int StepsOf(const char* animation) const;
    // Raises the animation step, back to 0 past the last step of that animation.
    void NextStep(const char* animation);
    // Sets the state name without drawing.
    void SetStateName(const char* name);

private:
    // What a role does after its random walk was blocked or it arrived: walks to a random
    // point near it (two draws of plat::rand).
    void WalkToRandomPoint();
    // The skill's resolution after the last fight frame.
    void ResolveSkill();
    // Heals, takes and caps the bonuses of an item (equipping it or using it up).
    void AddBonuses(const SItemInfo& item);
    // The tip box of the renderer, when there is one.
    static void ShowTip(const char* text);
    // Loads "sound\" + file onto the sound object and plays it once when it loads.
    static void PlayFile(CSound* sound, const char* file);

    // Reads the role file; false with a log line for a missing or bad one, nothing kept.
    bool LoadFile(const char* path);
    // The frame of an animation for the direction and step; -1 outside the animation.
    int FrameIndex(int animation, int direction, int step) const;
    // Draws the frame onto the middle layer centred on the position and makes it current.
    void ShowFrame(int frame);
};

// A role in its dying animation or dead ("die" or "dieout"): it no longer counts as present.
bool IsDying(const CRole& role);
