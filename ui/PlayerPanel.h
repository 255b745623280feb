// The player panel: the strip of controls at the foot of the screen while the player walks the
// map, beside the bag and shop grids and the info pages. It shows the current skill, the page
// buttons, money and level, the HP, MP and experience bars, the four equipment cells and the
// nine quick slots of the bag, and on request a skill page of one icon per known skill. It
// reads the player anew every frame, moves items between its cells and the cursor (equipping,
// stacking, buying from an open shop, carrying a bag item with its contents), uses an item on
// a right click, and tells the game whether the cursor is on it so that world clicks pass only
// through its transparent parts. The game object owns it, loaded from playerpanel.ini.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Panel.h"

class CRole;
struct SItemInfo;
struct SRoleAttr;
struct SSkillInfo;
template <class T>
class TCDataBase;
namespace plat {
class Surface;
}

class CPlayerPanel : public CPanel {
public:
    // Button indices that the game relies on.
    enum {
        kSkillButton = 0,
        kFirstPageButton = 1,  // attribute, note, honour, mission, game menu
        kLastPageButton = 5,
        kFirstEquipment = 6,   // equipment slots 0 to 3
        kFirstQuickSlot = 10,  // bag slots 0 to 8
        kFirstSkillIcon = 19,  // known skills, while the skill page is open
    };
    // What UpdateHover found on a bar: m_nHoverIndex -2, -3 or -4.
    enum { kHoverNone = -1, kHoverHP = -2, kHoverMP = -3, kHoverEX = -4 };

    // A bar of playerpanel.ini, relative to the panel position.
    struct SBar {
        int m_nX = 0;
        int m_nY = 0;
        int m_nWidth = 0;
        int m_nHeight = 0;
    };

    // Skill page closed, nothing picked, hover index -1; the rest comes from LoadIni. The
    // databases and the player are borrowed.
    CPlayerPanel(TCDataBase<SItemInfo>* itemDB, TCDataBase<SSkillInfo>* skillDB, CRole* player);
    ~CPlayerPanel() override;

    // playerpanel.ini: the panel picture, place and size, the three bars, buttons 0 to 5 (the
    // skill button showing the current skill's icon), the money and level labels, the four
    // equipment cells and the nine quick slots (32x32 each), and the skill page's place. False
    // when the description cannot be opened. [itemButtons] lines is held to 1..9.
    bool LoadIni(const char* iniName, const char* packageName);

    // m_nHoverIndex: the first of buttons 0 to 5 under the cursor (they are drawn hovered),
    // else the first later button, else a bar, else -1.
    void UpdateHover();
    // Whether the cursor is on the panel: on a skill icon of the open page, or inside the panel
    // rectangle on an opaque pixel of the panel picture.
    bool IsMouseOver();
    // The skill button shows that skill's icon; an id outside the skill database is ignored.
    void SetSkillIcon(int id);
    // The panel with the player's money, level and bars, the stack counts, the tip of what lies
    // under the cursor and the picked item at the cursor. The cells follow the bag and the
    // equipment one frame later: they are brought up to date after the panel is drawn.
    void Draw();

    // A left press. fromShop is s_bHeldFromShop, held the game's held item id, money a copy of
    // the player's money. Results: -2 off the panel, -1 on it but nothing done or refused, 0 the
    // skill button (page opened or closed), 1 to 5 a page button, 6 to 9 an equipment cell and
    // 10 to 18 a quick slot after their exchange, 19 and on a skill icon chosen.
    int OnClick(int& fromShop, int& held, int& money);
    // A right press: -2 off the panel, 0 on it but not on a quick slot, 1 a quick slot whose
    // item was used: slot its bag slot, itemType what CRole::UseItem returned.
    int OnRightClick(int& slot, int& itemType);
    // Closes the skill page; whether it was open.
    bool CloseSkillPage();
    // Clears the picked copy; the contents of a bag item on the cursor are freed with it.
    void ReleaseOpenedBag();

    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nSkillX = 0;
    int m_nSkillY = 0;
    int m_nSkillWidth = 0;
    int m_nSkillHeight = 0;
    int m_bSkillPage = 0;
    int m_nPickedItem = 0;  // the id this panel last put onto the cursor; the game sets it too
    int m_nHoverIndex = kHoverNone;
    TCDataBase<SItemInfo>* m_pItemDB = nullptr;
    TCDataBase<SSkillInfo>* m_pSkillDB = nullptr;
    SBar m_aBars[3];  // HP, MP, EX
    CRole* m_pPlayer = nullptr;

    static constexpr int kCellSize = 32;
    static constexpr int kQuickSlots = 9;
    static constexpr int kEquipmentSlots = 4;
    // The gap between neighbouring skill icons.
    static constexpr int kSkillGap = 3;

private:
    // The record of an id, null for 0 and for an id outside the database.
    const SItemInfo* Item(int id, SItemInfo& record) const;
    const SSkillInfo* Skill(int id, SSkillInfo& record) const;
    // "items\<picture>" of an id, "NULL" for no item.
    std::string ItemPicture(int id) const;
    // "skill\<icon>" of a skill id, "NULL" outside the skill database.
    std::string SkillPicture(int id) const;
    // The button under the point, first in index order; -1 for none.
    int ButtonAt(const plat::Point& p) const;
    bool InRect(const plat::Point& p) const;
    // Whether the panel picture's own pixel under the point (inside the rectangle) is the key.
    bool IsTransparentAt(const plat::Point& p);
    // The places of the page's first count skill icons, as the opening lays them out.
    std::vector<plat::Point> SkillIconPlaces(std::size_t count) const;
    void AppendSkillIcon(int id, const plat::Point& at);
    void RemoveSkillIcons();

    int ClickEquipment(int index, int& fromShop, int& held);
    int ClickQuickSlot(int index, int& fromShop, int& held, int& money);
    int ChooseSkill(int index);
    void Refuse(const char* tip);

    void RefreshCells();
    void DrawBars(const SRoleAttr& attr);
    void DrawTips(const SRoleAttr& attr, const plat::Point& cursor);
    void DrawShortTip(const std::string& text, const plat::Point& cursor);
    void DrawItemTip(int id, int level, const plat::Point& cursor);
    void DrawSkillTip(int id, int level, const plat::Point& cursor);

    // The panel picture drawn once onto a surface of its own, read by the on-panel test. Null
    // until the first test, and when the picture cannot be loaded (it then covers nothing).
    std::unique_ptr<plat::Surface> m_pPicture;
    bool m_bPictureRead = false;
};
