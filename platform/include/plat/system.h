// System services the game calls besides its window: clocks, the classic C-library random
// generator, the debugger trace, modal message boxes, the system cursor, the desktop's colour
// depth, the current directory, and starting the other program beside us.
#pragma once

#include <cstdint>
#include <string>

#include "plat/base.h"
#include "plat/window.h"

namespace plat {

// Milliseconds since an arbitrary start, wrapping at 2^32; callers use unsigned differences.
std::uint32_t tickCount();

struct SystemTime {
    int year = 0;
    int month = 0;  // 1..12
    int dayOfWeek = 0;  // 0 = Sunday
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int milliseconds = 0;
};
// The current UTC date and time.
SystemTime systemTimeUtc();
// Seconds since 1970-01-01 UTC.
std::int64_t timeSeconds();

// The C library's rand as the game expects it on every machine: state = state * 214013 +
// 2531011, result (state >> 16) & 0x7FFF, initial state 1, never seeded by the game.
inline constexpr int RAND_MAX_VALUE = 32767;
int rand();
void srand(unsigned seed);

// Debugger output. The SDL backend prints it to stderr when VORN_TRACE is set; the headless
// backend records it.
void trace(const char* text);

// Message boxes: the text and caption are 8-bit GBK; a null caption means "Error".
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONWARNING = 0x30;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
// Blocks until answered; nothing is dispatched meanwhile, input given to the game during the
// box is dropped and a pending quit does not dismiss it. Full screen is left first.
int messageBox(WindowHandle owner, const char* text, const char* caption, unsigned type);
// The default system beep.
void messageBeep();

// The system cursor: a display counter from 0, shown while >= 0; returns the new count.
int showCursor(bool show);
// Cursor position in screen coordinates (full screen: the 640x480 screen of the game).
Point cursorPos();
void setCursorPos(int x, int y);
// Screen to client coordinates of a window; the client coordinates equal the 640x480
// back-buffer coordinates whatever scaling the backend shows the window with.
Point screenToClient(WindowHandle window, Point screen);
// The screen size in the coordinates above.
int screenWidth();
int screenHeight();

// The physical mouse buttons held now (bit 0 left, bit 1 right), read wherever the cursor is,
// and whether the game's window has the input focus.
unsigned heldMouseButtons();
bool windowHasFocus();

// The desktop's colour depth; ours always runs the game at 16 bits, so the depth switch is a
// recorded no-op that succeeds.
int desktopBitsPerPixel();
bool changeDesktopBitsPerPixel(int bitsPerPixel);

// The current directory, without a trailing separator except at the root.
std::string currentDirectory();

// Starts the program `name` ("launcher", "vorn") from the current directory with the given
// parameter string as its command line (one argument; none when empty), without a shell and
// without waiting. The child outlives us. False when it could not be started.
bool startProgram(const char* name, const char* parameters);

}  // namespace plat
