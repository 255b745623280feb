// The colour text markup of talk, labels and tips, and its one layout engine. "<" and a palette
// digit draw what is pending and switch colour; "/>" ends the run (in the talk box any "/"
// does, taking the byte after it); a line feed starts a new visual line; a comma is shown and
// hides the byte after it; a byte of 0x80 or more takes the next byte with it as one
// double-byte character of two columns. Lines wrap once the column count reaches the limit.
// The talk box (CTalk), the panel labels (SPanelLabel::Draw) and the panel tips
// (CPanel::DrawTip) differ only in what the Renderer table of Markup.cpp says.
#pragma once

#include <string>
#include <string_view>

#include "plat/base.h"
#include "plat/dc.h"

namespace markup {

// The palette of "<0" .. "<9", as 0x00BBGGRR.
inline constexpr plat::Colour kPalette[10] = {
    0x000000, 0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0x7F7F7F, 0xFFFFFF,
};

enum class Renderer { TalkBox, PanelLabel, PanelTip };

// What sets one renderer apart from the others.
struct Rules {
    bool anySlashEndsRun;   // every "/" ends a run and skips the byte after it (else only "/>")
    bool newlineEscape;     // "\n" becomes a blank and a line feed before the layout
    bool commaEscape;       // "\d" becomes ", " before the layout
    int characterExtra;     // pixels added after every character
};
const Rules& RulesOf(Renderer renderer);

// Replaces the renderer's escapes in the text, in place; the length stays the same.
void ReplaceEscapes(std::string& text, Renderer renderer);

// Where the next piece goes and the colour in force.
struct Pen {
    int x = 0;
    int y = 0;
    plat::Colour colour = 0;
};

// The labels' window of shown visual lines: line counts every visual line laid out (drawn or
// not) across the label's stored lines; pieces are drawn only from firstLine on, and the
// layout stops once maxLines lines from firstLine have been laid out.
struct Window {
    int firstLine = 0;
    int maxLines = 0;
    int line = 0;
    bool Visible() const { return line >= firstLine; }
    bool Full() const { return line - firstLine >= maxLines; }
};

struct Layout {
    Renderer renderer = Renderer::PanelLabel;
    plat::Colour defaultColour = 0;  // the colour a run end returns to
    int columns = 0;                 // wrap limit
    int lineStartX = 0;              // pen x of every new visual line
    int lineHeight = 0;
};

// Lays the text out on the device context (font, alignment, background mode and extra spacing
// already set) from the pen, leaving the pen and its colour where the text ends. Stops at the
// end of the view, at a zero byte, or, with a window, when the window is full. Returns the
// columns used on the last visual line. Text that ends inside markup, a comma's skip or a
// double-byte character, and a "<" without a digit after it, are shown as ordinary text.
int LayOut(plat::DeviceContext& dc, std::string_view text, const Layout& layout, Pen& pen, Window* window = nullptr);

// The talk box's speech on a device context holding the talk font: at most 255 bytes (cut on
// a character boundary), escapes replaced, left/top, one pixel between characters, black,
// from (105, 175), wrapped at 64 columns.
void DrawTalkSpeech(plat::DeviceContext& dc, const char* text);

inline constexpr int kTalkX = 105;
inline constexpr int kTalkY = 175;
inline constexpr int kTalkColumns = 64;
inline constexpr std::size_t kTalkTextBytes = 255;

}  // namespace markup
