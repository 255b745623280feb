// The panel base, buttons, labels, picture references and the reads the panel loaders share.
#include "Panel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "Graph.h"
#include "Ini.h"
#include "Log.h"
#include "Markup.h"
#include "PackageWords.h"
#include "Sound.h"
#include "plat/gbk.h"
#include "plat/system.h"
#include "plat/window.h"

// The statics are null until their owner sets them. Every draw path that reads s_pGraph checks it
// first.
CGraph* CButton::s_pGraph = nullptr;
CSound* CButton::s_pOverSound = nullptr;
CGraph* CPanel::s_pGraph = nullptr;

namespace {

// Picture names are held in 256-byte buffers.
constexpr std::size_t kPictureNameBytes = 255;

constexpr plat::Colour kCaptionColour = 0xFF0000;       // blue
constexpr plat::Colour kCaptionHoverColour = 0x0000FF;  // red

// The separator of a reference: the first slash, else the first backslash.
const char* FindSeparator(const char* reference) {
    // For "pkg\\dir/name" the split is at the slash, so the word is "pkg\\dir".
    const char* sep = std::strchr(reference, '/');
    return sep ? sep : std::strchr(reference, '\\');
}

// Returns the index of the exact match in kPackageWords, or -1 for an unknown word.
int PackageOfWord(std::string_view word) {
    for (int i = 0; i < PACKAGE_COUNT; ++i)
        if (word == kPackageWords[i]) return i;
    return -1;
}

// Returns null without a graph, which makes the text and tip drawers return early.
plat::Surface* BackBuffer(CGraph* graph) { return graph ? graph->m_pSurface[SURFACE_BACK] : nullptr; }

// The picture of a reference: false for "NULL", a reference without separator or with an
// unknown word (package -1 then).
bool SplitPicture(const std::string& reference, int& package, std::string& name) {
    package = -1;
    // Preset to -1 because ParsePicRef leaves package untouched for an unknown word.
    return ParsePicRef(reference, package, name) && package >= 0;
}

}  // namespace

// Returns true whenever there is a separator, even for an unknown word. In that case package keeps
// its incoming value, so callers tell the cases apart by presetting it.
bool ParsePicRef(const char* reference, int& package, char* name, std::size_t nameSize) {
    if (!reference) return false;
    const char* sep = FindSeparator(reference);
    if (!sep) return false;
    const int found = PackageOfWord(std::string_view(reference, static_cast<std::size_t>(sep - reference)));
    if (found >= 0) package = found;
    if (name && nameSize > 0) {
        const std::string_view rest(sep + 1);
        // The copied name is capped at min(nameSize - 1, 255) bytes, with the cut length chosen by
        // plat::gbkCutLength, and is always terminated.
        const std::size_t length = plat::gbkCutLength(rest, std::min(nameSize - 1, kPictureNameBytes));
        std::memcpy(name, rest.data(), length);
        name[length] = '\0';
    }
    return true;
}

bool ParsePicRef(const std::string& reference, int& package, std::string& name) {
    // The buffer's 256 bytes fit the longest name the char version copies plus its terminator.
    char buffer[kPictureNameBytes + 1];
    if (!ParsePicRef(reference.c_str(), package, buffer, sizeof buffer)) return false;
    name = buffer;
    return true;
}

// Cursor position in the client coordinates of the active window, which is the space every hit
// test here uses.
plat::Point GetCursorInView() { return plat::screenToClient(plat::activeWindow(), plat::cursorPos()); }

// --- CButton --------------------------------------------------------------------------------

CButton::CButton(const char* text, int x, int y, int type, bool playSound, const char* hoverPic)
    : m_nX(x), m_nY(y), m_nType(type), m_strText(text ? text : ""), m_bPlaySound(playSound) {
    // A text button is sized by its caption's extent in the graph font. Without a back buffer or
    // DC it keeps an empty rectangle and is never hit.
    if (type == 0) {
        plat::Surface* back = BackBuffer(s_pGraph);
        plat::DeviceContext* dc = back ? back->getDC() : nullptr;
        if (!dc) return;
        dc->selectFont(s_pGraph->m_hFont.get());
        const plat::Point size = dc->textExtent(m_strText.data(), static_cast<int>(m_strText.size()));
        back->releaseDC(dc);
        SetSize(size.x, size.y);
        return;
    }
    if (type != 1 && type != 2) return;  // no rectangle: never hit, drawn as nothing
    if (IsNull()) return;
    if (type == 2) {
        // A hover button without a hover picture returns before sizing, so its rectangle stays
        // empty.
        if (!hoverPic) {
            m_strHoverPic = "NULL";
            return;
        }
        m_strHoverPic = hoverPic;
    }
    int package = -1, width = 0, height = 0;
    std::string name;
    // The rectangle is set only when the package word is known and the bitmap size can be read.
    // Otherwise it stays empty, which the pack panel patches with SetSize.
    if (s_pGraph && SplitPicture(m_strText, package, name) &&
        s_pGraph->GetBitmapSize(package, name.c_str(), width, height))
        SetSize(width, height);
}

