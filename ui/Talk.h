// The talk box: one speech of a role over the frozen scene, in a lightened strip across the
// screen, with the speaker's portrait and name and the speech in colour markup, and a Yes and
// a No button for a question. The talk screen is rendered once into the renderer's temp
// surface; while the talk lasts the game copies that surface to the back buffer each frame and
// has the talk box draw only its buttons over it. The game object holds at most one talk box
// (for the script commands that talk or ask and for NPC talk) and deletes it on the click that
// closes it.
#pragma once

#include <memory>

#include "plat/dc.h"

class CButton;
class CGraph;

class CTalk {
public:
    CTalk();
    virtual ~CTalk();
    CTalk(const CTalk&) = delete;
    CTalk& operator=(const CTalk&) = delete;

    // Renders the talk screen into the temp surface: the three map layers from the camera
    // rectangle (cx, cy, cx + 640, cy + 480), the strip (0, 170)-(640, 310) lightened, the
    // portrait (a picture name of the face package; "NULL" for none) at (20, 175), the name
    // at (20, 260) and the speech (at most 255 bytes) from (105, 175). Always 1.
    int ShowTalk(CGraph* graph, int cx, int cy, const char* name, const char* text, const char* portrait);
    // ShowTalk, then the Yes and No buttons. Always 1.
    int ShowAsk(CGraph* graph, int cx, int cy, const char* name, const char* text, const char* portrait);
    // With both buttons: their hover states from the cursor, Yes first. Always 1.
    int UpdateHover();
    // With both buttons: Yes, then No, on the back buffer.
    void DrawButtons();
    // 2 without buttons (any click closes plain talk); else 1 on Yes, 0 on No (either also
    // sets the answer), 3 on neither.
    int OnClick();

    int m_nAnswer = 0;  // the last answer: 1 Yes, 0 No
    std::unique_ptr<CButton> m_pYesButton;
    std::unique_ptr<CButton> m_pNoButton;
    plat::FontHandle m_hFont;  // 20-pixel "Segoe UI"
};

namespace talk {

// The talk screen's layout in the 640x480 view.
inline constexpr int kStripTop = 170;
inline constexpr int kStripBottom = 310;
inline constexpr int kPortraitX = 20;
inline constexpr int kPortraitY = 175;
inline constexpr int kNameX = 20;
inline constexpr int kNameY = 260;
inline constexpr int kYesX = 184;
inline constexpr int kNoX = 391;
inline constexpr int kButtonY = 274;

}  // namespace talk
