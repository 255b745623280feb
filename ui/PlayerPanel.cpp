// The player panel: its description, what lies under the cursor, the on-panel test, the drawing
// with its bars, counts and tips, and the skill page. Its clicks are in PlayerPanelClicks.cpp.
#include "PlayerPanel.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "DataBase.h"
#include "Graph.h"
#include "HeldItem.h"
#include "ItemInfo.h"
#include "ItemPack.h"
#include "ItemText.h"
#include "Log.h"
#include "Role.h"
#include "Skill.h"
#include "SkillInfo.h"
#include "plat/dc.h"
#include "plat/surface.h"

namespace {

// Buttons 0 to 5: skill, attribute, note, honour, mission, menu.
constexpr const char* kButtonSections[6] = {"skillButton",   "propertyButton", "noteButton",
                                            "rrButton",      "missionButton",  "menuButton"};
// Indexed by button index less kFirstPageButton, so entry 0 belongs to button 1 and entry 4 to
// button 5; DrawTips reaches it only for indices 1 to 5.
constexpr const char* kPageTips[5] = {"Attribute(F1)", "Note(F2)", "Honour(F3)", "Mission(F4)", "Menu(Esc)"};
// The [weaponButtons] key pairs of the equipment cells in slot order; LoadIni turns them into
// buttons 6 to 9, so slot k is button kFirstEquipment + k.
constexpr const char* kEquipmentKeys[4][2] = {{"WuX", "WuY"}, {"JiaX", "JiaY"}, {"Shi1X", "Shi1Y"}, {"Shi2X", "Shi2Y"}};
// Read into m_aBars in this order, so bar i pairs with kBarColours[i] and with the hover value
// kHoverHP - i.
constexpr const char* kBarSections[3] = {"HPrect", "MPrect", "EXrect"};
// The wrap width of item tips, also the divisor that estimates how many extra lines a long name or
// description needs.
constexpr int kItemTipColumns = 20;
constexpr int kSkillTipColumns = 22;
// Bounds of [itemButtons] lines; with at least 1 the per-row count kQuickSlots / lines is never 0,
// so the row break's modulus is sound.
constexpr int kMinLines = 1, kMaxLines = 9;
// The panel picture read for the on-panel test is kept to this size; the cursor never leaves
// the 640x480 view, so more of it is never read.
constexpr int kMaxPictureSide = 2048;

const plat::Colour kWhite = plat::rgb(255, 255, 255);
const plat::Colour kCyan = plat::rgb(0, 255, 255);
const plat::Colour kBarColours[3] = {plat::rgb(255, 0, 0), plat::rgb(0, 0, 255), plat::rgb(255, 255, 255)};

// Takes a long long so that sums of int coordinates made in 64 bits can be held to a range before
// narrowing back to int.
int Clamp(long long v, int low, int high) { return static_cast<int>(std::clamp<long long>(v, low, high)); }

// value / limit, held to 0..1; an empty bar for a limit of 0 or less.
double Ratio(int value, int limit) {
    if (limit <= 0) return 0.0;
    // For example 30 of 120 gives 0.25, 150 of 120 gives 1.0 and a negative value gives 0.
    return std::clamp(static_cast<double>(value) / limit, 0.0, 1.0);
}

}  // namespace

// Only stores the borrowed pointers; the remaining members keep their defaults until LoadIni.
CPlayerPanel::CPlayerPanel(TCDataBase<SItemInfo>* itemDB, TCDataBase<SSkillInfo>* skillDB, CRole* player)
    : m_pItemDB(itemDB), m_pSkillDB(skillDB), m_pPlayer(player) {}

CPlayerPanel::~CPlayerPanel() = default;

// --- Loading --------------------------------------------------------------------------------

