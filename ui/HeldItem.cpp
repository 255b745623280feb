// The held item's picture under the cursor, drawn alike by the pack panels and the player panel.
#include "HeldItem.h"

#include "Graph.h"
#include "plat/surface.h"

void DrawHeldItemPicture(CGraph* graph, const char* picture, const plat::Point& cursor) {
    constexpr int kSize = 32;
    plat::Surface* middle = graph ? graph->m_pSurface[SURFACE_MIDDLE] : nullptr;
    if (!middle || !picture) return;
    const plat::Rect scratch{0, 0, kSize, kSize};
    middle->fill(&scratch, middle->colourKey());
    if (!graph->DrawBitmapOnSurface(PACKAGE_ITEMS, picture, SURFACE_MIDDLE, 0, 0, 0)) return;
    graph->BltClipped(SURFACE_BACK, 640, 480, SURFACE_MIDDLE, plat::kBltSrcColourKey, cursor.x - kSize / 2,
                      cursor.y - kSize / 2, 0, 0, kSize, kSize);
}
