// The game's window and its message queue: one top-level window per program with a window
// procedure, a queue that is peeked without removing, got, waited on and posted to (posting is
// the one thread-safe call), synchronous sends, and the default processing the game relies on
// (close destroys, destroy ends nothing by itself, system keys reach close through defaults).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plat/base.h"

namespace plat {

class Window;  // opaque; created by createWindow, gone after destroyWindow
using WindowHandle = Window*;
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;
using WindowProc = LResult (*)(WindowHandle, std::uint32_t message, WParam, LParam);

// Message numbers the game and its data rely on.
inline constexpr std::uint32_t WM_NULL = 0x0000;
inline constexpr std::uint32_t WM_CREATE = 0x0001;
inline constexpr std::uint32_t WM_DESTROY = 0x0002;
inline constexpr std::uint32_t WM_ACTIVATE = 0x0006;
inline constexpr std::uint32_t WM_PAINT = 0x000F;
inline constexpr std::uint32_t WM_CLOSE = 0x0010;
inline constexpr std::uint32_t WM_QUIT = 0x0012;
inline constexpr std::uint32_t WM_ERASEBKGND = 0x0014;
inline constexpr std::uint32_t WM_ACTIVATEAPP = 0x001C;
inline constexpr std::uint32_t WM_KEYDOWN = 0x0100;
inline constexpr std::uint32_t WM_KEYUP = 0x0101;
inline constexpr std::uint32_t WM_CHAR = 0x0102;
inline constexpr std::uint32_t WM_SYSKEYDOWN = 0x0104;
inline constexpr std::uint32_t WM_SYSKEYUP = 0x0105;
inline constexpr std::uint32_t WM_SYSCOMMAND = 0x0112;
inline constexpr std::uint32_t WM_TIMER = 0x0113;
inline constexpr std::uint32_t WM_MOUSEMOVE = 0x0200;
inline constexpr std::uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr std::uint32_t WM_LBUTTONUP = 0x0202;
inline constexpr std::uint32_t WM_LBUTTONDBLCLK = 0x0203;
inline constexpr std::uint32_t WM_RBUTTONDOWN = 0x0204;
inline constexpr std::uint32_t WM_RBUTTONUP = 0x0205;
inline constexpr std::uint32_t WM_USER = 0x0400;

inline constexpr WParam SC_CLOSE = 0xF060;
inline constexpr WParam SC_KEYMENU = 0xF100;

// Key-message lParam bits: 30 = the key was already down (auto-repeat), 29 = Alt held.
inline constexpr LParam KEY_PREVIOUS_STATE = LParam{1} << 30;
inline constexpr LParam KEY_ALT_DOWN = LParam{1} << 29;

// Virtual-key codes (the values that data files store for skill keys).
inline constexpr int VK_BACK = 0x08;
inline constexpr int VK_TAB = 0x09;
inline constexpr int VK_RETURN = 0x0D;
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12;  // Alt
inline constexpr int VK_PAUSE = 0x13;
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_SPACE = 0x20;
inline constexpr int VK_PRIOR = 0x21;
inline constexpr int VK_NEXT = 0x22;
inline constexpr int VK_END = 0x23;
inline constexpr int VK_HOME = 0x24;
inline constexpr int VK_LEFT = 0x25;
inline constexpr int VK_UP = 0x26;
inline constexpr int VK_RIGHT = 0x27;
inline constexpr int VK_DOWN = 0x28;
inline constexpr int VK_SNAPSHOT = 0x2C;
inline constexpr int VK_INSERT = 0x2D;
inline constexpr int VK_DELETE = 0x2E;
inline constexpr int VK_NUMPAD0 = 0x60;
inline constexpr int VK_F1 = 0x70;
inline constexpr int VK_F4 = 0x73;
inline constexpr int VK_F6 = 0x75;
inline constexpr int VK_F7 = 0x76;
inline constexpr int VK_F8 = 0x77;
inline constexpr int VK_F9 = 0x78;
inline constexpr int VK_F10 = 0x79;
inline constexpr int VK_F11 = 0x7A;
inline constexpr int VK_F12 = 0x7B;

struct Message {
    WindowHandle window = nullptr;
    std::uint32_t message = WM_NULL;
    WParam wParam = 0;
    LParam lParam = 0;
};

// A window's icon: width x height pixels, 0xAARRGGBB (not premultiplied), the top row first.
struct Icon {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
};

// Window classes: a name, the procedure, the cursor shown over the client area (null = the
// standard arrow), and the icon the desktop shows for the window (null = its default). The
// icon must live as long as windows of the class do.
class Cursor;
struct WindowClass {
    std::string name;
    WindowProc proc = nullptr;
    Cursor* cursor = nullptr;
    const Icon* icon = nullptr;
};
bool registerWindowClass(const WindowClass& windowClass);

enum class WindowStyle {
    Overlapped,  // caption, system menu, minimise box; not resizable; the outer size is the client size
    Popup,       // full screen: covers the screen, client area = the screen
};

// Creates the window hidden (Popup windows are shown at once, as WS_VISIBLE asks). The size is
// the outer size; Overlapped windows here have no frame of their own, so outer = client.
// Returns null when the class is unknown or the native window cannot be made.
WindowHandle createWindow(const char* className, const char* title, WindowStyle style, int x, int y,
                          int width, int height);
bool showWindow(WindowHandle window, bool show);
void updateWindow(WindowHandle window);
// Sends WM_DESTROY to the window's procedure, then removes the window; later messages to it
// are dropped. False when the window is already gone.
bool destroyWindow(WindowHandle window);
bool isWindow(WindowHandle window);
// The window that has the focus (the game's only window once it is created), or null.
WindowHandle activeWindow();
// The client area in screen coordinates.
Rect clientRectOnScreen(WindowHandle window);
// Width of the fixed frame and height of the caption that window sizes add to the client area.
// Our windows have the frame drawn by the desktop, so both are 0.
int frameWidth();
int frameHeight();
int captionHeight();

// The queue.
// Looks at the next message without removing it; false when none is waiting.
bool peekMessage(Message& out);
// Removes the next message, waiting for one; false for WM_QUIT (its code in out.wParam).
bool getMessage(Message& out);
// Blocks until the queue is not empty, or until the window procedure has been handed a
// message meanwhile (the backend sends activation changes straight to it, as the system does).
void waitMessage();
// As waitMessage, for at most this many milliseconds: the loop's wait for its next frame.
void waitMessageFor(std::uint32_t milliseconds);
// Appends a message and returns; callable from any thread.
bool postMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam);
// Calls the window's procedure directly, bypassing the queue; 0 for a destroyed window.
LResult sendMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam);
// Hands a got message to its window's procedure.
LResult dispatchMessage(const Message& message);
// Makes WM_QUIT(code) arrive once no other posted message waits.
void postQuitMessage(int code);
// Default processing: WM_CLOSE destroys the window; WM_SYSCOMMAND(SC_CLOSE) sends WM_CLOSE;
// WM_SYSKEYDOWN of F4 with Alt sends WM_SYSCOMMAND(SC_CLOSE); everything else returns 0.
LResult defWindowProc(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam);

}  // namespace plat