bool CPlayerPanel::LoadIni(const char* iniName, const char* packageName) {
    ui::PanelDescription ini;
    // When the description cannot be opened nothing of the panel has been changed yet.
    if (!ini.Open(iniName, packageName)) return false;
    m_strBgPic = ini.GetPicture("panel", "bgpic");
    m_nX = ini.GetCoordinate("panel", "x");
    m_nY = ini.GetCoordinate("panel", "y");
    m_nWidth = ini.GetCoordinate("panel", "w");
    m_nHeight = ini.GetCoordinate("panel", "h");
    // Each bar's rectangle is kept relative to the panel; DrawBars and UpdateHover add m_nX and
    // m_nY.
    for (int i = 0; i < 3; ++i) {
        m_aBars[i].m_nX = ini.GetCoordinate(kBarSections[i], "x");
        m_aBars[i].m_nY = ini.GetCoordinate(kBarSections[i], "y");
        m_aBars[i].m_nWidth = ini.GetCoordinate(kBarSections[i], "w");
        m_aBars[i].m_nHeight = ini.GetCoordinate(kBarSections[i], "h");
    }

    // Everything LoadIni builds is cleared first, so a second load replaces the old buttons and
    // labels instead of appending to them.
    m_vecButtons.clear();
    m_vecLabels.clear();
    // The page is marked closed because its icons went with the cleared buttons.
    m_bSkillPage = 0;
    m_nHoverIndex = kHoverNone;
    // Dropping the picture and its read flag makes the next on-panel test read the new bgpic.
    m_pPicture.reset();
    m_bPictureRead = false;

    // The push order gives the indices the header's enum promises: 0 to 5 here, then 6 to 9 for
    // equipment and 10 to 18 for quick slots.
    for (const char* section : kButtonSections) {
        CButton button = ini.MakeButton(section, m_nX, m_nY, false);
        // Cleared so that these buttons stay silent when hovered, whatever MakeButton set.
        button.m_bPlaySound = false;
        m_vecButtons.push_back(std::move(button));
    }
    // Runs after the buttons exist; SetSkillIcon returns early on an empty button vector.
    if (m_pPlayer) {
        SRoleAttr attr;
        m_pPlayer->GetAttributes(attr);
        SetSkillIcon(attr.m_nSkill);
    }

    // Label 0 is money and label 1 is level; Draw fills their text and colour each frame, only
    // when both exist.
    m_vecLabels.push_back(ini.MakeLabel("moneyLbl", m_nX, m_nY, true));
    m_vecLabels.push_back(ini.MakeLabel("levelLbl", m_nX, m_nY, true));

    for (const auto& keys : kEquipmentKeys) {
        // Cells start with the "NULL" picture; RefreshCells gives them their items' pictures
        // during Draw.
        CButton cell("NULL", m_nX + ini.GetCoordinate("weaponButtons", keys[0]),
                     m_nY + ini.GetCoordinate("weaponButtons", keys[1]), 1, false, nullptr);
        // The 32x32 size makes the hit rectangle match the cell.
        cell.SetSize(kCellSize, kCellSize);
        m_vecButtons.push_back(std::move(cell));
    }

    int lines = ini.GetInt("itemButtons", "lines");
    // An out-of-range value is logged and replaced by the nearer bound, for example 0 becomes 1
    // and 12 becomes 9.
    if (lines < kMinLines || lines > kMaxLines) {
        const int taken = lines < kMinLines ? kMinLines : kMaxLines;
        const std::string message =
            "lines " + std::to_string(lines) + " is not 1 to 9, taken as " + std::to_string(taken);
        ini.Report("itemButtons", message.c_str());
        lines = taken;
    }
    const int perRow = kQuickSlots / lines;
    const int firstX = m_nX + ini.GetCoordinate("itemButtons", "firstBtnX");
    const int xDis = ini.GetCoordinate("itemButtons", "xDis");
    const int yDis = ini.GetCoordinate("itemButtons", "yDis");
    int x = firstX, y = m_nY + ini.GetCoordinate("itemButtons", "firstBtnY");
    for (int k = 0; k < kQuickSlots; ++k) {
        CButton cell("NULL", x, y, 1, false, nullptr);
        cell.SetSize(kCellSize, kCellSize);
        m_vecButtons.push_back(std::move(cell));
        // Each cell starts the gap plus one cell width after the one before; after every perRow
        // cells x returns to firstX and y moves down.
        x += xDis + kCellSize;
        if ((k + 1) % perRow == 0) {
            x = firstX;
            y += yDis + kCellSize;
        }
    }

    // Where the skill page lays out its icons; SkillIconPlaces starts the first row at the panel
    // position plus these values.
    m_nSkillX = ini.GetCoordinate("skillImages", "x");
    m_nSkillY = ini.GetCoordinate("skillImages", "y");
    m_nSkillWidth = ini.GetCoordinate("skillImages", "width");
    m_nSkillHeight = ini.GetCoordinate("skillImages", "height");
    return true;
}

