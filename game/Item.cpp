/*
 * Ground items each carry an id, a copy of their item record and a map position, and draw through
 * one renderer shared by all items. Draw puts the picture on the middle surface, brightened while
 * highlighted; DrawName puts the name on the back buffer near the item's screen position.
 */
#include "Item.h"

#include <cstring>

#include "Graph.h"
#include "plat/dc.h"

// Until this is set, Draw and DrawName return without drawing anything.
CGraph* CItem::s_pGraph = nullptr;

CItem::CItem(int id, const SItemInfo& info, int x, int y) : m_nID(id), m_info(info), m_nX(x), m_nY(y) {}

CItem::~CItem() = default;

void CItem::Draw(int /*cameraX*/, int /*cameraY*/) {
    if (!s_pGraph) return;
    // The camera is ignored here, so the picture lands at the item's map coordinates.
    s_pGraph->BltBitmap(PACKAGE_ITEMS, m_info.m_szPicture, SURFACE_MIDDLE, m_nX, m_nY);
    if (m_bHighlight == 1) s_pGraph->BrightenRect(SURFACE_MIDDLE, m_nX, m_nY, m_nX + kSize, m_nY + kSize);
}

void CItem::DrawName(int cameraX, int cameraY) {
    if (!s_pGraph) return;
    plat::Surface* back = s_pGraph->m_pSurface[SURFACE_BACK];
    if (!back) return;
    // Measured in the back buffer's default font, as many average characters as the name
    // has bytes; drawn in the renderer's font.
    int w = 0, h = 0;
    if (plat::DeviceContext* dc = back->getDC()) {
        const plat::TextMetrics tm = dc->textMetrics();
        w = static_cast<int>(std::strlen(m_info.m_szName)) * tm.aveCharWidth;
        h = tm.height;
        back->releaseDC(dc);
    }
    const int sx = m_nX - cameraX;
    const int ty = m_nY - cameraY - 10;
    // A label wholly off the 640x480 screen is skipped; otherwise it is pushed inside, e.g. w=80
    // at sx=600 gives x=558.
    if (sx >= 640 || sx + w <= 0 || ty >= 480 || ty + h <= 0) return;
    int x = sx > 0 ? sx : 2;
    if (x + w >= 640) x = 638 - w;
    int y = ty > 0 ? ty : 0;
    if (y + h >= 480) y = 478 - h;
    s_pGraph->BlendRect(SURFACE_BACK, x, y, x + w, y + h, 1);
    s_pGraph->DrawText(m_info.m_szName, x, y, SURFACE_BACK, plat::TA_LEFT, plat::rgb(0, 255, 0));
}
