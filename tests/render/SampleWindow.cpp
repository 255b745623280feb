// render_sample_window: the renderer's sample screen in a real window.
//   render_sample_window show      opens "Render sample", draws and presents, runs until closed
//   render_sample_window compare <a.png> <b.png>   exit 0 when the two pictures are equal
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Graph.h"
#include "Png.h"
#include "SampleScreen.h"
#include "plat/sdl.h"
#include "plat/system.h"
#include "plat/window.h"

namespace {

// Window procedure: WM_DESTROY posts a quit message so the getMessage loop in main ends, and every
// other message gets default handling.
plat::LResult proc(plat::WindowHandle w, std::uint32_t message, plat::WParam wp, plat::LParam lp) {
    if (message == plat::WM_DESTROY) {
        plat::postQuitMessage(0);
        return 0;
    }
    return plat::defWindowProc(w, message, wp, lp);
}

// Exit codes: 2 when either PNG cannot be read, 1 when the sizes differ or at least one pixel
// differs, and 0 only when every pixel matches.
int compare(const char* a, const char* b) {
    testsupport::RgbImage x, y;
    if (!testsupport::readPng(a, x) || !testsupport::readPng(b, y)) {
        std::fprintf(stderr, "cannot read the pictures\n");
        return 2;
    }
    if (x.width != y.width || x.height != y.height) {
        std::fprintf(stderr, "sizes differ: %dx%d and %dx%d\n", x.width, x.height, y.width, y.height);
        return 1;
    }
    std::size_t differing = 0;
    // Steps one RGB triple at a time, so the count is of pixels, not bytes.
    for (std::size_t i = 0; i < x.rgb.size(); i += 3)
        if (std::memcmp(&x.rgb[i], &y.rgb[i], 3) != 0) ++differing;
    std::printf("%zu pixels differ\n", differing);
    return differing ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Compare mode takes exactly three arguments and never opens a window.
    if (argc == 4 && std::strcmp(argv[1], "compare") == 0) return compare(argv[2], argv[3]);
    if (argc != 2 || std::strcmp(argv[1], "show") != 0) {
        std::fprintf(stderr, "usage: render_sample_window show | compare <a.png> <b.png>\n");
        return 2;
    }
    plat::sdl::install();
    plat::WindowClass wc;
    wc.name = "RenderSample";
    wc.proc = &proc;
    plat::registerWindowClass(wc);
    plat::WindowHandle window = plat::createWindow("RenderSample", "Render sample", plat::WindowStyle::Overlapped, 0, 0, 640, 480);
    if (!window) return 1;
    plat::showWindow(window, true);
    CGraph graph;
    if (!graph.InitDDraw(1)) return 1;
    // Writes the package into the current directory and names it in the renderer's table; draw
    // loads its pictures from that package.
    if (!sample::writePackages(graph, plat::currentDirectory())) return 1;
    // The scene is drawn and presented once; the loop below only dispatches messages until the
    // window is closed.
    sample::draw(graph);
    sample::present(graph);
    plat::Message m;
    while (plat::getMessage(m)) plat::dispatchMessage(m);
    return 0;
}