// --- Lookups --------------------------------------------------------------------------------

const SItemInfo* CPlayerPanel::Item(int id, SItemInfo& record) const {
    // Only ids 1 to GetMaxID are looked up; the record is copied into the caller's storage, so the
    // returned pointer lives as long as that record.
    if (!m_pItemDB || id <= 0 || id > m_pItemDB->GetMaxID()) return nullptr;
    record = m_pItemDB->Get(id);
    return &record;
}

const SSkillInfo* CPlayerPanel::Skill(int id, SSkillInfo& record) const {
    if (!m_pSkillDB || id <= 0 || id > m_pSkillDB->GetMaxID()) return nullptr;
    record = m_pSkillDB->Get(id);
    return &record;
}

std::string CPlayerPanel::ItemPicture(int id) const {
    SItemInfo record;
    const SItemInfo* item = Item(id, record);
    // "NULL" is the value that CButton treats as no picture.
    return item ? "items\\" + Field(item->m_szPicture, sizeof item->m_szPicture) : "NULL";
}

std::string CPlayerPanel::SkillPicture(int id) const {
    SSkillInfo record;
    const SSkillInfo* skill = Skill(id, record);
    return skill ? "skill\\" + Field(skill->m_szIcon, sizeof skill->m_szIcon) : "NULL";
}

void CPlayerPanel::SetSkillIcon(int id) {
    SSkillInfo record;
    // Without buttons, index kSkillButton would lie past the end of the vector.
    if (m_vecButtons.empty() || !Skill(id, record)) return;
    m_vecButtons[kSkillButton].SetText(SkillPicture(id));
}

// Returns the first hit in index order, so a lower index wins where buttons overlap.
int CPlayerPanel::ButtonAt(const plat::Point& p) const {
    for (std::size_t i = 0; i < m_vecButtons.size(); ++i)
        if (m_vecButtons[i].IsPointIn(p.x, p.y)) return static_cast<int>(i);
    return -1;
}

bool CPlayerPanel::InRect(const plat::Point& p) const {
    // Half-open: a panel at x 10 with width 100 covers x 10 to 109.
    return p.x >= m_nX && p.y >= m_nY && p.x < m_nX + m_nWidth && p.y < m_nY + m_nHeight;
}

// --- The on-panel test ----------------------------------------------------------------------

