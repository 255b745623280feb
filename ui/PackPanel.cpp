// The pack panel: its description, the grids of a bag or a shop, the item tip, the held item at
// the cursor, and the clicks that take, put back, buy, sell and swap.
#include "PackPanel.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "DataBase.h"
#include "Graph.h"
#include "HeldItem.h"
#include "ItemInfo.h"
#include "ItemPack.h"
#include "ItemText.h"
#include "Log.h"
#include "Mission.h"
#include "Tip.h"
#include "plat/system.h"

namespace {

// The section names follow the layout index, and each gives an n x n grid with n = layout + 3:
// index 0 is 3x3, index 2 is 5x5.
constexpr const char* kLayoutSections[3] = {"3x3itemButton", "4x4itemButton", "5x5itemButton"};
constexpr int kTipColumns = 20;

// The live panels, which ForgetPack walks when a pack is freed. Never destroyed: the game
// object, itself a static, frees its panels and bags at process exit, when a static made after
// it would already be gone.
std::vector<CPackPanel*>& LivePanels() {
    static auto* panels = new std::vector<CPackPanel*>();
    return *panels;
}

// "<label><value>", in red ("<2" ... "/>") when asked.
std::string TipLine(const char* label, int value, bool red) {
    const std::string line = label + std::to_string(value);
    return red ? "<2" + line + "/>" : line;
}

void Log(const char* what) { CLog(CLog::kFileName, false).Write("pack panel: %s", what); }

}  // namespace

CPackPanel::CPackPanel(TCDataBase<SItemInfo>* itemDB, PlayerReader player)
    : m_pItemDB(itemDB), m_readPlayer(std::move(player)) {
    // Each constructor sets the freed-pack hook, so it stays set while at least one panel lives.
    LivePanels().push_back(this);
    CItemPack::s_pfnFreed = &CPackPanel::ForgetPack;
}

CPackPanel::~CPackPanel() {
    auto& panels = LivePanels();
    panels.erase(std::remove(panels.begin(), panels.end(), this), panels.end());
    // The hook is cleared only by the last panel, and only if it still points here, so a hook set
    // by other code is left alone.
    if (panels.empty() && CItemPack::s_pfnFreed == &CPackPanel::ForgetPack) CItemPack::s_pfnFreed = nullptr;
}

void CPackPanel::ForgetPack(const CItemPack* pack) {
    if (!pack) return;
    for (CPackPanel* panel : LivePanels()) {
        // A shop panel is skipped because its pack is its own m_pGoods, never a pack freed from
        // outside.
        if (panel->m_bShop || panel->m_pPack != pack) continue;
        panel->m_pPack = nullptr;
        panel->m_bHidden = true;
        panel->m_nHoverButton = 0;
        panel->ClearCells();
    }
}

bool CPackPanel::LoadIni(const char* iniName, const char* packageName, int which) {
    ui::PanelDescription ini;
    if (!ini.Open(iniName, packageName)) return false;
    // Positions come from [panel]: which 0 reads x1 and y1, any other value reads x2 and y2.
    m_nX = ini.GetCoordinate("panel", which == 0 ? "x1" : "x2");
    m_nY = ini.GetCoordinate("panel", which == 0 ? "y1" : "y2");
    for (int i = 0; i < 3; ++i) {
        const char* section = kLayoutSections[i];
        SPackLayout& layout = m_aLayouts[i];
        layout.m_strBgPic = ini.GetPicture(section, "bgpic");
        layout.m_nPicWidth = ini.GetCoordinate(section, "picWidth");
        layout.m_nPicHeight = ini.GetCoordinate(section, "picHeight");
        layout.m_nFirstBtnX = ini.GetCoordinate(section, "firstBtnX");
        layout.m_nFirstBtnY = ini.GetCoordinate(section, "firstBtnY");
        layout.m_nXDis = ini.GetCoordinate(section, "xDis");
        layout.m_nYDis = ini.GetCoordinate(section, "yDis");
    }
    m_vecButtons.clear();
    m_vecLabels.clear();
    // Button 0 must be the exit button: OnClick returns 0 for it, and cell b maps to slot b - 1.
    m_vecButtons.push_back(ini.MakeButton("exitButton", m_nX, m_nY, false));
    m_vecLabels.push_back(ini.MakeLabel("titleLabel", m_nX, m_nY, true));
    // The cells went with the old buttons: nothing is shown until the next opening.
    m_bHidden = true;
    // The pack pointer is dropped before the goods are reset, so m_pPack never points at freed
    // goods.
    m_pPack = nullptr;
    m_nHoverButton = 0;
    m_pGoods.reset();
    return true;
}

