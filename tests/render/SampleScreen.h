// The renderer's sample screen: pictures from a ui package (opaque and keyed), every effect,
// English and Chinese text in the renderer's font and the default font, and a tip box, drawn
// into the back buffer. The headless snapshot test and the real window under Xvfb draw the
// same picture and compare it with tests/snapshots/render_sample.png.
#pragma once

#include <string>

class CGraph;

namespace sample {

// Writes the sample's package into folder (which must exist) and names it in the renderer's
// package table.
bool writePackages(CGraph& graph, const std::string& folder);
// Draws the sample into the back buffer of an initialised renderer.
void draw(CGraph& graph);
// Shows the back buffer: a blit to the primary at the window's client area.
void present(CGraph& graph);

}  // namespace sample