bool CPlayerPanel::IsTransparentAt(const plat::Point& p) {
    // The flag is set before the read, so a picture that fails is not retried on every test.
    if (!m_bPictureRead) {
        // The picture is drawn once onto a surface of the panel's own, keyed where the picture
        // does not reach, so that no layer of the renderer is borrowed and a frame's drawing
        // cannot change what the test reads.
        m_bPictureRead = true;
        int package = -1, width = 0, height = 0;
        std::string name;
        // The back surface only lends its pixel format; nothing is drawn on it here.
        plat::Surface* back = s_pGraph ? s_pGraph->m_pSurface[SURFACE_BACK] : nullptr;
        if (back && ParsePicRef(m_strBgPic, package, name) && package >= 0 &&
            s_pGraph->GetBitmapSize(package, name.c_str(), width, height) && width > 0 && height > 0) {
            // The surface is held to the smaller of picture, panel and kMaxPictureSide, and to at
            // least 1: a picture 800 wide on a panel 640 wide gives 640.
            width = std::min({width, std::max(m_nWidth, 1), kMaxPictureSide});
            height = std::min({height, std::max(m_nHeight, 1), kMaxPictureSide});
            auto picture = std::make_unique<plat::Surface>(width, height, back->format());
            const std::uint16_t key = back->format().is555() ? 0x7C1F : 0xF81F;
            // The whole surface is filled with the key first, so any pixel the bitmap does not
            // reach reads as transparent.
            picture->fill(nullptr, key);
            // The surface is kept only when the bitmap was drawn onto it.
            if (s_pGraph->DrawBitmap(package, name.c_str(), picture.get(), 0, 0, 0)) m_pPicture = std::move(picture);
        }
        if (!m_pPicture)
            CLog(CLog::kFileName, false)
                .Write("player panel: the picture %s cannot be read; nothing of the panel takes clicks", m_strBgPic.c_str());
    }
    // Without a picture every point counts as transparent, so IsMouseOver is true only on skill
    // icons of an open page.
    if (!m_pPicture) return true;
    const int x = p.x - m_nX, y = p.y - m_nY;
    // Points beyond the clamped surface also count as transparent.
    if (x < 0 || y < 0 || x >= m_pPicture->width() || y >= m_pPicture->height()) return true;
    // The picture's own 16-bit value against the key of its format.
    const std::uint16_t key = m_pPicture->format().is555() ? 0x7C1F : 0xF81F;
    // The row is read as 16-bit pixels, as both keys are 16-bit values.
    return m_pPicture->rowPointer(y)[x] == key;
}

bool CPlayerPanel::IsMouseOver() {
    const plat::Point p = GetCursorInView();
    // Icons are checked before the panel rectangle because SkillIconPlaces can put rows above it,
    // outside the rectangle.
    if (m_bSkillPage)
        for (std::size_t i = kFirstSkillIcon; i < m_vecButtons.size(); ++i)
            if (m_vecButtons[i].IsPointIn(p.x, p.y)) return true;
    return InRect(p) && !IsTransparentAt(p);
}

// --- Hover and drawing ----------------------------------------------------------------------

void CPlayerPanel::UpdateHover() {
    const plat::Point p = GetCursorInView();
    m_nHoverIndex = kHoverNone;
    // At most the first six buttons, fewer when the vector is shorter.
    const std::size_t fixed = std::min<std::size_t>(m_vecButtons.size(), kLastPageButton + 1);
    for (std::size_t i = 0; i < fixed; ++i)
        if (m_vecButtons[i].UpdateHover(p.x, p.y) && m_nHoverIndex == kHoverNone) m_nHoverIndex = static_cast<int>(i);
    if (m_nHoverIndex != kHoverNone) return;
    // Later buttons are only hit-tested, so they never take the hovered look.
    for (std::size_t i = fixed; i < m_vecButtons.size(); ++i)
        if (m_vecButtons[i].IsPointIn(p.x, p.y)) {
            m_nHoverIndex = static_cast<int>(i);
            return;
        }
    for (int i = 0; i < 3; ++i) {
        const SBar& b = m_aBars[i];
        const int left = m_nX + b.m_nX, top = m_nY + b.m_nY;
        if (p.x >= left && p.y >= top && p.x < left + b.m_nWidth && p.y < top + b.m_nHeight) {
            // Bar 0 gives -2 (HP), bar 1 gives -3 (MP) and bar 2 gives -4 (EX).
            m_nHoverIndex = kHoverHP - i;
            return;
        }
    }
}