bool CPackPanel::OpenShop(int layout, int sellerType, const char* title) {
    if (layout < 0 || layout > 2) {
        Log("a shop needs layout 0, 1 or 2");
        return false;
    }
    auto goods = std::make_unique<CSellerItemPack>(sellerType);
    // The raw pointer is taken before the move, since goods is empty afterwards.
    CItemPack* pack = goods.get();
    return Open(layout, true, pack, std::move(goods), title);
}

bool CPackPanel::OpenBag(int layout, CItemPack* pack, const char* title) {
    if (layout < 0 || layout > 2 || !pack) {
        Log("a bag needs a pack and layout 0, 1 or 2");
        return false;
    }
    // The grid is square: layout 2 gives 5 * 5 = 25 cells, which the bag must match exactly.
    const int cells = (layout + 3) * (layout + 3);
    if (pack->GetSize() != cells) {
        CLog(CLog::kFileName, false)
            .Write("pack panel: a bag of %d slots does not fit the grid of %d cells", pack->GetSize(), cells);
        return false;
    }
    return Open(layout, false, pack, nullptr, title);
}

bool CPackPanel::Open(int layout, bool shop, CItemPack* pack, std::unique_ptr<CSellerItemPack> goods,
                      const char* title) {
    // Button 0 stays the exit button even when no description was loaded.
    if (m_vecButtons.empty()) m_vecButtons.emplace_back("NULL", m_nX, m_nY, 1, false);
    ClearCells();
    m_nLayout = layout;
    m_bShop = shop ? 1 : 0;
    const SPackLayout& l = m_aLayouts[layout];
    m_strBgPic = l.m_strBgPic;
    m_nHoverButton = 0;
    m_nHeldItem = 0;
    m_bHidden = false;
    // The goods shown before are freed when this function ends, after the panel has let go.
    m_pPack = pack;
    std::swap(m_pGoods, goods);

    const int n = layout + 3;
    // A shop with more goods than cells shows only the first n * n of them.
    const int count = std::min(n * n, m_pPack->GetSize());
    const int firstX = m_nX + l.m_nFirstBtnX;
    int x = firstX, y = m_nY + l.m_nFirstBtnY;
    // The cells run row by row. With layout 1 (n = 4), xDis 4 and firstBtnX 10, cell k = 5 is row
    // 1, column 1, at x = m_nX + 10 + 36; x resets after k = 3, 7, 11.
    for (int k = 0; k < count; ++k) {
        CButton cell(CellPicture(m_pPack->GetItem(k)).c_str(), x, y, 1, false, nullptr);
        // An empty cell, and a cell whose picture cannot be found, still takes clicks.
        if (cell.m_rcButton.empty()) cell.SetSize(kCellSize, kCellSize);
        m_vecButtons.push_back(std::move(cell));
        x += l.m_nXDis + kCellSize;
        if ((k + 1) % n == 0) {
            x = firstX;
            y += l.m_nYDis + kCellSize;
        }
    }
    if (!m_vecLabels.empty()) m_vecLabels[0].SetLines({title ? std::string(title) : std::string()});
    return true;
}

bool CPackPanel::SetHidden(bool hidden) {
    const bool previous = m_bHidden;
    m_bHidden = hidden;
    return previous;
}

void CPackPanel::ClearCells() {
    if (m_vecButtons.size() > 1) m_vecButtons.erase(m_vecButtons.begin() + 1, m_vecButtons.end());
}

const SItemInfo* CPackPanel::Item(int id, SItemInfo& record) const {
    // The record is copied into the caller's buffer, so the returned pointer lives only as long as
    // that buffer.
    if (!m_pItemDB || id <= 0 || id > m_pItemDB->GetMaxID()) return nullptr;
    record = m_pItemDB->Get(id);
    return &record;
}

