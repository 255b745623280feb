// Arbitrary markup text through the three renderers on the headless backend: the talk box's
// speech, a panel label's stored lines under varied windows and widths, and a panel tip at
// varied places and widths. The first four bytes choose the layout; the rest is the text, whose
// zero bytes separate the label's lines. Nothing may be read or written outside the text, the
// pieces or the surfaces.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzKit.h"
#include "Graph.h"
#include "Markup.h"
#include "Panel.h"
#include "plat/headless.h"
#include "plat/window.h"

namespace {

struct Screen {
    CGraph graph;
    CPanel* panel = nullptr;
    plat::FontHandle talkFont;
};

// The renderer logs its set-up into the current directory: that happens in a folder of its own.
Screen* setUp() {
    auto& host = plat::headless::install();
    host.display.syntheticFont = true;
    static const fuzz::WorkFolder folder("markup");
    const fuzz::InFolder in(folder);
    fuzz::openGameWindow();
    auto* s = new Screen();
    if (!s->graph.InitDDraw(1)) std::abort();
    CPanel::s_pGraph = &s->graph;
    CButton::s_pGraph = &s->graph;
    s->panel = new CPanel();
    s->talkFont = plat::createFont(20, 400, "Segoe UI");
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Screen* s = setUp();
    if (size < 4) return 0;
    const int columns = data[0];          // 0..255: the label's and the tip's widths
    const int firstLine = data[1] % 16;
    const int maxLines = data[2] % 16;
    const int place = data[3];
    const std::string text(reinterpret_cast<const char*>(data) + 4, size - 4);

    // Talk box: the text up to its first zero byte, as the game passes it.
    plat::Surface* temp = s->graph.m_pSurface[SURFACE_TEMP];
    if (plat::DeviceContext* dc = temp->getDC()) {
        dc->selectFont(s->talkFont.get());
        markup::DrawTalkSpeech(*dc, text.c_str());
        temp->releaseDC(dc);
    }

    // Label: the zero bytes split the stored lines.
    SPanelLabel label;
    label.m_hFont = plat::createFont(20, 400, "Segoe UI");
    label.m_nX = place % 640;
    label.m_nY = (place * 7) % 480;
    label.m_nLineChars = columns == 0 ? 1 : (columns > 254 ? 254 : columns);
    label.m_nMaxLines = maxLines;
    label.m_nFirstLine = firstLine;
    label.m_bCentred = place & 1;
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == '\0') {
            lines.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    label.SetLines(lines);
    label.Draw(&s->graph);
    label.Draw(&s->graph);  // again, over the lines the first draw changed

    // Tip: at places that reach past every edge, any width and line count.
    s->panel->DrawTip(place * 3 - 100, (place * 5) % 600 - 60, text.c_str(), columns - 10, maxLines - 4);
    return 0;
}
