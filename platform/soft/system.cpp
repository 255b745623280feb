// System services over the installed backend, plus what is the same on every backend:
// the classic rand, the cursor display counter, message-box text conversion, the current
// directory and the detached start of a program beside us.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <vector>

#include "plat/backend.h"
#include "plat/gbk.h"
#include "plat/system.h"

extern char** environ;

namespace plat {

namespace detail {
// References to counters shared across the platform layer: the cursor display count and the number
// of message boxes open.
int& cursorCounter();
int& modalDepth();
}  // namespace detail

namespace {
// The state starts at 1, so without srand the sequence is the same as after srand(1).
std::uint32_t g_randState = 1;
}

std::uint32_t tickCount() { return backend().tickCount(); }
SystemTime systemTimeUtc() { return backend().systemTimeUtc(); }
std::int64_t timeSeconds() { return backend().timeSeconds(); }

int rand() {
    // The unsigned arithmetic wraps modulo 2^32, and bits 16 to 30 are returned, giving 0..32767.
    // From state 1, the state becomes 2745024 and the result is 2745024 >> 16 = 41.
    g_randState = g_randState * 214013u + 2531011u;
    return static_cast<int>((g_randState >> 16) & 0x7FFF);
}

void srand(unsigned seed) { g_randState = seed; }

void trace(const char* text) {
    if (hasBackend()) backend().trace(text ? text : "");
}

int messageBox(WindowHandle owner, const char* text, const char* caption, unsigned type) {
    MessageBoxRequest request;
    request.owned = owner != nullptr;
    request.textGbk = text ? text : "";
    // A null caption falls back to "Error". The backend receives both the GBK texts and their
    // UTF-8 copies.
    request.captionGbk = caption ? caption : "Error";
    request.textUtf8 = gbkToUtf8(request.textGbk);
    request.captionUtf8 = gbkToUtf8(request.captionGbk);
    request.type = type;
    // The depth stays raised for as long as the backend's call blocks.
    ++detail::modalDepth();
    int answer = backend().messageBox(request);
    --detail::modalDepth();
    return answer;
}

void messageBeep() { backend().messageBeep(); }

int showCursor(bool show) {
    int& count = detail::cursorCounter();
    // The cursor is shown while the count is 0 or more, and the backend is told only when that
    // changes. From 0, hiding gives -1 (call), hiding again gives -2 (no call), and showing gives
    // -1 (still hidden, no call).
    bool wasShown = count >= 0;
    count += show ? 1 : -1;
    bool nowShown = count >= 0;
    if (wasShown != nowShown) backend().setCursorVisible(nowShown);
    return count;
}

Point cursorPos() { return backend().cursorPos(); }
void setCursorPos(int x, int y) { backend().setCursorPos(Point{x, y}); }

Point screenToClient(WindowHandle window, Point screen) {
    Rect client = clientRectOnScreen(window);
    return Point{screen.x - client.left, screen.y - client.top};
}

int screenWidth() { return backend().screenSize().x; }
int screenHeight() { return backend().screenSize().y; }

unsigned heldMouseButtons() { return backend().heldMouseButtons(); }
bool windowHasFocus() { return backend().windowHasFocus(); }

int desktopBitsPerPixel() { return backend().desktopBitsPerPixel(); }
bool changeDesktopBitsPerPixel(int bitsPerPixel) { return backend().changeDesktopBitsPerPixel(bitsPerPixel); }

std::string currentDirectory() {
    std::vector<char> buffer(PATH_MAX + 1);
    // If getcwd fails, for example because the path does not fit, the result is ".".
    if (!::getcwd(buffer.data(), buffer.size())) return ".";
    return buffer.data();
}

bool startProgram(const char* name, const char* parameters) {
    if (!name || !*name) return false;
    std::string dir = currentDirectory();
    std::string path = dir;
    // The program is looked for in the current directory, not on the search path.
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return backend().startProgram(path, parameters ? parameters : "", dir);
}

std::uint32_t hostTickCount() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // The millisecond count is cut to 32 bits, so it wraps after about 49.7 days.
    std::uint64_t ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
}

SystemTime hostSystemTimeUtc() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    gmtime_r(&ts.tv_sec, &tm);
    SystemTime t;
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.dayOfWeek = tm.tm_wday;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
    t.milliseconds = static_cast<int>(ts.tv_nsec / 1000000);
    return t;
}

std::int64_t hostTimeSeconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

bool spawnDetached(const std::string& path, const std::string& parameters,
                   const std::string& workingDirectory) {
    // The child runs in its own session so that it outlives us and our terminal's signals;
    // the working directory is set in the child only.
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    if (posix_spawnattr_init(&attr) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 29))
    // The chdir action exists only on glibc 2.29 and later; elsewhere the child keeps our working
    // directory.
    posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
#endif
    std::vector<char*> argv;
    std::string arg0 = path;
    std::string arg1 = parameters;
    argv.push_back(arg0.data());
    // The parameters travel as one argument and are not split on spaces; an empty string passes no
    // argument.
    if (!arg1.empty()) argv.push_back(arg1.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Success means only that posix_spawn started the child. The pid is not waited on.
    int rc = posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0;
}

}  // namespace plat
