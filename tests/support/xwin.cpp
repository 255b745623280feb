// xwin: the end-to-end tests' helper for X11 windows.
//   xwin shot <window-id> <out.png>   save the window's contents as PNG
//   xwin close <window-id>            ask the window to close, as its close box does
//   xwin pixel <window-id> <x> <y>    print the pixel's RGB as "r g b"
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Png.h"

namespace {

bool grab(Display* d, Window w, testsupport::RgbImage& out) {
    XWindowAttributes attr;
    if (!XGetWindowAttributes(d, w, &attr)) return false;
    XImage* img = XGetImage(d, w, 0, 0, static_cast<unsigned>(attr.width), static_cast<unsigned>(attr.height), AllPlanes, ZPixmap);
    if (!img) return false;
    out.width = attr.width;
    out.height = attr.height;
    out.rgb.resize(static_cast<std::size_t>(attr.width) * attr.height * 3);
    for (int y = 0; y < attr.height; ++y)
        for (int x = 0; x < attr.width; ++x) {
            unsigned long p = XGetPixel(img, x, y);
            std::uint8_t* o = &out.rgb[(static_cast<std::size_t>(y) * attr.width + x) * 3];
            o[0] = static_cast<std::uint8_t>((p & img->red_mask) >> __builtin_ctzl(img->red_mask));
            o[1] = static_cast<std::uint8_t>((p & img->green_mask) >> __builtin_ctzl(img->green_mask));
            o[2] = static_cast<std::uint8_t>((p & img->blue_mask) >> __builtin_ctzl(img->blue_mask));
        }
    XDestroyImage(img);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: xwin shot|close|pixel <window-id> ...\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "xwin: no display\n");
        return 2;
    }
    Window w = static_cast<Window>(std::strtoul(argv[2], nullptr, 0));
    std::string cmd = argv[1];
    int rc = 0;
    if (cmd == "shot" && argc == 4) {
        testsupport::RgbImage image;
        rc = grab(d, w, image) && testsupport::writePng(argv[3], image) ? 0 : 1;
    } else if (cmd == "pixel" && argc == 5) {
        testsupport::RgbImage image;
        int x = std::atoi(argv[3]), y = std::atoi(argv[4]);
        if (grab(d, w, image) && x >= 0 && y >= 0 && x < image.width && y < image.height) {
            const std::uint8_t* p = &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
            std::printf("%d %d %d\n", p[0], p[1], p[2]);
        } else {
            rc = 1;
        }
    } else if (cmd == "close") {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        rc = XSendEvent(d, w, False, NoEventMask, &e) ? 0 : 1;
        XFlush(d);
    } else {
        rc = 2;
    }
    XCloseDisplay(d);
    return rc;
}