std::string CPackPanel::CellPicture(int id) const {
    SItemInfo record;
    const SItemInfo* item = Item(id, record);
    if (!item) return "NULL";
    return "items\\" + Field(item->m_szPicture, sizeof item->m_szPicture);
}

int CPackPanel::SlotItem(int slot) const {
    if (!m_pPack) return 0;
    // Negative results from the pack are clamped to 0, so callers see 0 as "no item".
    return std::max(m_pPack->GetItem(slot), 0);
}

void CPackPanel::ShowItem(int button, int id) {
    if (button > 0 && button < static_cast<int>(m_vecButtons.size()))
        m_vecButtons[static_cast<std::size_t>(button)].SetText(CellPicture(id));
}

void CPackPanel::UpdateHover() {
    const plat::Point p = GetCursorInView();
    // Only the exit button gets hover state and sound, while the cells are only hit-tested.
    if (!m_vecButtons.empty()) m_vecButtons[0].UpdateHover(p.x, p.y);
    m_nHoverButton = 0;
    // The search stops at the first cell under the cursor, and button index i is slot i - 1.
    for (std::size_t i = 1; i < m_vecButtons.size(); ++i) {
        if (m_vecButtons[i].IsPointIn(p.x, p.y)) {
            m_nHoverButton = static_cast<int>(i);
            break;
        }
    }
}

std::string CPackPanel::TipText(const SItemInfo& item, int& lines) const {
    const SPackPlayer player = m_readPlayer ? m_readPlayer() : SPackPlayer{};
    const int price = PriceOf(item);
    const std::string level = TipLine("Need Level: ", item.m_nLevel, player.m_nLevel < item.m_nLevel);
    const std::string cost = TipLine("Price: ", price, m_bShop && player.m_nMoney < price);
    const std::string name = Field(item.m_szName, sizeof item.m_szName);
    const std::string description = Field(item.m_szDescription, sizeof item.m_szDescription);
    const std::string extra = Field(item.m_szExtra, sizeof item.m_szExtra);
    // Integer division gives extra lines per 20 bytes. For a 45-byte name, a 70-byte description
    // and no extra, lines = 2 + 3 + 5 = 10.
    const int nameLines = static_cast<int>(name.size()) / kTipColumns;
    const int descriptionLines = static_cast<int>(description.size()) / kTipColumns;
    std::string text = "<5" + name + "/>\n" + cost + "\n" + level + "\n\n" + description;
    if (extra.empty()) {
        lines = nameLines + descriptionLines + 5;
    } else {
        text += "\n\n<3" + extra + "/>";
        lines = nameLines + descriptionLines + static_cast<int>(extra.size()) / kTipColumns + 7;
    }
    return text;
}

void CPackPanel::Draw() {
    if (m_bHidden) return;
    CPanel::Draw();
    const plat::Point cursor = GetCursorInView();
    SItemInfo record;
    if (m_nHoverButton > 0) {
        // The tip is drawn only for a hovered cell that holds an id inside the database.
        if (const SItemInfo* item = Item(SlotItem(m_nHoverButton - 1), record)) {
            int lines = 0;
            const std::string tip = TipText(*item, lines);
            DrawTip(cursor.x, cursor.y, tip.c_str(), kTipColumns, lines);
        }
    }
    DrawHeldItem(cursor);
}

void CPackPanel::DrawHeldItem(const plat::Point& cursor) {
    SItemInfo record;
    const SItemInfo* item = Item(m_nHeldItem, record);
    if (!item) return;
    DrawHeldItemPicture(s_pGraph, Field(item->m_szPicture, sizeof item->m_szPicture).c_str(), cursor);
}

void CPackPanel::Refuse(const char* tip) {
    // The tip goes into the graph's tip list when both exist, and the beep plays either way.
    if (s_pGraph && s_pGraph->m_pTip) s_pGraph->m_pTip->AddText(tip);
    plat::messageBeep();
}

