// CItem: an item lying on the map, kept by value in the game's ground-item list
// (CGame::m_listGroundItems) from the moment it is dropped until the player picks it up or the
// map is left: its id, a copy of its record, its 32x32 box on the layers and whether the cursor
// lies on it. The world update draws it into the middle layer and its name label over the
// screen; it reaches the renderer through s_pGraph, which the game object publishes.
#pragma once

#include "ItemInfo.h"

class CGraph;

class CItem {
public:
    static constexpr int kSize = 32;  // the box and the picture, in pixels

    // The item of that id with its record, its box's top-left corner at (x, y) of the layers.
    CItem(int id, const SItemInfo& info, int x, int y);
    virtual ~CItem();
    CItem(const CItem&) = default;
    CItem& operator=(const CItem&) = default;

    void SetHighlight(int flag) { m_bHighlight = flag; }
    // The record's picture (items package) keyed onto the middle layer at the box, brightened
    // while highlighted. The camera is not used: the box is a layer position.
    void Draw(int cameraX, int cameraY);
    // The name ten pixels above the box on the back buffer, in green over a darkened strip,
    // moved inside the screen at its edges; nothing when the label lies wholly off the screen.
    void DrawName(int cameraX, int cameraY);
    // True when the layer point lies in the box (left and top edges in, right and bottom out).
    bool Holds(int x, int y) const { return x >= m_nX && x < m_nX + kSize && y >= m_nY && y < m_nY + kSize; }

    static CGraph* s_pGraph;

    int m_nID;
    SItemInfo m_info;
    int m_bHighlight = 0;
    int m_nX;
    int m_nY;
};
