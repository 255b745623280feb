// pointer_probe: a real SDL window that reports where the platform layer sees the pointer.
//   pointer_probe <out-file>
// Opens "Pointer probe" (640x480) and, every 40 ms while it runs, replaces the file by one line
// "x y buttons": the pointer in client coordinates and the held buttons (1 left, 2 right).
#include <cstdio>
#include <string>
#include <chrono>
#include <thread>

#include "plat/sdl.h"
#include "plat/system.h"
#include "plat/window.h"

namespace {

plat::LResult proc(plat::WindowHandle w, std::uint32_t message, plat::WParam wp, plat::LParam lp) {
    if (message == plat::WM_DESTROY) {
        plat::postQuitMessage(0);
        return 0;
    }
    return plat::defWindowProc(w, message, wp, lp);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pointer_probe <out-file>\n");
        return 2;
    }
    const std::string out = argv[1];
    plat::sdl::install();
    plat::WindowClass wc;
    wc.name = "PointerProbe";
    wc.proc = &proc;
    plat::registerWindowClass(wc);
    plat::WindowHandle window =
        plat::createWindow("PointerProbe", "Pointer probe", plat::WindowStyle::Overlapped, 0, 0, 640, 480);
    if (!window) return 1;
    plat::showWindow(window, true);
    std::uint32_t last = 0;
    plat::Message m;
    for (;;) {
        if (plat::peekMessage(m)) {
            if (!plat::getMessage(m)) return 0;
            plat::dispatchMessage(m);
            continue;
        }
        const std::uint32_t now = plat::tickCount();
        if (now - last < 40) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        last = now;
        const plat::Point p = plat::cursorPos();
        const plat::Rect client = plat::clientRectOnScreen(window);
        const std::string tmp = out + ".tmp";
        if (std::FILE* f = std::fopen(tmp.c_str(), "w")) {
            std::fprintf(f, "%d %d %u\n", p.x - client.left, p.y - client.top, plat::heldMouseButtons());
            std::fclose(f);
            std::rename(tmp.c_str(), out.c_str());
        }
    }
}