CButton::~CButton() = default;

bool CButton::IsPointIn(int x, int y) const { return m_rcButton.contains(plat::Point{x, y}); }

bool CButton::UpdateHover(int x, int y) {
    m_bHover = IsPointIn(x, y);
    return m_bHover;
}

// The rectangle always starts at the current m_nX and m_nY, so SetPos updates the position first.
void CButton::SetSize(int width, int height) { m_rcButton = plat::Rect{m_nX, m_nY, m_nX + width, m_nY + height}; }

void CButton::SetPos(int x, int y, int width, int height) {
    // A coordinate of -1 keeps the current value.
    if (x != -1) m_nX = x;
    if (y != -1) m_nY = y;
    SetSize(width, height);
}

void CButton::SetText(const std::string& text) { m_strText = text; }

void CButton::Draw() {
    CGraph* graph = s_pGraph;
    if (!graph) return;
    int package = -1;
    std::string name;
    if (m_bHover) {
        // The hover sound plays once per entry into the hover state, because m_bSoundPlayed is
        // cleared only on a frame drawn without hover.
        if (!m_bSoundPlayed && m_bPlaySound) {
            if (s_pOverSound) {
                plat::trace("[button]playsound\n");
                s_pOverSound->Play(0);
            }
            m_bSoundPlayed = true;
        }
        if (m_nType == 0) {
            graph->DrawText(m_strText.c_str(), m_nX, m_nY, SURFACE_BACK, plat::TA_LEFT | plat::TA_TOP,
                            kCaptionHoverColour);
        } else if (m_nType == 1 && !IsNull() && SplitPicture(m_strText, package, name)) {
            // The picture is brightened in the middle layer's corner, the scratch space of
            // picture effects, and blitted from there with the key.
            const int w = m_rcButton.width(), h = m_rcButton.height();
            graph->BltBitmap(package, name.c_str(), SURFACE_MIDDLE, 0, 0);
            graph->BrightenRect(SURFACE_MIDDLE, 0, 0, w, h);
            plat::Surface* back = graph->m_pSurface[SURFACE_BACK];
            plat::Surface* middle = graph->m_pSurface[SURFACE_MIDDLE];
            if (back && middle && w > 0 && h > 0)
                back->bltFast(m_nX, m_nY, *middle, plat::Rect{0, 0, w, h}, plat::kBltSrcColourKey);
        } else if (m_nType == 2 && m_strHoverPic != "NULL" && SplitPicture(m_strHoverPic, package, name)) {
            graph->BltBitmap(package, name.c_str(), SURFACE_BACK, m_nX, m_nY);
        }
        return;
    }
    m_bSoundPlayed = false;
    if (m_nType == 0) {
        graph->DrawText(m_strText.c_str(), m_nX, m_nY, SURFACE_BACK, plat::TA_LEFT | plat::TA_TOP, kCaptionColour);
    } else if ((m_nType == 1 || m_nType == 2) && !IsNull() && SplitPicture(m_strText, package, name)) {
        graph->BltBitmap(package, name.c_str(), SURFACE_BACK, m_nX, m_nY);
    }
}

// --- SPanelLabel ----------------------------------------------------------------------------

void SPanelLabel::Draw(CGraph* graph) {
    plat::Surface* back = BackBuffer(graph);
    plat::DeviceContext* dc = back ? back->getDC() : nullptr;
    if (!dc) return;
    dc->selectFont(m_hFont.get());
    // Font metrics are read on the first draw only and then cached. The column width is the
    // average character width plus 1.
    if (m_nCharWidth == 0) {
        const plat::TextMetrics m = dc->textMetrics();
        m_nCharWidth = m.aveCharWidth + 1;
        m_nLineHeight = m.height + m.externalLeading;
    }
    dc->setTextAlign(m_bCentred ? plat::TA_CENTER : plat::TA_LEFT | plat::TA_TOP);
    dc->setBkMode(plat::TRANSPARENT);
    dc->setTextColour(m_crColor);

    markup::Layout layout;
    layout.renderer = markup::Renderer::PanelLabel;
    layout.defaultColour = m_crColor;
    layout.columns = m_nLineChars;
    layout.lineStartX = m_nX;
    layout.lineHeight = m_nLineHeight;
    markup::Pen pen{m_nX, m_nY, m_crColor};
    markup::Window window{m_nFirstLine, m_nMaxLines, 0};
    bool laidOutAll = true;
    for (std::string& line : m_vecLines) {
        // Escapes are replaced inside the stored lines themselves, so later draws see the already
        // rewritten text.
        markup::ReplaceEscapes(line, markup::Renderer::PanelLabel);
        const int columns = markup::LayOut(*dc, line, layout, pen, &window);
        // Layout stops once the window of visible lines is full, and m_bAtEnd is then left as it
        // was.
        if (window.Full()) {
            laidOutAll = false;
            break;
        }
        // A line that ends with text ends its visual line; an empty one takes no room.
        if (columns > 0) {
            pen.x = m_nX;
            if (window.Visible()) pen.y += m_nLineHeight;
            ++window.line;
        }
    }
    // m_bAtEnd is only ever set here, never cleared.
    if (laidOutAll) m_bAtEnd = true;
    back->releaseDC(dc);
}

