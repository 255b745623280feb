// The launcher's rules without a display: the page a command line asks for, "app:" links,
// the links that may reach the browser, the game's path and the dialog-unit arithmetic.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "LauncherRules.h"

namespace {

using launcher::Page;

// ChoosePage searches the whole line. The "time=end;time=crash" case shows the end page is
// preferred whatever the order, and "time = end" shows spaces around the equals sign are not
// tolerated.
TEST(LauncherPage, ChosenFromTheCommandLine) {
    struct Case {
        const char* line;
        Page page;
    };
    const Case cases[] = {
        {"", Page::Start},
        {"time=end", Page::End},
        {"time=crash", Page::Crash},
        {"time=crash time=end", Page::End},   // both: the end page wins
        {"time=end;time=crash", Page::End},
        {"TIME=END", Page::Start},            // case-sensitive
        {"time=Crash", Page::Start},
        {"xtime=endless", Page::End},         // a substring anywhere
        {"from=vorn;time=crash;x", Page::Crash},
        {"time = end", Page::Start},
    };
    // The command line is streamed into the failure message so that a failing case names its own
    // input.
    for (const Case& c : cases) EXPECT_EQ(launcher::ChoosePage(c.line), c.page) << c.line;
}

TEST(LauncherPage, PathsAndAddressOnTheHost) {
    EXPECT_STREQ(launcher::PagePath(Page::Start), "/en/start.asp");
    EXPECT_STREQ(launcher::PagePath(Page::End), "/en/end.asp");
    EXPECT_STREQ(launcher::PagePath(Page::Crash), "/en/crash.asp");
    EXPECT_EQ(launcher::WebUrl("127.0.0.1:8719", launcher::kNewsPath), "http://127.0.0.1:8719/en/getnews.asp");
}

// AppLinkRest returns an optional that is engaged only when the first four characters fold to
// "app:". It holds everything after that colon, which may be empty or contain further colons.
TEST(LauncherLinks, AppLinksInAnyCaseAreCancelledWithTheirRest) {
    struct Case {
        const char* url;
        bool app;
        const char* rest;
    };
    const Case cases[] = {
        {"app:play", true, "play"},
        {"APP:Options?x=1", true, "Options?x=1"},
        {"aPp:", true, ""},
        {"app:/a:b", true, "/a:b"},
        {"apps:play", false, ""},
        {"ap:x", false, ""},
        {"app", false, ""},
        {"http://host/app:play", false, ""},
        {" app:play", false, ""},
        {"\xC1pp:x", false, ""},  // only ASCII letters fold
    };
    for (const Case& c : cases) {
        auto rest = launcher::AppLinkRest(c.url);
        EXPECT_EQ(rest.has_value(), c.app) << c.url;
        // Checking has_value first keeps a failing case from dereferencing an empty optional.
        if (rest && c.app) {
            EXPECT_EQ(*rest, c.rest) << c.url;
        }
    }
}

// IsWebLink accepts only http or https, in any letter case, with something after the "//". Leading
// spaces, inner spaces, tabs, newlines and DEL each reject the link, so every local path, other
// scheme and shell text in these cases is refused.
TEST(LauncherLinks, OnlyWebAddressesMayBeOpened) {
    struct Case {
        const char* url;
        bool open;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8719/en/news.html", true},
        {"https://example.org/news?id=3&x=%20", true},
        {"HTTP://HOST/", true},
        {"Https://host", true},
        {"http://", false},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://host/file", false},
        {"mailto:a@b", false},
        {"/bin/sh", false},
        {"calc.exe", false},
        {"; rm -rf ~", false},
        {"http://host/a b", false},
        {"http://host/\nx", false},
        {"http://host/\tx", false},
        {"http://host/\x7F", false},
        {" http://host/", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(launcher::IsWebLink(c.url), c.open) << c.url;
}

// GameProgramPath appends "vorn" after a single slash. As "/" and "/a/" show, it does not double a
// slash the directory already ends with.
TEST(LauncherGame, ProgramBesideTheCurrentDirectoryOfAnyLength) {
    EXPECT_EQ(launcher::GameProgramPath("/home/p/game"), "/home/p/game/vorn");
    EXPECT_EQ(launcher::GameProgramPath("/"), "/vorn");
    EXPECT_EQ(launcher::GameProgramPath("/a/"), "/a/vorn");
    // Far longer than the 255 characters the path was once limited to: kept whole.
    std::string deep;
    while (deep.size() < 4000) deep += "/level-of-a-deep-folder";
    std::string path = launcher::GameProgramPath(deep);
    // The size grows by exactly five, the length of "/vorn", because deep never ends in a slash.
    // Checking the prefix and the suffix separately confirms nothing was cut.
    EXPECT_EQ(path.size(), deep.size() + 5);
    EXPECT_EQ(path.compare(0, deep.size(), deep), 0);
    EXPECT_EQ(path.substr(deep.size()), "/vorn");
    EXPECT_STREQ(launcher::kPlayParameters, "from=tavikrun;action=play");
}

// FolderOf keeps everything up to and including the last slash. It yields an empty optional when
// the path has no slash at all.
TEST(LauncherGame, ProgramFolderIsTheFolderOfTheRunningProgram) {
    EXPECT_EQ(launcher::FolderOf("/a/b/launcher"), "/a/b/");
    EXPECT_EQ(launcher::FolderOf("/launcher"), "/");
    EXPECT_FALSE(launcher::FolderOf("launcher").has_value());

    char self[4096] = {};
    // readlink does not terminate the buffer, so the string is built from its returned length.
    // Passing one byte less than the buffer's size leaves the zeroed last byte.
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    std::string exe(self, static_cast<std::size_t>(n));
    auto folder = launcher::ProgramFolder();
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(*folder, exe.substr(0, exe.rfind('/') + 1));
}

TEST(LauncherDialogUnits, TemplateInPixels) {
    // 10 pt Verdana: "A..Za..z" 420 pixels wide, a 16-pixel cell: base units 8 and 16.
    launcher::BaseUnits units = launcher::BaseUnitsFromFont(420, 16);
    EXPECT_EQ(units.x, 8);
    EXPECT_EQ(units.y, 16);
    struct Case {
        int x, y, px, py;
    };
    const Case cases[] = {
        {277, 255, 554, 510},  // the dialog's client area
        {277, 169, 554, 338},  // the web page control
        {25, 224, 50, 448},    // "Start Game!"
        {158, 224, 316, 448},  // "Exit"
        {94, 22, 188, 44},     // either button's size
    };
    for (const Case& c : cases) {
        // A horizontal unit is x times 8 over 4 pixels and a vertical unit is y times 16 over 8
        // pixels. Both come to two pixels per unit, so each pixel value is double its dialog unit.
        EXPECT_EQ(launcher::DluToPixelsX(c.x, units), c.px);
        EXPECT_EQ(launcher::DluToPixelsY(c.y, units), c.py);
    }
    // The average width rounds: (cx / 26 + 1) / 2.
    EXPECT_EQ(launcher::BaseUnitsFromFont(389, 15).x, 7);
    // Here 390 / 26 = 15 and (15 + 1) / 2 = 8, while 389 / 26 = 14 gives (14 + 1) / 2 = 7.
    EXPECT_EQ(launcher::BaseUnitsFromFont(390, 15).x, 8);
    // Odd base units round each position half away from zero.
    launcher::BaseUnits odd{7, 15};
    EXPECT_EQ(launcher::DluToPixelsX(277, odd), 485);  // 484.75
    EXPECT_EQ(launcher::DluToPixelsY(255, odd), 478);  // 478.125
    EXPECT_EQ(launcher::DluToPixelsY(22, odd), 41);    // 41.25
    // MulDiv rounds half away from zero, so 5/2 gives 3 and -5/2 gives -3. It returns -1 when the
    // divisor is zero.
    EXPECT_EQ(launcher::MulDiv(5, 1, 2), 3);
    EXPECT_EQ(launcher::MulDiv(-5, 1, 2), -3);
    EXPECT_EQ(launcher::MulDiv(1, 1, 0), -1);
    // 2000000000 × 3 lies beyond the range of a 32-bit int, so the product must be formed in a
    // wider type before the division by 4.
    EXPECT_EQ(launcher::MulDiv(2000000000, 3, 4), 1500000000);  // no 32-bit overflow
}

}  // namespace