void CPlayerPanel::Draw() {
    SRoleAttr attr;
    // Without a player the attributes keep their defaults and the labels and bars show those.
    if (m_pPlayer) m_pPlayer->GetAttributes(attr);
    if (m_vecLabels.size() >= 2) {
        // The labels are filled before CPanel::Draw, which draws them.
        m_vecLabels[0].SetLines({std::to_string(attr.m_nMoney)});
        m_vecLabels[0].m_crColor = kCyan;
        m_vecLabels[1].SetLines({std::to_string(attr.m_nLevel)});
        m_vecLabels[1].m_crColor = kWhite;
    }
    CPanel::Draw();
    // What changed in the bag and the equipment shows from the next frame on.
    RefreshCells();

    if (attr.m_pItemPack && s_pGraph) {
        for (int k = 0; k < kQuickSlots; ++k) {
            const std::size_t index = static_cast<std::size_t>(kFirstQuickSlot + k);
            const int count = attr.m_pItemPack->GetCount(k);
            // Counts appear only for stacks above 1, at the cell's top-left corner.
            if (count <= 1 || index >= m_vecButtons.size()) continue;
            const plat::Rect& r = m_vecButtons[index].m_rcButton;
            s_pGraph->DrawText(std::to_string(count).c_str(), r.left, r.top, SURFACE_BACK, plat::TA_LEFT | plat::TA_TOP,
                               kWhite);
        }
    }
    // Bars, tips and then the held item, so each is drawn over the one before.
    DrawBars(attr);
    const plat::Point cursor = GetCursorInView();
    DrawTips(attr, cursor);

    SItemInfo record;
    // A picked id of 0 draws nothing, as Item returns null for it.
    if (const SItemInfo* item = Item(m_nPickedItem, record))
        DrawHeldItemPicture(s_pGraph, Field(item->m_szPicture, sizeof item->m_szPicture).c_str(), cursor);
}

void CPlayerPanel::RefreshCells() {
    if (!m_pPlayer) return;
    const CUserItemPack* bag = m_pPlayer->GetItemPack();
    const CWeaponItemPack* equipment = m_pPlayer->m_pEquipment.get();
    for (int k = 0; k < kQuickSlots; ++k) {
        const std::size_t index = static_cast<std::size_t>(kFirstQuickSlot + k);
        // A missing bag gives id 0 and thus the "NULL" picture.
        if (index < m_vecButtons.size()) m_vecButtons[index].SetText(ItemPicture(bag ? bag->GetItem(k) : 0));
    }
    for (int k = 0; k < kEquipmentSlots; ++k) {
        const std::size_t index = static_cast<std::size_t>(kFirstEquipment + k);
        if (index < m_vecButtons.size()) m_vecButtons[index].SetText(ItemPicture(equipment ? equipment->GetItem(k) : 0));
    }
}

void CPlayerPanel::DrawBars(const SRoleAttr& attr) {
    plat::Surface* back = s_pGraph ? s_pGraph->m_pSurface[SURFACE_BACK] : nullptr;
    plat::DeviceContext* dc = back ? back->getDC() : nullptr;
    if (!dc) return;
    // Each bar's fill width is its full width times its ratio: width 100 at 30 of 120 HP fills 25
    // pixels.
    const double ratios[3] = {Ratio(attr.m_nHP, attr.m_nHPLimit), Ratio(attr.m_nMP, attr.m_nMPLimit),
                              Ratio(attr.m_nExp, attr.m_nNextExp)};
    for (int i = 0; i < 3; ++i) {
        const SBar& b = m_aBars[i];
        const int left = m_nX + b.m_nX, top = m_nY + b.m_nY;
        const plat::Brush brush{kBarColours[i]};
        dc->selectBrush(&brush);
        // The right edge truncates toward zero, so a ratio above 0 can still give an empty bar on
        // a narrow one.
        dc->rectangle(left, top, left + static_cast<int>(b.m_nWidth * ratios[i]), top + b.m_nHeight);
        // The brush is deselected before it goes out of scope at the end of the iteration.
        dc->selectBrush(nullptr);
    }
    back->releaseDC(dc);
}

