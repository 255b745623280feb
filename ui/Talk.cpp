// The talk box: the talk screen in the temp surface, and the Yes and No buttons of a question.
#include "Talk.h"

#include <cstdint>
#include <cstring>

#include "Graph.h"
#include "Markup.h"
#include "Panel.h"

namespace {

constexpr plat::Colour kYellow = 0x00FFFF;
constexpr plat::Colour kBlack = 0x000000;

// Every channel half-way to its maximum, rounded down. The strip is read as 5-6-5, the form of
// every surface the game draws on; a 5-5-5 surface is lightened in its own form, so that the
// strip turns pale there too instead of mixing the channels' bits.
void LightenRow(std::uint16_t* row, int n, bool is555) {
    // (field + maximum) / 2 is half the field, half the maximum and the field's low bit, none of
    // which carries into the next field: the whole pixel at once, and four pixels at a time in a
    // 64-bit word (the mask drops the bit that the shift brings in from the next pixel).
    const unsigned half = is555 ? 0x3DEF : 0x7BEF, low = is555 ? 0x0421 : 0x0821;
    constexpr std::uint64_t kEachPixel = 0x0001000100010001ull;
    const std::uint64_t halves = half * kEachPixel, lowBits = low * kEachPixel;
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        std::uint64_t v;
        std::memcpy(&v, row + i, sizeof v);
        v = ((v >> 1) & halves) + halves + (v & lowBits);
        std::memcpy(row + i, &v, sizeof v);
    }
    for (; i < n; ++i) {
        const unsigned p = row[i];
        row[i] = static_cast<std::uint16_t>(((p >> 1) & half) + half + (p & low));
    }
}

void LightenStrip(plat::Surface& temp) {
    const plat::Rect strip{0, talk::kStripTop, 640, talk::kStripBottom};
    plat::LockedRect locked;
    if (temp.lock(&strip, locked) != plat::kSurfaceOk) return;
    const bool is555 = temp.format().is555();
    for (int y = 0; y < locked.height; ++y) LightenRow(locked.row(y), locked.width, is555);
    temp.unlock();
}

}  // namespace

CTalk::CTalk() : m_hFont(plat::createFont(20, 400, "Segoe UI")) {}

CTalk::~CTalk() = default;

int CTalk::ShowTalk(CGraph* graph, int cx, int cy, const char* name, const char* text, const char* portrait) {
    plat::Surface* temp = graph ? graph->m_pSurface[SURFACE_TEMP] : nullptr;
    if (!temp) return 1;

    // The scene as the three layers hold it at the camera, roles included.
    graph->BltView(*temp, plat::Rect{cx, cy, cx + 640, cy + 480});

    LightenStrip(*temp);

    if (portrait && std::strcmp(portrait, "NULL") != 0)
        graph->BltBitmap(PACKAGE_FACE, portrait, SURFACE_TEMP, talk::kPortraitX, talk::kPortraitY);

    plat::DeviceContext* dc = temp->getDC();
    if (!dc) return 1;
    dc->selectFont(m_hFont.get());
    dc->setBkMode(plat::TRANSPARENT);
    dc->setTextAlign(plat::TA_LEFT | plat::TA_TOP);
    // The name in black over a yellow outline of four copies shifted by one pixel.
    const char* shown = name ? name : "";
    const int length = static_cast<int>(std::strlen(shown));
    const plat::Point outline[] = {{1, 0}, {-1, 0}, {0, -1}, {0, 1}};
    dc->setTextColour(kYellow);
    for (const plat::Point& d : outline) dc->textOut(talk::kNameX + d.x, talk::kNameY + d.y, shown, length);
    dc->setTextColour(kBlack);
    dc->textOut(talk::kNameX, talk::kNameY, shown, length);

    markup::DrawTalkSpeech(*dc, text);
    temp->releaseDC(dc);
    return 1;
}

int CTalk::ShowAsk(CGraph* graph, int cx, int cy, const char* name, const char* text, const char* portrait) {
    ShowTalk(graph, cx, cy, name, text, portrait);
    m_pYesButton = std::make_unique<CButton>("Yes", talk::kYesX, talk::kButtonY, 0, true, nullptr);
    m_pNoButton = std::make_unique<CButton>("No", talk::kNoX, talk::kButtonY, 0, true, nullptr);
    return 1;
}

int CTalk::UpdateHover() {
    if (!m_pYesButton || !m_pNoButton) return 1;
    const plat::Point p = GetCursorInView();
    m_pYesButton->UpdateHover(p.x, p.y);
    m_pNoButton->UpdateHover(p.x, p.y);
    return 1;
}

void CTalk::DrawButtons() {
    if (!m_pYesButton || !m_pNoButton) return;
    m_pYesButton->Draw();
    m_pNoButton->Draw();
}

int CTalk::OnClick() {
    if (!m_pYesButton || !m_pNoButton) return 2;
    const plat::Point p = GetCursorInView();
    int result = 3;
    if (m_pYesButton->IsPointIn(p.x, p.y)) {
        result = 1;
        m_nAnswer = 1;
    }
    if (m_pNoButton->IsPointIn(p.x, p.y)) {
        m_nAnswer = 0;
        return 0;
    }
    return result;
}
