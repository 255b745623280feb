// STip: the game's one-line notice, a short text shown in a darkened box above the middle of
// the screen for 70 drawn frames. The renderer owns the one record; the game, the panels and
// the roles fill it through AddText, and the frame draws it last.
#pragma once

class CGraph;

struct STip {
    char m_szText[256] = {};
    int m_nTimer = 0;  // frames left to show; 0 = no tip showing

    // Shows the text, or joins it to the showing tip (two blanks between) when it is not part
    // of it already and both fit in 77 bytes; restarts the timer at 70. Works on its own copy
    // of the text, cut at 255 bytes; "\d" in it becomes ", ".
    void AddText(const char* text);
    // Draws the box and the text on the back buffer and counts the timer down.
    void Draw(CGraph* graph);
};
