// The screen the panel tests draw on: a headless host with the fixed-metric test font and a
// record of text calls, a window whose client area lies off the screen's corner (so that every
// cursor read goes through the client conversion), the renderer in window mode published to
// the panels, and packages written with the demo's package writer.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Graph.h"
#include "Log.h"
#include "Panel.h"
#include "PackageWriter.h"
#include "RenderFixtures.h"
#include "Sound.h"
#include "TestSupport.h"
#include "WavWriter.h"
#include "plat/headless.h"
#include "plat/headless_audio.h"
#include "plat/window.h"

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

struct PanelScreen {
    static constexpr int kWindowX = 40, kWindowY = 30;

    testsupport::TempDir dir;
    plat::headless::Host& host = plat::headless::install();
    plat::headless::AudioHost& audio = plat::headless::audio();
    plat::WindowHandle window = nullptr;
    CGraph graph;

    explicit PanelScreen(bool syntheticFont = true) {
        host.display.syntheticFont = syntheticFont;
        host.display.recordText = true;
        plat::WindowClass wc;
        wc.name = "VoZEDI";
        wc.proc = &plat::defWindowProc;
        plat::registerWindowClass(wc);
        window = plat::createWindow("VoZEDI", "Kestrune", plat::WindowStyle::Overlapped, kWindowX, kWindowY, 640, 480);
        plat::showWindow(window, true);
        EXPECT_TRUE(graph.InitDDraw(1));
        CPanel::s_pGraph = &graph;
        CButton::s_pGraph = &graph;
        CButton::s_pOverSound = nullptr;
        CSound::ReleaseDirectSound();
        CSound::SetEnabled(false);
    }
    ~PanelScreen() {
        CPanel::s_pGraph = nullptr;
        CButton::s_pGraph = nullptr;
        CButton::s_pOverSound = nullptr;
        CSound::ReleaseDirectSound();
        CSound::SetEnabled(false);
    }

    // The cursor over view point (x, y).
    void cursorAt(int x, int y) { host.cursor = plat::Point{x + kWindowX, y + kWindowY}; }

    void writePackage(const std::string& file, const Entries& entries) {
        testsupport::writeFile(dir.file(file), tools::packageBytes(tools::treeFromEntries(entries)));
    }
    // The ui package of the renderer.
    void writeUi(const Entries& entries) {
        writePackage("ui.qpk", entries);
        std::snprintf(graph.m_szPackage[PACKAGE_UI], sizeof graph.m_szPackage[PACKAGE_UI], "%s", "ui.qpk");
    }
    // Sound on, with the given effects in sound/.
    void soundOn(const std::vector<std::string>& effects) {
        ASSERT_TRUE(CSound::InitDirectSound(nullptr));
        std::filesystem::create_directories(dir.file("sound"));
        plat::wav::Format format{plat::wav::kPcm, 1, 11025, 11025, 1, 8};
        for (const std::string& name : effects)
            testsupport::writeFile(dir.file("sound/" + name), tools::writeWav(format, std::string(2000, '\x90')));
    }

    std::vector<plat::TextRecord>& texts() { return host.display.texts; }
    plat::Surface* back() { return graph.m_pSurface[SURFACE_BACK]; }
    std::uint16_t pixel(int x, int y) { return back()->rowPointer(y)[x]; }
    std::string log() const { return testsupport::readFile(dir.file(CLog::kFileName)); }
};

// A one-colour picture with magenta corners of 2x2 pixels.
inline std::string solidPicture(int w, int h, plat::Colour colour) {
    return pictureBmp(w, h, [=](int x, int y) {
        const bool corner = (x < 2 || x >= w - 2) && (y < 2 || y >= h - 2);
        return corner ? plat::rgb(255, 0, 255) : colour;
    });
}

inline std::uint16_t to565(plat::Colour c) { return plat::PixelFormat::rgb565().fromColour(c); }

}  // namespace