// --- CPanel ---------------------------------------------------------------------------------

CPanel::CPanel() : m_hFont(plat::createFont(18, 400, "Segoe UI")), m_pSound(std::make_unique<CSound>()) {}

CPanel::~CPanel() = default;

void CPanel::Draw() {
    CGraph* graph = s_pGraph;
    if (!graph) return;
    int package = -1;
    std::string name;
    // Drawing order is background, then buttons, then labels, so labels paint over buttons.
    if (SplitPicture(m_strBgPic, package, name)) graph->BltBitmap(package, name.c_str(), SURFACE_BACK, m_nX, m_nY);
    for (CButton& button : m_vecButtons) button.Draw();
    for (SPanelLabel& label : m_vecLabels) label.Draw(graph);
}

void CPanel::UpdateHover() {
    const plat::Point p = GetCursorInView();
    for (CButton& button : m_vecButtons) button.UpdateHover(p.x, p.y);
}

// Every button is tested, so when rectangles overlap the last one in the list wins. Returns -1 for
// none.
int CPanel::GetButtonAtCursor() {
    const plat::Point p = GetCursorInView();
    int hit = -1;
    for (std::size_t i = 0; i < m_vecButtons.size(); ++i)
        if (m_vecButtons[i].IsPointIn(p.x, p.y)) hit = static_cast<int>(i);
    return hit;
}

int CPanel::PlaySound(const char* name) {
    // Returns 0 only for a null or empty name. Every other case returns 1, even when the sound is
    // not loaded or not played.
    if (!name || !*name) return 0;
    // The path buffer holds "sound\" and a name of kMaxMediaName bytes; a longer one is not played.
    if (std::strlen(name) > kMaxMediaName) {
        CLog(CLog::kFileName, false).Write("sound name too long: %.*s...", static_cast<int>(kMaxMediaName), name);
        return 1;
    }
    // The path is "sound\\" plus the name, which the length check above bounds.
    char path[52];
    std::snprintf(path, sizeof path, "sound\\%s", name);
    if (m_pSound && m_pSound->Load(path)) m_pSound->Play(0);
    return 1;
}

void CPanel::DrawTip(int x, int y, const char* text, int columns, int lineCount) {
    plat::Surface* back = BackBuffer(s_pGraph);
    if (!back || !text) return;
    int w = 0, h1 = 0;
    if (plat::DeviceContext* dc = back->getDC()) {
        dc->selectFont(m_hFont.get());
        // The box width is the extent of 23 'a' characters in the panel font, whatever the column
        // count passed in.
        w = dc->textExtent("aaaaaaaaaaaaaaaaaaaaaaa", 23).x;
        const plat::TextMetrics m = dc->textMetrics();
        h1 = m.height + m.externalLeading;
        back->releaseDC(dc);
    }
    // The box is kept inside a 640x480 view. With w = 200 and x = 500, 703 >= 640 gives x = 435,
    // so the right edge lands at 638.
    if (x < 4)
        x = 4;
    else if (x + w + 3 >= 640)
        x = 635 - w;
    const int h = h1 * lineCount;
    // With h1 = 20 and 10 lines, h = 200; for y = 350, 554 > 480 moves y to 273, so the bottom
    // lands at 477.
    if (y + h + 4 > 480) y = 473 - h;
    s_pGraph->BlendRect(SURFACE_BACK, x - 3, y, x + w + 3, y + h + 4, 1);

    plat::DeviceContext* dc = back->getDC();
    if (!dc) return;
    dc->setBkMode(plat::TRANSPARENT);
    dc->setTextColour(0xFFFFFF);
    dc->selectFont(m_hFont.get());
    dc->setTextAlign(plat::TA_CENTER);
    markup::Layout layout;
    layout.renderer = markup::Renderer::PanelTip;
    layout.defaultColour = 0xFFFFFF;
    layout.columns = columns;
    // Text is centred, so each line starts from the box's middle, 2 pixels right of x + w / 2.
    layout.lineStartX = x + w / 2 + 2;
    layout.lineHeight = h1;
    markup::Pen pen{layout.lineStartX, y + 2, 0xFFFFFF};
    markup::LayOut(*dc, text, layout, pen);
    back->releaseDC(dc);
}

