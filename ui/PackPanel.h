// The pack panel: one item pack shown as a grid of 32x32 cells, either the contents of a bag
// item the player carries (a sub-bag of the player's bag) or the goods of a seller (a shop).
// The game object holds two of them besides the player panel, loaded from packpanel.ini, so
// that a bag and a shop, or two bags, are open at once; in the packs state it offers every
// left click to each shown panel. Items travel through the cursor: a click takes a good from
// the shop, puts it back, buys it into a bag cell, sells an own item for half its price, or
// swaps the held item with a bag cell's.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Panel.h"

class CItemPack;
class CMissionSystem;
class CSellerItemPack;
struct SItemInfo;
template <class T>
class TCDataBase;

// One grid layout of packpanel.ini ([3x3itemButton], [4x4itemButton], [5x5itemButton]).
struct SPackLayout {
    std::string m_strBgPic;  // the grid's panel picture
    int m_nPicWidth = 0;     // the panel area that takes clicks, from the panel position
    int m_nPicHeight = 0;
    int m_nFirstBtnX = 0;  // the first cell's top-left corner, relative to the panel
    int m_nFirstBtnY = 0;
    int m_nXDis = 0;  // gap between neighbouring cells: the pitch across is xDis + 32
    int m_nYDis = 0;  // gap between rows: the row pitch is yDis + 32
};

// What the panel reads of the player role: its money (a shop's price shows red above it) and
// its level (a required level above it shows red).
struct SPackPlayer {
    int m_nMoney = 0;
    int m_nLevel = 0;
};

class CPackPanel : public CPanel {
public:
    using PlayerReader = std::function<SPackPlayer()>;

    // An empty, hidden panel: no pack, layout 0, no hovered cell, nothing held. The item
    // database is borrowed; the reader gives the player's money and level when a tip is drawn.
    CPackPanel(TCDataBase<SItemInfo>* itemDB, PlayerReader player);
    ~CPackPanel() override;

    // packpanel.ini: which 0 takes the position [panel] x1, y1, any other value x2, y2; the
    // three layouts, the exit button (button 0) and the title label (label 0). False when the
    // description cannot be opened. A panel that was open is hidden: its cells are gone.
    bool LoadIni(const char* iniName, const char* packageName, int which);
    // Shows the goods of a seller type (every item of that item type, in id order; at most as
    // many as the layout has cells), which the panel owns until it shows something else. False,
    // with nothing changed, for a layout other than 0, 1 or 2.
    bool OpenShop(int layout, int sellerType, const char* title);
    // Shows a bag item's sub-bag (borrowed), which must have as many slots as the layout has
    // cells. False, with nothing changed, for a null pack, a layout other than 0, 1 or 2, or a
    // pack of another size.
    bool OpenBag(int layout, CItemPack* pack, const char* title);
    bool IsHidden() const { return m_bHidden; }
    // Returns the previous value. Hiding keeps pack, layout and held copy.
    bool SetHidden(bool hidden);

    // Only the exit button is ever hovered (and plays the hover sound); the hovered cell is the
    // first cell under the cursor, 0 for none.
    void UpdateHover();
    // The panel, the hovered cell's item tip at the cursor, and the held copy under the cursor.
    void Draw();
    // A left press. fromShop is s_bHeldFromShop, held the game's held item id, money a copy of
    // the player's money that the game writes back when it changed; missions hears of every
    // sale (may be null). Results: -2 the cursor is outside the panel area, -1 nothing done or
    // refused (or a shop's good put back by a click on no cell), 0 the exit button, 2 an own
    // item sold by a click on no cell of the shop, b >= 1 cell button b.
    int OnClick(int& fromShop, int& held, int& money, CMissionSystem* missions);

    // Every live panel that shows this pack as a bag is hidden and forgets it (the pack is
    // being freed). CItemPack::s_pfnFreed while any pack panel exists.
    static void ForgetPack(const CItemPack* pack);

    int m_bShop = 0;
    int m_nLayout = 0;
    TCDataBase<SItemInfo>* m_pItemDB = nullptr;
    int m_nHoverButton = 0;
    CItemPack* m_pPack = nullptr;  // a bag's sub-bag (borrowed) or m_pGoods
    SPackLayout m_aLayouts[3];
    bool m_bHidden = true;
    int m_nHeldItem = 0;  // the id this panel last put onto the cursor; the game clears it too
    PlayerReader m_readPlayer;

    static constexpr int kCellSize = 32;

private:
    bool Open(int layout, bool shop, CItemPack* pack, std::unique_ptr<CSellerItemPack> goods, const char* title);
    // The record of an id, or null for 0 and for an id outside the database.
    const SItemInfo* Item(int id, SItemInfo& record) const;
    // "items\<picture>" of an id, "NULL" for no item.
    std::string CellPicture(int id) const;
    // The id in slot s, 0 without a pack or for a slot outside it.
    int SlotItem(int slot) const;
    void ShowItem(int button, int id);
    // The tip text of an item, and its line count.
    std::string TipText(const SItemInfo& item, int& lines) const;
    void DrawHeldItem(const plat::Point& cursor);
    void Sell(int& held, int& money, CMissionSystem* missions);
    void Refuse(const char* tip);
    void ClearCells();

    std::unique_ptr<CSellerItemPack> m_pGoods;
};
