// The loaders and operations of the main menu, in-game menu, dialog, save and tutorial panels.
#include "MenuPanels.h"

#include <cstring>
#include <string_view>

#include "Graph.h"
#include "plat/gbk.h"

namespace {

// "无进度" and "(快捷)", the captions of empty slots before the panel is first opened.
constexpr const char* kNoSave = "\xCE\xDE\xBD\xF8\xB6\xC8";
constexpr const char* kQuickSlot = "(\xBF\xEC\xBD\xDD)";
// Six caption fields lie back to back in the block SetSlotTexts reads, so field k-1 starts at
// 50*(k-1); slot 3's caption starts at byte 100.
constexpr std::size_t kCaptionBytes = 50;

// Appends one button per section in the order given, so a section's place in the list is its
// button index. dx and dy are the panel origin the callers pass; only the main menu passes true
// for withHover.
void AddButtons(CPanel& panel, ui::PanelDescription& ini, std::initializer_list<const char*> sections, int dx, int dy,
                bool withHover) {
    for (const char* section : sections) panel.m_vecButtons.push_back(ini.MakeButton(section, dx, dy, withHover));
}

// The rectangle is built from origin and size, so its right and bottom edges are x + w and y + h.
bool InRect(const plat::Point& p, int x, int y, int w, int h) { return plat::Rect{x, y, x + w, y + h}.contains(p); }

}  // namespace

CMainMenuPanel::~CMainMenuPanel() = default;

// The main menu sits at the screen origin, so its buttons keep the description's coordinates.
// Loading again replaces all buttons and labels rather than adding to them.
bool CMainMenuPanel::LoadIni(const char* iniName, const char* packageName) {
    ui::PanelDescription ini;
    if (!ini.Open(iniName, packageName)) return false;
    m_strBgPic = ini.GetPicture("panel", "bgpic");
    m_nX = 0;
    m_nY = 0;
    m_vecButtons.clear();
    m_vecLabels.clear();
    AddButtons(*this, ini, {"startButton", "loadButton", "aboutButton", "exitButton"}, 0, 0, true);
    return true;
}

CMenuPanel::~CMenuPanel() = default;

bool CMenuPanel::LoadIni(const char* iniName, const char* packageName) {
    ui::PanelDescription ini;
    if (!ini.Open(iniName, packageName)) return false;
    m_strBgPic = ini.GetPicture("panel", "bgpic");
    m_nX = ini.GetCoordinate("panel", "x");
    m_nY = ini.GetCoordinate("panel", "y");
    m_vecButtons.clear();
    m_vecLabels.clear();
    AddButtons(*this, ini, {"backButton", "saveButton", "loadButton", "helpButton", "exitButton"}, m_nX, m_nY, false);
    return true;
}

CDlgPanel::~CDlgPanel() = default;

// The button order fixes indices 1 and 2 for scrolling. The title is pushed first, so it is label
// 0 and the text is label 1, which OnClick and SetText rely on.
bool CDlgPanel::LoadIni(const char* iniName, const char* packageName) {
    ui::PanelDescription ini;
    if (!ini.Open(iniName, packageName)) return false;
    m_strBgPic = ini.GetPicture("panel", "bgpic");
    m_nX = ini.GetCoordinate("panel", "x");
    m_nY = ini.GetCoordinate("panel", "y");
    m_vecButtons.clear();
    m_vecLabels.clear();
    AddButtons(*this, ini, {"exitButton", "upButton", "downButton"}, m_nX, m_nY, false);
    m_vecLabels.push_back(ini.MakeLabel("titleLabel", m_nX, m_nY, true));
    m_vecLabels.push_back(ini.MakeLabel("textLabel", m_nX, m_nY, false));
    return true;
}

int CDlgPanel::OnClick() {
    const int b = GetButtonAtCursor();
    // Without both labels the click is only reported.
    if (m_vecLabels.size() < 2) return b;
    SPanelLabel& text = m_vecLabels[1];
    // Up stops at the text's first line, and down is refused while the end flag is set.
    if (b == 1 && text.m_nFirstLine > 0) {
        // Going back up leaves lines below the window again, so the end flag is cleared.
        text.m_bAtEnd = false;
        --text.m_nFirstLine;
    } else if (b == 2 && !text.m_bAtEnd) {
        ++text.m_nFirstLine;
    }
    return b;
}

void CDlgPanel::SetText(std::string title, std::vector<std::string> lines) {
    if (m_vecLabels.size() < 2) return;
    m_vecLabels[0].SetLines({std::move(title)});
    m_vecLabels[1].SetLines(std::move(lines));
    // A new page starts at its top with the end flag cleared, so down is allowed again.
    m_vecLabels[1].m_nFirstLine = 0;
    m_vecLabels[1].m_bAtEnd = false;
}

CSavePanel::~CSavePanel() = default;

bool CSavePanel::LoadIni(const char* iniName, const char* packageName) {
    ui::PanelDescription ini;
    if (!ini.Open(iniName, packageName)) return false;
    m_strBgPic = ini.GetPicture("panel", "bgpic");
    m_nX = ini.GetCoordinate("panel", "x");
    m_nY = ini.GetCoordinate("panel", "y");
    m_nWidth = ini.GetCoordinate("panel", "w");
    m_nHeight = ini.GetCoordinate("panel", "h");
    m_vecButtons.clear();
    m_vecLabels.clear();
    AddButtons(*this, ini, {"exitButton"}, m_nX, m_nY, false);
    const char* slots[6] = {"Button0", "Button1", "Button2", "Button3", "Button4", "Button5"};
    for (int k = 0; k < 6; ++k) {
        // Button 0 is exit, so slot 0 is button 1 and shows the empty caption with the quick-slot
        // marker. These captions stay until SetSlotTexts replaces them.
        const std::string caption = k == 0 ? std::string(kNoSave) + kQuickSlot : std::string(kNoSave);
        // Only each slot section's y is read; every slot starts at the panel's left edge.
        m_vecButtons.emplace_back(caption.c_str(), m_nX, m_nY + ini.GetCoordinate(slots[k], "y"), 0, true);
    }
    m_vecLabels.push_back(ini.MakeLabel("titleLabel", m_nX, m_nY, true));
    return true;
}

