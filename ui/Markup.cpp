// The colour markup's layout engine and the differences of its three renderers.
#include "Markup.h"

#include <cstring>

#include "plat/gbk.h"

namespace markup {

namespace {

// The renderers, side by side. Besides these, each renderer sets its own default colour
// (talk black, tip white, label its own), alignment (talk left, tip centred, label left or
// centred), font, column limit and first pen position, which its caller passes in.
constexpr Rules kRules[] = {
    /* TalkBox    */ {true, true, true, 1},
    /* PanelLabel */ {false, false, true, 0},
    /* PanelTip   */ {false, false, false, 0},
};

void ReplacePair(std::string& text, char second, const char replacement[2]) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '\\' && text[i + 1] == second) {
            text[i] = replacement[0];
            text[i + 1] = replacement[1];
            ++i;
        }
    }
}

}  // namespace

const Rules& RulesOf(Renderer renderer) { return kRules[static_cast<int>(renderer)]; }

void ReplaceEscapes(std::string& text, Renderer renderer) {
    const Rules& rules = RulesOf(renderer);
    if (rules.newlineEscape) ReplacePair(text, 'n', " \n");
    if (rules.commaEscape) ReplacePair(text, 'd', ", ");
}

int LayOut(plat::DeviceContext& dc, std::string_view text, const Layout& layout, Pen& pen, Window* window) {
    const Rules& rules = RulesOf(layout.renderer);
    std::string piece;
    int columns = 0;
    const auto visible = [&] { return !window || window->Visible(); };

    // Draws the pending piece; a colour change moves the pen past it.
    const auto drawPiece = [&](bool advance) {
        if (piece.empty()) return;
        const int length = static_cast<int>(piece.size());
        if (visible()) dc.textOut(pen.x, pen.y, piece.data(), length);
        if (advance) pen.x += dc.textExtent(piece.data(), length).x;
        piece.clear();
    };
    const auto setColour = [&](plat::Colour colour) {
        pen.colour = colour;
        dc.setTextColour(colour);
    };
    // A line feed or a wrap: lines above the window take no room.
    const auto newLine = [&] {
        drawPiece(false);
        pen.x = layout.lineStartX;
        if (visible()) pen.y += layout.lineHeight;
        if (window) ++window->line;
        columns = 0;
    };

    const std::size_t n = text.size();
    // The byte after i, or 0 at the end of the text.
    const auto next = [&](std::size_t i) { return i + 1 < n ? static_cast<unsigned char>(text[i + 1]) : 0; };
    std::size_t i = 0;
    while (i < n) {
        if (window && window->Full()) break;
        const unsigned char b = static_cast<unsigned char>(text[i]);
        if (b == 0) break;
        if (b >= 0x80) {
            if (next(i) != 0) {
                piece.append(text.data() + i, 2);
                columns += 2;
                i += 2;
            } else {  // a lead byte ending the text stands alone
                piece += static_cast<char>(b);
                columns += 1;
                i += 1;
            }
        } else if (b == '<' && next(i) >= '0' && next(i) <= '9') {
            drawPiece(true);
            setColour(kPalette[next(i) - '0']);
            i += 2;
        } else if (b == '/' && (rules.anySlashEndsRun || next(i) == '>')) {
            drawPiece(true);
            setColour(layout.defaultColour);
            i += next(i) != 0 ? 2 : 1;
        } else if (b == '\n') {
            newLine();
            i += 1;
            continue;
        } else if (b == ',') {
            piece += ',';
            columns += 1;
            i += next(i) != 0 ? 2 : 1;
        } else {
            piece += static_cast<char>(b);
            columns += 1;
            i += 1;
        }
        if (columns >= layout.columns) newLine();
    }
    drawPiece(false);
    return columns;
}

void DrawTalkSpeech(plat::DeviceContext& dc, const char* text) {
    if (!text) return;
    // The speech buffer holds 255 bytes and a terminator.
    const std::string_view whole(text, strnlen(text, kTalkTextBytes + 1));
    std::string speech(whole.substr(0, plat::gbkCutLength(whole, kTalkTextBytes)));
    ReplaceEscapes(speech, Renderer::TalkBox);

    dc.setTextAlign(plat::TA_LEFT | plat::TA_TOP);
    dc.setTextCharacterExtra(RulesOf(Renderer::TalkBox).characterExtra);
    dc.setBkMode(plat::TRANSPARENT);
    dc.setTextColour(0x000000);
    const plat::TextMetrics metrics = dc.textMetrics();
    Layout layout;
    layout.renderer = Renderer::TalkBox;
    layout.defaultColour = 0x000000;
    layout.columns = kTalkColumns;
    layout.lineStartX = kTalkX;
    layout.lineHeight = metrics.height + metrics.externalLeading;
    Pen pen{kTalkX, kTalkY, 0x000000};
    LayOut(dc, speech, layout, pen);
}

}  // namespace markup