void CPlayerPanel::DrawTips(const SRoleAttr& attr, const plat::Point& cursor) {
    const int i = m_nHoverIndex;
    // Negative indices stand for bars, the rest for button ranges: 1 to 5 pages, 6 to 9 equipment,
    // 10 to 18 quick slots, 0 the skill button, 19 on skill icons.
    if (i <= kHoverHP && i >= kHoverEX) {
        const int values[3][2] = {{attr.m_nHP, attr.m_nHPLimit}, {attr.m_nMP, attr.m_nMPLimit},
                                  {attr.m_nExp, attr.m_nNextExp}};
        // -2 maps to row 0, -3 to row 1, -4 to row 2.
        const int* v = values[kHoverHP - i];
        DrawShortTip(std::to_string(v[0]) + "/" + std::to_string(v[1]), cursor);
    } else if (i >= kFirstPageButton && i <= kLastPageButton) {
        DrawShortTip(kPageTips[i - kFirstPageButton], cursor);
    } else if (i >= kFirstEquipment && i < kFirstQuickSlot) {
        if (attr.m_pEquipment) DrawItemTip(attr.m_pEquipment->GetItem(i - kFirstEquipment), attr.m_nLevel, cursor);
    } else if (i >= kFirstQuickSlot && i < kFirstSkillIcon) {
        if (attr.m_pItemPack) DrawItemTip(attr.m_pItemPack->GetItem(i - kFirstQuickSlot), attr.m_nLevel, cursor);
    } else if (i == kSkillButton) {
        DrawSkillTip(attr.m_nSkill, attr.m_nSkillLevel, cursor);
    } else if (i >= kFirstSkillIcon) {
        // An icon past the end of the known skills (the list shrank while the page was open)
        // stands for nothing.
        const std::size_t k = static_cast<std::size_t>(i - kFirstSkillIcon);
        if (k < attr.m_vecSkills.size()) DrawSkillTip(attr.m_vecSkills[k].m_nSkill, attr.m_vecSkills[k].m_nLevel, cursor);
    }
}

void CPlayerPanel::DrawShortTip(const std::string& text, const plat::Point& cursor) {
    plat::Surface* back = s_pGraph ? s_pGraph->m_pSurface[SURFACE_BACK] : nullptr;
    plat::DeviceContext* dc = back ? back->getDC() : nullptr;
    if (!dc) return;
    dc->selectFont(m_hFont.get());
    const plat::TextMetrics m = dc->textMetrics();
    // The context is released before BlendRect works on the same back surface and taken again
    // after it.
    back->releaseDC(dc);
    // For "30/120" with an average width of 8 the box is (6 + 4) * 8 = 80 pixels wide.
    const int width = (static_cast<int>(text.size()) + 4) * m.aveCharWidth;
    const int height = m.height + m.externalLeading;
    int left = cursor.x, top = cursor.y;
    // Kept inside the 640x480 view: a cursor at x 600 with width 80 moves the box to 555.
    if (left + width >= 640) left = 635 - width;
    if (top + height > 480) top = 475 - height;
    s_pGraph->BlendRect(SURFACE_BACK, left, top, left + width, top + height, 1);
    dc = back->getDC();
    if (!dc) return;
    dc->setBkMode(plat::TRANSPARENT);
    dc->setTextColour(kWhite);
    dc->selectFont(m_hFont.get());
    dc->drawText(text.data(), static_cast<int>(text.size()), plat::Rect{left, top, left + width, top + height},
                 plat::DT_CENTER | plat::DT_VCENTER | plat::DT_WORDBREAK | plat::DT_NOCLIP);
    back->releaseDC(dc);
}

void CPlayerPanel::DrawItemTip(int id, int level, const plat::Point& cursor) {
    SItemInfo record;
    const SItemInfo* item = Item(id, record);
    if (!item) return;
    const std::string name = Field(item->m_szName, sizeof item->m_szName);
    const std::string description = Field(item->m_szDescription, sizeof item->m_szDescription);
    const std::string extra = Field(item->m_szExtra, sizeof item->m_szExtra);
    std::string need = "need level:" + std::to_string(item->m_nLevel);
    // The markup colour marks the level line when the player is below the item's level.
    if (level < item->m_nLevel) need = "<2" + need + "/>";
    std::string text = "<5" + name + "/>\nprice:" + std::to_string(PriceOf(*item)) + "\n" + need + "\n\n" + description;
    // A rough line count: name 25 and description 70 characters give 1 + 3, plus 5 fixed lines, 9
    // in all; an extra text adds its own lines plus 2.
    int lines = static_cast<int>(name.size()) / kItemTipColumns + static_cast<int>(description.size()) / kItemTipColumns;
    if (extra.empty()) {
        lines += 5;
    } else {
        text += "\n\n<3" + extra + "/>";
        lines += static_cast<int>(extra.size()) / kItemTipColumns + 7;
    }
    DrawTip(cursor.x, cursor.y, text.c_str(), kItemTipColumns, lines);
}