void CSavePanel::SetSlotTexts(const char* captions, const char* title) {
    // Needs the seven buttons and the title label that LoadIni builds; otherwise nothing changes.
    if (!captions || m_vecButtons.size() < 7 || m_vecLabels.empty()) return;
    // The back surface's device context, holding the renderer's font, is used only to measure each
    // caption.
    plat::Surface* back = s_pGraph ? s_pGraph->m_pSurface[SURFACE_BACK] : nullptr;
    for (int k = 1; k <= 6; ++k) {
        // Each caption is its 50-byte field, terminated or not.
        const char* field = captions + kCaptionBytes * static_cast<std::size_t>(k - 1);
        const std::string_view text(field, strnlen(field, kCaptionBytes));
        // Trims the field so it ends on a character boundary, the same cut the talk box uses.
        const std::string caption(text.substr(0, plat::gbkCutLength(text, kCaptionBytes)));
        plat::Point size;
        if (plat::DeviceContext* dc = back ? back->getDC() : nullptr) {
            dc->selectFont(s_pGraph->m_hFont.get());
            size = dc->textExtent(caption.data(), static_cast<int>(caption.size()));
            back->releaseDC(dc);
        }
        CButton& button = m_vecButtons[static_cast<std::size_t>(k)];
        button.SetText(caption);
        // Centred by extent: a 200-wide panel at x 100 with a 60-pixel caption puts the button at
        // 100 + (200 - 60) / 2 = 170.
        button.SetPos(m_nX + (m_nWidth - size.x) / 2, -1, size.x, size.y);
    }
    m_vecLabels[0].SetLines({title ? std::string(title) : std::string()});
}

CTutorialPanel::~CTutorialPanel() = default;

bool CTutorialPanel::LoadIni(const char* iniName, const char* packageName) {
    ui::PanelDescription ini;
    if (!ini.Open(iniName, packageName)) return false;
    int count = ini.GetInt("panel", "count");
    // A count below 1 is reported and gives no pages. A count above kMaxPages is reported and
    // capped, so 150 becomes 100.
    if (count < 1) {
        const std::string message = "page count " + std::to_string(count) + ": the tutorial has no pages";
        ini.Report("panel", message.c_str());
        count = 0;
    } else if (count > kMaxPages) {
        const std::string message = "page count " + std::to_string(count) + " taken as " + std::to_string(kMaxPages);
        ini.Report("panel", message.c_str());
        count = kMaxPages;
    }
    m_vecPages.clear();
    // The keys number pages from 1 (bgpic1, bgpic2, ...), but the pages are stored from index 0.
    for (int i = 1; i <= count; ++i) {
        const std::string key = "bgpic" + std::to_string(i);
        m_vecPages.push_back(ini.GetPicture("panel", key.c_str()));
    }
    m_nPage = 0;
    // The panel opens on page 0, or shows no picture when there are no pages.
    m_strBgPic = m_vecPages.empty() ? std::string() : m_vecPages[0];
    m_nX = ini.GetCoordinate("panel", "x");
    m_nY = ini.GetCoordinate("panel", "y");
    m_nWidth = ini.GetCoordinate("panel", "width");
    m_nHeight = ini.GetCoordinate("panel", "height");
    m_vecButtons.clear();
    m_vecLabels.clear();
    AddButtons(*this, ini, {"PreButton", "NextButton", "ExitButton"}, m_nX, m_nY, false);
    return true;
}

// The hit test uses the panel's own width and height from the description.
bool CTutorialPanel::IsMouseOver() { return InRect(GetCursorInView(), m_nX, m_nY, m_nWidth, m_nHeight); }

bool CTutorialPanel::UpdateHover() {
    const plat::Point p = GetCursorInView();
    if (!InRect(p, m_nX, m_nY, m_nWidth, m_nHeight)) return false;
    for (CButton& button : m_vecButtons) button.UpdateHover(p.x, p.y);
    return true;
}

int CTutorialPanel::OnClick() {
    const plat::Point p = GetCursorInView();
    // Returning -2 lets the caller tell a click outside the panel from a click inside that hit no
    // button (-1).
    if (!InRect(p, m_nX, m_nY, m_nWidth, m_nHeight)) return -2;
    const int last = static_cast<int>(m_vecPages.size()) - 1;
    int hit = -1;
    // Every button under the cursor is handled, so with overlapping buttons the highest index is
    // returned and each one plays the click.
    for (std::size_t i = 0; i < m_vecButtons.size(); ++i) {
        if (!m_vecButtons[i].IsPointIn(p.x, p.y)) continue;
        hit = static_cast<int>(i);
        // Previous stops at page 0; next stops at the last page.
        if (i == 0 && m_nPage > 0) --m_nPage;
        // Without pages there is nothing to page to.
        if (i == 1 && last >= 0 && m_nPage != last) ++m_nPage;
        // The background follows the page. The range check keeps an empty page list, where last is
        // -1, from being indexed.
        if (m_nPage >= 0 && m_nPage <= last) m_strBgPic = m_vecPages[static_cast<std::size_t>(m_nPage)];
        // The click sounds for any button hit, including close and a page button that cannot move
        // further.
        PlaySound("button_click.wav");
    }
    return hit;
}