// --- The loaders' shared reads --------------------------------------------------------------

namespace ui {

PanelDescription::PanelDescription() : m_pIni(std::make_unique<CIni>()) {}

PanelDescription::~PanelDescription() = default;

bool PanelDescription::Open(const char* iniName, const char* packageName) {
    m_strName = iniName ? iniName : "";
    // An empty entry opens as an INI file, but describes no panel: the loader fails as for a
    // missing one and leaves its panel as it was.
    return m_pIni->Open(iniName, packageName) && m_pIni->GetLength() > 0;
}

std::string PanelDescription::GetString(const char* section, const char* key) {
    // The string returned by the INI reader is taken over and freed here. A null result becomes an
    // empty string.
    std::unique_ptr<char[]> value(m_pIni->GetString(section, key));
    return value ? std::string(value.get()) : std::string();
}

int PanelDescription::GetInt(const char* section, const char* key) { return m_pIni->GetInt(section, key); }

int PanelDescription::GetCoordinate(const char* section, const char* key) {
    const int value = GetInt(section, key);
    // A value outside plus or minus kMaxCoordinate is reported and replaced by the nearer bound.
    if (value >= -kMaxCoordinate && value <= kMaxCoordinate) return value;
    const int taken = value < 0 ? -kMaxCoordinate : kMaxCoordinate;
    const std::string message = std::string(key) + " " + std::to_string(value) + " taken as " + std::to_string(taken);
    Report(section, message.c_str());
    return taken;
}

std::string PanelDescription::GetPicture(const char* section, const char* key) {
    std::string reference = GetString(section, key);
    int package = -1;
    std::string name;
    // Only a reference with a separator and an unknown word is reported. "NULL" and references
    // without a separator pass silently, and the reference is returned unchanged in every case.
    if (ParsePicRef(reference, package, name) && package < 0) {
        const std::string message = std::string(key) + " names no graphics package: " + reference;
        Report(section, message.c_str());
    }
    return reference;
}

CButton PanelDescription::MakeButton(const char* section, int dx, int dy, bool withHover) {
    const int type = GetInt(section, "type");
    // An out-of-range type is reported but still passed on. Such a button gets no rectangle and
    // draws nothing.
    if (type < 0 || type > 2) {
        const std::string message = "button type " + std::to_string(type) + " is not 0, 1 or 2";
        Report(section, message.c_str());
    }
    // A caption of a text button is no picture reference.
    const std::string text = type == 0 ? GetString(section, "text") : GetPicture(section, "text");
    // Coordinates are relative to the panel origin given as dx and dy.
    const int x = GetCoordinate(section, "x"), y = GetCoordinate(section, "y");
    // A hover picture is read only for type 2 and only when the caller asks for it; otherwise a
    // type 2 button gets none.
    if (withHover && type == 2) {
        const std::string hover = GetPicture(section, "text1");
        return CButton(text.c_str(), dx + x, dy + y, type, true, hover.c_str());
    }
    return CButton(text.c_str(), dx + x, dy + y, type, true, nullptr);
}

SPanelLabel PanelDescription::MakeLabel(const char* section, int dx, int dy, bool centred) {
    SPanelLabel label;
    label.m_crColor = 0x000000;
    label.m_hFont = plat::createFont(20, 400, "Segoe UI");
    label.m_nMaxLines = GetInt(section, "lines");
    label.m_nX = dx + GetCoordinate(section, "x");
    label.m_nY = dy + GetCoordinate(section, "y");
    int lineChars = GetInt(section, "lineChars");
    // lineChars is clamped into kMinLineChars..kMaxLineChars and reported.
    if (lineChars < kMinLineChars || lineChars > kMaxLineChars) {
        const int taken = lineChars < kMinLineChars ? kMinLineChars : kMaxLineChars;
        const std::string message =
            "lineChars " + std::to_string(lineChars) + " out of range, taken as " + std::to_string(taken);
        Report(section, message.c_str());
        lineChars = taken;
    }
    label.m_nLineChars = lineChars;
    label.m_bCentred = centred;
    return label;
}

void PanelDescription::Report(const char* section, const char* message) {
    // Messages read "name [section]: message", naming the description passed to Open.
    CLog(CLog::kFileName, false).Write("%s [%s]: %s", m_strName.c_str(), section, message);
}

}  // namespace ui
