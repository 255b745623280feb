// The tip box: joining notices and drawing the box.
#include "Tip.h"

#include <cstring>
#include <string_view>

#include "Graph.h"
#include "plat/gbk.h"

void STip::AddText(const char* text) {
    if (!text) return;
    // The record holds 255 bytes: a longer text is cut, on a character boundary.
    char copy[256] = {};
    std::size_t length = plat::gbkCutLength(std::string_view(text, strnlen(text, 4096)), 255);
    std::memcpy(copy, text, length);
    for (std::size_t i = 0; i + 1 < length; ++i) {
        if (copy[i] == '\\' && copy[i + 1] == 'd') {
            copy[i] = ',';
            copy[i + 1] = ' ';
        }
    }
    const std::size_t current = std::strlen(m_szText);
    if (m_nTimer <= 0 || std::strstr(m_szText, copy) != nullptr || current + length >= 78) {
        std::memcpy(m_szText, copy, length + 1);
    } else {
        std::memcpy(m_szText + current, "  ", 2);
        std::memcpy(m_szText + current + 2, copy, length + 1);
    }
    m_nTimer = 70;
}

void STip::Draw(CGraph* graph) {
    if (!graph) return;
    plat::Surface* back = graph->m_pSurface[SURFACE_BACK];
    if (!back) return;
    // Measured in the device context's default font (no font is selected), drawn in the
    // renderer's.
    int w = 0, h = 0;
    if (plat::DeviceContext* dc = back->getDC()) {
        h = dc->textMetrics().height;
        w = dc->textExtent(m_szText, static_cast<int>(std::strlen(m_szText))).x;
        back->releaseDC(dc);
    }
    const int left = (630 - w) / 2;
    const int top = (365 - h) / 2;
    graph->BlendRect(SURFACE_BACK, left, top, left + w + 10, top + h + 5, 1);
    graph->DrawText(m_szText, 320, top + 2, SURFACE_BACK, plat::TA_CENTER, plat::rgb(255, 255, 255));
    if (m_nTimer > 0) --m_nTimer;
}
