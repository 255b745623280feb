// What the headless backend controls and records about the display and text: the pixel
// format and row padding of new surfaces, failure of the N-th display set-up step, surface
// loss, the synthetic test font, and a record of the text drawn. Tests reach it as
// `plat::headless::install().display`; the software layer reads it through the backend and
// behaves normally when the backend has none (the SDL backend).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plat/base.h"

namespace plat {

struct TextRecord {
    std::string bytes;      // the GBK bytes drawn
    int x = 0;              // TextOut: the reference point; DrawText: the rectangle's left, top
    int y = 0;
    Colour colour = 0;
    unsigned align = 0;     // TextOut: the DC's alignment flags
    bool drawText = false;  // made by DrawText (then rect and format hold its arguments)
    Rect rect;
    unsigned format = 0;
};

struct DisplayControls {
    // New surfaces (and the back buffer) in 5-5-5 instead of 5-6-5.
    bool format555 = false;
    // Extra bytes at the end of every row of new surfaces (pitch > 2 * width).
    int rowPaddingBytes = 0;
    // The display set-up step with this number (1 = the first asked since install) fails.
    // Steps: "create", "cooperative", "mode", "primary", "backbuffer", "clipper", "surface".
    int failAtStep = 0;
    std::vector<std::string> steps;  // record of the steps asked, in order
    // Every surface that exists now reports lost until it is restored.
    void loseSurfaces() { ++lossGeneration; }
    std::uint32_t lossGeneration = 0;

    // Text in the synthetic font: 8 px per byte, 16 per GBK pair, tmHeight = the cell height
    // asked (the stock font 16), descent 4, external leading 0, average width 8. Glyphs are
    // drawn as hollow boxes. Fonts made while this is set stay synthetic.
    bool syntheticFont = false;
    // Result of registering a font file (false: registration fails).
    bool fontRegistrationSucceeds = true;
    // Keep a record of TextOut and DrawText calls (off by default: benchmarks draw a lot).
    bool recordText = false;
    std::vector<TextRecord> texts;
};

}  // namespace plat
