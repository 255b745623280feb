// The launcher's small rules that need no display: which page a command line asks for, the
// "app:" links that pages may carry, which news links may be opened, where the game program
// and the launcher's own game.ini are, and the dialog-unit arithmetic of the dialog template.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace launcher {

enum class Page { Start, End, Crash };

// "time=end" anywhere in the command line gives the end page, else "time=crash" the crash
// page, else the start page; case-sensitive substring tests, as the game writes them.
Page ChoosePage(std::string_view commandLine);
// The page's path on the web server: "/en/start.asp", "/en/end.asp", "/en/crash.asp".
const char* PagePath(Page page);
// The path of the news answer on the same server.
inline constexpr const char* kNewsPath = "/en/getnews.asp";
// "http://" + host + path.
std::string WebUrl(std::string_view host, std::string_view path);

// The host (and port) of the web server this build talks to; defined per program.
const char* WebHost();

// A page link that begins with "app:" (ASCII letters in any case) is not loaded; the rest
// of the address after those four characters is returned.
std::optional<std::string> AppLinkRest(std::string_view url);

// True for an address the launcher may hand to the user's browser: "http://" or "https://"
// (any letter case) followed by a non-empty rest without spaces or control characters.
bool IsWebLink(std::string_view url);

// The game program beside the current directory: <dir>/vorn, one separator between.
std::string GameProgramPath(std::string_view currentDirectory);
// The parameter string the game needs to run.
inline constexpr const char* kPlayParameters = "from=tavikrun;action=play";

// The folder of a program file, with its trailing separator ("/a/b/launcher" -> "/a/b/");
// nothing when the path has no separator.
std::optional<std::string> FolderOf(std::string_view programPath);
// The folder of the running program, from /proc/self/exe; nothing when it cannot be read.
std::optional<std::string> ProgramFolder();

// Dialog base units from the dialog font: the width of "A..Za..z" and the font's cell height.
struct BaseUnits {
    int x = 0;
    int y = 0;
};
BaseUnits BaseUnitsFromFont(int alphabetWidth, int cellHeight);
// a * b / c rounded half away from zero, in 64 bits; -1 when c is 0.
int MulDiv(int a, int b, int c);
// Horizontal and vertical dialog units to pixels.
int DluToPixelsX(int dlu, BaseUnits base);
int DluToPixelsY(int dlu, BaseUnits base);

}  // namespace launcher
