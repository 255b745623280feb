// The SDL backend's start-up environment (no compose table, no input method server, no session
// bus looked for where none is advertised) is only for SDL's own start: the game's process has
// the user's environment back once its window is open, and a program that the game starts (the
// launcher) sees the user's environment whenever it is started. Run on SDL's dummy drivers.
// Where no display can be opened, no window opens, unless a driver that shows nothing is asked
// for by name.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "TestSupport.h"
#include "plat/backend.h"
#include "plat/sdl.h"

namespace {

struct Variable {
    const char* name;
    const char* value;  // nullptr: unset
};

// The user's environment for these tests: an input method server named, no compose file and no
// session bus given.
const Variable kUser[] = {
    {"XMODIFIERS", "@im=vorntest"},
    {"XCOMPOSEFILE", nullptr},
    {"DBUS_SESSION_BUS_ADDRESS", nullptr},
    {"XDG_RUNTIME_DIR", nullptr},
};

void setUserEnvironment() {
    for (const Variable& v : kUser) {
        if (v.value)
            setenv(v.name, v.value, 1);
        else
            unsetenv(v.name);
    }
}

std::string expectedDump() {
    std::string text;
    for (const Variable& v : kUser) text += std::string(v.name) + "=" + (v.value ? v.value : "<unset>") + "\n";
    return text;
}

// A program that writes the variables as it sees them into env.txt, then renames it into place.
std::string writeDumpProgram(const testsupport::TempDir& dir) {
    std::string script = "#!/bin/sh\n: > env.part\n";
    for (const Variable& v : kUser)
        script += std::string("echo \"") + v.name + "=${" + v.name + "-<unset>}\" >> env.part\n";
    script += "mv env.part env.txt\n";
    std::string path = dir.file("dump-env");
    testsupport::writeFile(path, script);
    ::chmod(path.c_str(), 0755);
    return path;
}

std::string waitForDump(const testsupport::TempDir& dir) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!testsupport::fileExists(dir.file("env.txt"))) {
        if (std::chrono::steady_clock::now() > end) return "<no dump>";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return testsupport::readFile(dir.file("env.txt"));
}

std::string seenHere() {
    std::string text;
    for (const Variable& v : kUser) {
        const char* value = std::getenv(v.name);
        text += std::string(v.name) + "=" + (value ? value : "<unset>") + "\n";
    }
    return text;
}

TEST(SdlStartUp, AProgramStartedBeforeAnyWindowSeesTheUsersEnvironment) {
    testsupport::TempDir dir;
    setUserEnvironment();
    std::string program = writeDumpProgram(dir);
    plat::sdl::install();
    ASSERT_TRUE(plat::backend().startProgram(program, "", dir.path()));
    EXPECT_EQ(waitForDump(dir), expectedDump());
}

TEST(SdlStartUp, TheUsersEnvironmentIsBackOnceTheWindowIsOpen) {
    testsupport::TempDir dir;
    setUserEnvironment();
    plat::sdl::install();
    plat::NativeWindowDesc desc;
    desc.title = "SdlStartUp";
    desc.width = 640;
    desc.height = 480;
    ASSERT_TRUE(plat::backend().openWindow(desc));
    EXPECT_EQ(seenHere(), expectedDump());
    std::string program = writeDumpProgram(dir);
    ASSERT_TRUE(plat::backend().startProgram(program, "", dir.path()));
    EXPECT_EQ(waitForDump(dir), expectedDump());
    plat::backend().closeWindow();
}

// A display that no server serves, and no other way to one.
void noDisplay() {
    setenv("DISPLAY", ":65000", 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("XDG_RUNTIME_DIR");
}

plat::NativeWindowDesc windowDesc() {
    plat::NativeWindowDesc desc;
    desc.title = "SdlStartUp";
    desc.width = 640;
    desc.height = 480;
    return desc;
}

TEST(SdlStartUp, NoWindowOpensWhereNoDisplayCanBeOpened) {
    noDisplay();
    unsetenv("SDL_VIDEODRIVER");
    plat::sdl::install();
    EXPECT_FALSE(plat::backend().openWindow(windowDesc()));
    EXPECT_FALSE(plat::backend().openWindow(windowDesc())) << "asked again";
}

TEST(SdlStartUp, ADriverThatShowsNothingServesWhenAskedForByName) {
    noDisplay();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    plat::sdl::install();
    ASSERT_TRUE(plat::backend().openWindow(windowDesc()));
    plat::backend().closeWindow();
}

}  // namespace
