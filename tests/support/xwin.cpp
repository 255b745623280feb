// xwin: the end-to-end tests' helper for X11 windows.
//   xwin shot <window-id> <out.png>   save the window's contents as PNG
//   xwin close <window-id>            ask the window to close, as its close box does
//   xwin pixel <window-id> <x> <y>    print the pixel's RGB as "r g b"
//   xwin icon <window-id> [out.png]   print the size of each picture of the window's icon
//                                     (_NET_WM_ICON), one "w h" a line, and save the largest;
//                                     fails when the window has none
//   xwin held                         print the keys and pointer buttons the server holds down,
//                                     one a line; fails when any is held
//   xwin other-window                 open and map a window of its own ("Other window", its
//                                     pid set), print its id, and keep it until killed
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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

// The pictures of _NET_WM_ICON: each is a width, a height and width x height ARGB pixels, as
// CARDINALs (longs on the client side).
int icon(Display* d, Window w, const char* out) {
    Atom atom = XInternAtom(d, "_NET_WM_ICON", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, atom, 0, 1 << 24, False, XA_CARDINAL, &type, &format, &count, &after, &data) !=
            Success ||
        !data || format != 32) {
        if (data) XFree(data);
        return 1;
    }
    const auto* v = reinterpret_cast<const unsigned long*>(data);
    testsupport::RgbImage largest;
    int pictures = 0;
    for (unsigned long i = 0; i + 2 <= count;) {
        const unsigned long width = v[i], height = v[i + 1];
        if (width == 0 || height == 0 || width > 1024 || height > 1024 || count - i - 2 < width * height) break;
        std::printf("%lu %lu\n", width, height);
        ++pictures;
        if (static_cast<int>(width) > largest.width) {
            largest.width = static_cast<int>(width);
            largest.height = static_cast<int>(height);
            largest.rgb.assign(width * height * 3, 0);
            for (unsigned long p = 0; p < width * height; ++p) {
                const unsigned long argb = v[i + 2 + p];
                // Over black, as a panel would show it.
                const unsigned a = (argb >> 24) & 0xFF;
                for (int c = 0; c < 3; ++c)
                    largest.rgb[p * 3 + static_cast<unsigned long>(c)] =
                        static_cast<std::uint8_t>((((argb >> (16 - 8 * c)) & 0xFF) * a + 127) / 255);
            }
        }
        i += 2 + width * height;
    }
    XFree(data);
    if (pictures == 0) return 1;
    if (out && !testsupport::writePng(out, largest)) return 1;
    return 0;
}

// What the server holds down: keys by their keysym names, pointer buttons as "button N".
int held(Display* d) {
    char keys[32];
    XQueryKeymap(d, keys);
    int down = 0;
    for (int code = 8; code < 256; ++code) {
        if (!(keys[code / 8] & (1 << (code % 8)))) continue;
        KeySym sym = XkbKeycodeToKeysym(d, static_cast<KeyCode>(code), 0, 0);
        const char* name = sym != NoSymbol ? XKeysymToString(sym) : nullptr;
        std::printf("key %s (%d)\n", name ? name : "?", code);
        ++down;
    }
    Window root = DefaultRootWindow(d), child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(d, root, &root, &child, &rx, &ry, &wx, &wy, &mask);
    const unsigned buttons[] = {Button1Mask, Button2Mask, Button3Mask, Button4Mask, Button5Mask};
    for (int b = 0; b < 5; ++b) {
        if (!(mask & buttons[b])) continue;
        std::printf("button %d\n", b + 1);
        ++down;
    }
    return down == 0 ? 0 : 1;
}

// A plain window of this process, mapped, until the process is killed; the server removes it
// with the connection.
int otherWindow(Display* d) {
    Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 200, 100, 0, BlackPixel(d, DefaultScreen(d)),
                                   WhitePixel(d, DefaultScreen(d)));
    XStoreName(d, w, "Other window");
    const long pid = static_cast<long>(::getpid());
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    XSelectInput(d, w, StructureNotifyMask);
    XMapWindow(d, w);
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == MapNotify && e.xmap.window == w) break;
    }
    std::printf("%lu\n", static_cast<unsigned long>(w));
    std::fflush(stdout);
    for (;;) ::pause();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string cmd = argc >= 2 ? argv[1] : "";
    if (argc < 2 || (argc < 3 && cmd != "held" && cmd != "other-window")) {
        std::fprintf(stderr, "usage: xwin shot|close|pixel|icon <window-id> ... | held | other-window\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "xwin: no display\n");
        return 2;
    }
    Window w = argc >= 3 ? static_cast<Window>(std::strtoul(argv[2], nullptr, 0)) : 0;
    int rc = 0;
    if (cmd == "held") {
        rc = held(d);
    } else if (cmd == "other-window") {
        rc = otherWindow(d);
    } else if (cmd == "icon" && (argc == 3 || argc == 4)) {
        rc = icon(d, w, argc == 4 ? argv[3] : nullptr);
    } else if (cmd == "shot" && argc == 4) {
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