void CPackPanel::Sell(int& held, int& money, CMissionSystem* missions) {
    SItemInfo record;
    // An id outside the database is no item: no mission counts it and it brings nothing.
    if (const SItemInfo* item = Item(held, record)) {
        if (missions) missions->OnItemLost(Field(item->m_szName, sizeof item->m_szName));
        PlaySound("sell.wav");
        // The sale brings half the price, rounded down, and is clamped. With money INT_MAX - 10
        // and a gain of 50, money becomes INT_MAX instead of overflowing.
        const int gain = PriceOf(*item) / 2;
        money = money > INT_MAX - gain ? INT_MAX : money + gain;
    }
    // The cursor is emptied even for an id outside the database.
    held = 0;
    m_nHeldItem = 0;
}

int CPackPanel::OnClick(int& fromShop, int& held, int& money, CMissionSystem* missions) {
    if (m_bHidden) return -2;
    const plat::Point p = GetCursorInView();
    const SPackLayout& l = m_aLayouts[m_nLayout];
    // The click area is the layout's picture size from the panel origin. A -2 result leaves the
    // click free for the other panels.
    if (!plat::Rect{m_nX, m_nY, m_nX + l.m_nPicWidth, m_nY + l.m_nPicHeight}.contains(p)) return -2;

    int b = -1;
    // Unlike UpdateHover, this search includes button 0, and the first button hit wins.
    for (std::size_t i = 0; i < m_vecButtons.size(); ++i) {
        if (m_vecButtons[i].IsPointIn(p.x, p.y)) {
            b = static_cast<int>(i);
            break;
        }
    }
    // This is a click inside the panel area but on no button. In a bag panel nothing happens. In a
    // shop, a shop good is put back and an own item is sold.
    if (b < 0) {
        if (!m_bShop || held == 0) return -1;
        if (fromShop) {
            held = 0;
            m_nHeldItem = 0;
            return -1;
        }
        Sell(held, money, missions);
        return 2;
    }
    // The exit button does nothing while this panel's item is on the cursor.
    if (b == 0) return m_nHeldItem != 0 ? -1 : 0;
    if (!m_pPack) return -1;

    const int slot = b - 1;
    SItemInfo record;
    const SItemInfo* item = Item(held, record);
    // Reading a shop cell never changes the goods pack, so a good can be taken again and again.
    if (m_bShop) {
        if (held == 0) {
            PlaySound("pick_item.wav");
            held = m_nHeldItem = SlotItem(slot);
            fromShop = 1;
        } else if (fromShop) {
            held = 0;
            m_nHeldItem = 0;
        } else {
            Sell(held, money, missions);
        }
        return b;
    }

    if (fromShop && held != 0) {
        // Buying a good into a bag cell.
        const int price = item ? PriceOf(*item) : 0;
        // Buying is refused for an occupied cell, for a bag item, and for a price of 0 or above
        // the money, in that order. Only the first failing check gives a tip.
        if (SlotItem(slot) != 0) {
            Refuse("One grid in bag can only be set into one item.");
        } else if (item && IsBagType(item->m_nType)) {
            // A bag bought into a bag cell would be a bag without contents inside another.
            Refuse("Bag can not be put into another bag.");
        } else if (price == 0 || money < price) {
            Refuse("My money is not enough.");
        } else {
            PlaySound("buy.wav");
            // The bought id goes into the slot and the cell's picture is updated before the price
            // is taken.
            m_pPack->SetItem(held, slot);
            ShowItem(b, held);
            money -= price;
            held = 0;
            m_nHeldItem = 0;
            return b;
        }
        return -1;
    }

    // An own item or nothing: swapped with the cell. Items in a bag panel never stack.
    if (item && IsBagType(item->m_nType)) {
        Refuse("Bag can not be put into another bag.");
        return -1;
    }
    const int placed = held;
    // The pack returns the id the slot held before, clamped at 0. Holding 7 over a cell with 12
    // leaves 7 in the cell and 12 on the cursor; holding nothing picks the cell's item up.
    const int previous = std::max(m_pPack->SetItem(placed, slot), 0);
    ShowItem(b, placed);
    held = m_nHeldItem = previous;
    // The cursor now holds the cell's former item, which belongs to the player, so it no longer
    // counts as from the shop.
    fromShop = 0;
    // The pick sound plays only when something actually moved.
    if (placed != 0 || previous != 0) PlaySound("pick_item.wav");
    return b;
}