void CPlayerPanel::DrawSkillTip(int id, int level, const plat::Point& cursor) {
    SSkillInfo record;
    if (!Skill(id, record)) return;
    // The skill's own rule gives the power, at the level held to the skill's maximum (a level
    // from a save file may lie beyond it).
    CSkill skill(s_pGraph, m_pSkillDB);
    // A skill the object cannot set shows no tip.
    if (!skill.SetSkill(id, level)) return;
    const SSkillInfo& info = skill.GetInfo();
    const std::string name = Field(info.m_szName, sizeof info.m_szName);
    const std::string description = Field(info.m_szDescription, sizeof info.m_szDescription);
    // A skill without a shortcut key shows '-' (its zero byte would end the text there).
    const char key = info.m_cKey ? info.m_cKey : '-';
    const std::string text = "<3" + name + "\n(shortcut key: " + std::string(1, key) + ")/>\nlevel: " +
                             std::to_string(skill.GetLevel()) + (info.m_nType == 1 ? "\ndamage: " : "\nresume hp: ") +
                             std::to_string(skill.GetPower()) + "\ncost mp: " + std::to_string(info.m_nMP) + "\n\n" +
                             description;
    // The same estimate at 22 columns, with 7 fixed lines.
    const int lines = static_cast<int>(name.size()) / kSkillTipColumns +
                      static_cast<int>(description.size()) / kSkillTipColumns + 7;
    DrawTip(cursor.x, cursor.y, text.c_str(), kSkillTipColumns, lines);
}

// --- The skill page -------------------------------------------------------------------------

std::vector<plat::Point> CPlayerPanel::SkillIconPlaces(std::size_t count) const {
    // Along the row, each icon width + 3 after the one before; an icon that would reach the
    // screen's right edge starts a row at the page's own x, higher by the icon's height less
    // 3. One pass for all icons.
    std::vector<plat::Point> places;
    places.reserve(count);
    // Summed in 64 bits so that adding ini coordinates cannot overflow before the clamp.
    long long x = static_cast<long long>(m_nX) + m_nSkillX, y = static_cast<long long>(m_nY) + m_nSkillY;
    // Held far inside the int range, so that the icon's rectangle is sound whatever the page's
    // numbers are.
    constexpr int kFar = 1 << 24;
    for (std::size_t k = 0; k < count; ++k) {
        if (x + m_nSkillWidth >= 640) {
            x = m_nSkillX;
            y += 3 - m_nSkillHeight;
        }
        // Positions are clamped only when stored; the running x and y stay unclamped.
        places.push_back({Clamp(x, -kFar, kFar), Clamp(y, -kFar, kFar)});
        x += m_nSkillWidth + kSkillGap;
    }
    return places;
}

void CPlayerPanel::AppendSkillIcon(int id, const plat::Point& at) {
    m_vecButtons.emplace_back(SkillPicture(id).c_str(), at.x, at.y, 1, false, nullptr);
}

void CPlayerPanel::RemoveSkillIcons() {
    // Buttons 0 to 18 stay; only the icons from kFirstSkillIcon on go.
    if (m_vecButtons.size() > kFirstSkillIcon) m_vecButtons.erase(m_vecButtons.begin() + kFirstSkillIcon, m_vecButtons.end());
}

bool CPlayerPanel::CloseSkillPage() {
    // Reports the state before closing; the flag is zero afterwards either way.
    const bool open = m_bSkillPage != 0;
    if (open) RemoveSkillIcons();
    m_bSkillPage = 0;
    return open;
}
