// What every panel of the game shares: the picture reference that names a bitmap of one of the
// six graphics packages, the button (text, picture, picture with a hover picture), the text
// label drawn with the colour markup, and the panel base with its background, hover update,
// hit test, click sound and tip box. The game object draws panels and asks them about the
// mouse; the talk box uses the button too.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "plat/base.h"
#include "plat/dc.h"

class CGraph;
class CIni;
class CSound;

// Splits a picture reference "ui/name.bmp" (or "ui\name.bmp" when it holds no slash) into the
// package index of its word (role 0, ui 1, face 2, items 3, skill 4, tiles 5) and the name
// after the separator. False, outputs untouched, when there is no separator ("NULL"); an
// unknown word returns true and leaves the package index as the caller had it. The name is cut
// at the buffer (on a character boundary).
bool ParsePicRef(const char* reference, int& package, char* name, std::size_t nameSize);
template <std::size_t N>
bool ParsePicRef(const char* reference, int& package, char (&name)[N]) {
    return ParsePicRef(reference, package, name, N);
}
bool ParsePicRef(const std::string& reference, int& package, std::string& name);

// The cursor in the coordinates of the 640x480 view: the screen position converted to the
// client coordinates of the active window.
plat::Point GetCursorInView();

class CButton {
public:
    // Types: 0 text (caption measured in the renderer's font), 1 picture, 2 picture with a
    // hover picture (a type-2 button without one is never hovered). "NULL" means no picture.
    CButton(const char* text, int x, int y, int type, bool playSound, const char* hoverPic = nullptr);
    virtual ~CButton();
    CButton(const CButton&) = default;
    CButton& operator=(const CButton&) = default;
    CButton(CButton&&) = default;
    CButton& operator=(CButton&&) = default;

    bool IsPointIn(int x, int y) const;
    bool UpdateHover(int x, int y);
    void SetSize(int width, int height);
    // x or y of -1 keeps that coordinate.
    void SetPos(int x, int y, int width, int height);
    // The rectangle is left as it is.
    void SetText(const std::string& text);
    std::string GetText() const { return m_strText; }
    bool IsNull() const { return m_strText == "NULL"; }
    // Normal or hovered look on the back buffer; the hover sound on the first hovered draw.
    void Draw();

    int m_nX = 0;
    int m_nY = 0;
    int m_nType = 0;
    std::string m_strText;      // caption (type 0) or picture reference of the normal look
    std::string m_strHoverPic;  // type 2: the hover picture, "NULL" when none was given
    plat::Rect m_rcButton;      // screen rectangle of the hit tests
    bool m_bHover = false;
    bool m_bSoundPlayed = false;
    bool m_bPlaySound = false;

    static CGraph* s_pGraph;
    static CSound* s_pOverSound;  // the shared hover sound, null when it could not be loaded
};

// A block of text lines in the colour markup, drawn with its own font from (m_nX, m_nY) (the
// centre for a centred label), wrapped at m_nLineChars columns, showing m_nMaxLines visual
// lines from m_nFirstLine.
struct SPanelLabel {
    int m_nCharWidth = 0;   // average character width + 1, measured at the first draw
    int m_nLineHeight = 0;  // font height + external leading, measured with it
    plat::Colour m_crColor = 0;
    plat::FontHandle m_hFont;
    std::vector<std::string> m_vecLines;
    int m_nX = 0;
    int m_nY = 0;
    int m_nMaxLines = 0;
    int m_nLineChars = 0;
    int m_nFirstLine = 0;
    bool m_bCentred = false;
    bool m_bAtEnd = false;  // the last draw showed every line

    // Scroll position and end flag stay as they are.
    void SetLines(std::vector<std::string> lines) { m_vecLines = std::move(lines); }
    // Draws on the renderer's back buffer; "\d" in the stored lines becomes ", " for good.
    void Draw(CGraph* graph);
};

class CPanel {
public:
    CPanel();
    virtual ~CPanel();
    CPanel(const CPanel&) = delete;
    CPanel& operator=(const CPanel&) = delete;

    // Background, then the buttons, then the labels, in vector order.
    void Draw();
    void UpdateHover();
    // The last button in vector order under the cursor, -1 for none.
    int GetButtonAtCursor();
    // Plays "sound\<name>" once through the panel's sound object: 0 for an empty name, else 1
    // whether or not it could be loaded.
    int PlaySound(const char* name);
    // A darkened box near (x, y) holding the markup text, wrapped at columns; lineCount sets
    // the box height.
    void DrawTip(int x, int y, const char* text, int columns, int lineCount);

    plat::FontHandle m_hFont;  // 18-pixel "Segoe UI": tips
    int m_nX = 0;
    int m_nY = 0;
    std::vector<CButton> m_vecButtons;
    std::vector<SPanelLabel> m_vecLabels;
    std::string m_strBgPic;
    std::unique_ptr<CSound> m_pSound;  // click sounds

    static CGraph* s_pGraph;
};

namespace ui {

// A panel description being loaded: CIni on an entry of a package, with the reads that the
// panel loaders share. Values the loaders cannot use are logged to GameEngine.log with the
// file and section, and taken in a safe form.
class PanelDescription {
public:
    PanelDescription();
    ~PanelDescription();
    PanelDescription(const PanelDescription&) = delete;
    PanelDescription& operator=(const PanelDescription&) = delete;

    // False when the entry is missing or empty.
    bool Open(const char* iniName, const char* packageName);
    std::string GetString(const char* section, const char* key);
    int GetInt(const char* section, const char* key);
    // GetInt of a position or size, kept within -kMaxCoordinate..kMaxCoordinate so that
    // rectangles built from it cannot overflow.
    int GetCoordinate(const char* section, const char* key);
    // GetString of a picture reference, with a log line for a word that names no package.
    std::string GetPicture(const char* section, const char* key);
    // A button from [section] text, type, x, y (and text1 as the hover picture when withHover
    // and the type is 2), placed at (dx + x, dy + y), with the hover sound.
    CButton MakeButton(const char* section, int dx, int dy, bool withHover);
    // A label from [section] lines, x, y, lineChars, placed at (dx + x, dy + y): black, its
    // own 20-pixel "Segoe UI". lineChars is kept within 1..254 (one line's piece of text then
    // stays within the 255 bytes of a piece).
    SPanelLabel MakeLabel(const char* section, int dx, int dy, bool centred);
    // Writes one line "<file> [section]: message" to GameEngine.log.
    void Report(const char* section, const char* message);

private:
    std::unique_ptr<CIni> m_pIni;
    std::string m_strName;
};

inline constexpr int kMaxCoordinate = 10000;
inline constexpr int kMinLineChars = 1;
inline constexpr int kMaxLineChars = 254;

}  // namespace ui
