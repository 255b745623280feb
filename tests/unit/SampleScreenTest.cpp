// The sample screen drawn on the headless backend with the real fonts, compared with the
// reviewed snapshot. VORN_UPDATE_SNAPSHOTS=1 writes the snapshot instead (look at it before
// committing it); a mismatch leaves the picture drawn in the build folder.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Graph.h"
#include "Png.h"
#include "SampleScreen.h"
#include "Snapshot.h"
#include "TestSupport.h"
#include "plat/headless.h"
#include "plat/window.h"

namespace {

TEST(SampleScreenTest, MatchesTheReviewedSnapshot) {
    testsupport::TempDir dir;
    auto& host = plat::headless::install();
    host.keepFrames = true;
    plat::WindowClass wc;
    wc.name = "VoZEDI";
    wc.proc = &plat::defWindowProc;
    plat::registerWindowClass(wc);
    plat::WindowHandle window = plat::createWindow("VoZEDI", "Kestrune", plat::WindowStyle::Overlapped, 192, 144, 640, 480);
    plat::showWindow(window, true);
    CGraph graph;
    ASSERT_TRUE(graph.InitDDraw(1));
    ASSERT_TRUE(sample::writePackages(graph, dir.path()));
    sample::draw(graph);
    sample::present(graph);
    ASSERT_EQ(host.frames.size(), 1u);
    const plat::headless::FrameRecord& frame = host.frames[0];
    testsupport::RgbImage image = testsupport::fromPixels16(frame.pixels.data(), frame.width, frame.height, frame.width * 2, frame.is555);

    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 480);
    testsupport::ExpectSnapshot(image, "render_sample");
}

}  // namespace
