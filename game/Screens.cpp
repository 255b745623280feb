// Screens the game builds once and then shows through the frame states: the result screen, the
// credits screen and the screenshot of the back buffer.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Game.h"
#include "Graph.h"
#include "Ini.h"
#include "Log.h"
#include "Panel.h"
#include "Role.h"
#include "plat/dc.h"
#include "plat/file.h"
#include "plat/gbk.h"
#include "plat/jpeg.h"
#include "plat/surface.h"

namespace {

// Ranks are looked up from the highest number down; a count beyond this would only make the
// lookup scan the INI file for nothing.
constexpr int kMaxRanks = 1000;

#ifndef VORN_WEB_HOST
#error "VORN_WEB_HOST must name the web server of the demo's pages"
#endif

// The closing paragraph of the result screen: two line breaks, then one line that thanks the
// player and names the demo's page on the build's web server.
constexpr const char* kResultClosing = "\n\nThank you for playing! Visit Kestrune at http://" VORN_WEB_HOST "/en/start.asp";

int SaturatedScore(const SRoleAttr& a, int kills) {
    const long long score = static_cast<long long>(a.m_nMoney) + 10LL * kills + 100LL * a.m_nLevel;
    return static_cast<int>(std::clamp<long long>(score, INT_MIN, INT_MAX));
}

}  // namespace

std::string CGame::RankTitle(CIni& ini, int score, CLog* log) {
    int count = ini.GetInt("result", "count");
    if (count > kMaxRanks) {
        if (log) log->Write("game.ini [result] count %d held to %d", count, kMaxRanks);
        count = kMaxRanks;
    }
    for (int i = count; i >= 1; --i) {
        const std::string upper = "upper" + std::to_string(i), lower = "lower" + std::to_string(i);
        if (ini.GetInt("result", lower.c_str()) <= score && score <= ini.GetInt("result", upper.c_str())) {
            const std::string key = "name" + std::to_string(i);
            char* name = ini.GetString("result", key.c_str());
            std::string title = name;
            delete[] name;
            return title;
        }
    }
    return {};
}

bool CGame::GameOver() {
    if (!m_pPlayer) {
        m_pLog->Write("GameOver: there is no player yet");
        return false;
    }
    SRoleAttr attr;
    m_pPlayer->GetAttributes(attr);
    const int score = SaturatedScore(attr, e_killCount);

    plat::Surface* back = m_pGraph->m_pSurface[SURFACE_BACK];
    plat::Surface* ground = m_pGraph->m_pSurface[SURFACE_GROUND];
    if (!ground || !CopyBackToTemp()) return false;

    CIni ini;
    if (!ini.Open("game.ini", m_szMainPack)) return false;
    char* endpic = ini.GetString("background", "endpic");
    std::string picRef = endpic;
    delete[] endpic;
    const std::string title = RankTitle(ini, score, m_pLog);
    int package = -1;
    char picture[256] = {};
    if (ParsePicRef(picRef.c_str(), package, picture) && package >= 0)
        m_pGraph->DrawBitmapOnSurface(package, picture, SURFACE_BACK, 0, 0, 0);
    else if (!picRef.empty() && picRef != "NULL")
        m_pLog->Write("game.ini endpic %s names no graphics package", picRef.c_str());

    m_pPlayer->GetAttributes(attr);
    char stats[256];
    std::snprintf(stats, sizeof stats,
                  "\nLevel: %d    Attack: %d    Defence: %d\nHit rate: %d    HP: %d    MP: %d    Killed enemy: %d",
                  attr.m_nLevel, attr.m_nAttack, attr.m_nDefence, attr.m_nHitRate, attr.m_nHPLimit, attr.m_nMPLimit,
                  e_killCount);
    std::string block = stats;
    block += "\n\nYour game result picture has been saved in the \"screenshot\" folder.";
    block += "\n\nPlease upload it to the official website of Pellmark Team to share with global players.";
    block += kResultClosing;
    const int lines = static_cast<int>(std::count(block.begin(), block.end(), '\n'));

    if (plat::DeviceContext* dc = back->getDC()) {
        plat::FontHandle body = plat::createFont(20, 400, "Segoe UI");
        dc->selectFont(body.get());
        const plat::TextMetrics tm = dc->textMetrics();
        const int h = tm.height + tm.externalLeading;
        const int top = (480 - h * lines) / 2;
        dc->setBkMode(plat::TRANSPARENT);
        dc->drawText(block.c_str(), -1, plat::Rect{0, top, 640, 480}, plat::DT_CENTER | plat::DT_WORDBREAK);

        plat::FontHandle big = plat::createFont(48, 400, "Segoe UI");
        dc->selectFont(big.get());
        dc->setTextAlign(plat::TA_CENTER);
        if (!title.empty()) {
            dc->setTextColour(plat::rgb(0, 0, 0));
            dc->textOut(322, top / 2 + 2, title.c_str(), static_cast<int>(title.size()));
            dc->setTextColour(plat::rgb(255, 0, 0));
            dc->textOut(320, top / 2, title.c_str(), static_cast<int>(title.size()));
        }

        dc->selectFont(body.get());
        const std::string line = "My Score: " + std::to_string(score);
        dc->setTextColour(plat::rgb(0, 0, 255));
        dc->textOut(320, top, line.c_str(), static_cast<int>(line.size()));
        dc->selectFont(nullptr);
        back->releaseDC(dc);
    }

    SaveScreenshot();
    if (m_szEndMusic[0]) m_bMusicStarted = 0;
    ground->bltFast(0, 0, *back, plat::Rect{0, 0, 640, 480}, 0);
    CopyTempToBack();
    StartFade(1, GS_ENDING);
    return true;
}

bool CGame::ShowCredits() {
    CIni ini;
    if (!ini.Open("credit.ini", m_szMainPack)) return false;

    char* pic = ini.GetString("credit", "pic");
    std::string picRef(pic, plat::gbkCutLength(pic, 31));  // the reference has room for 31 bytes
    delete[] pic;
    char* music = ini.GetString("credit", "music");
    std::size_t musicLen = plat::gbkCutLength(music, sizeof m_szCreditMusic - 1);
    if (musicLen < std::strlen(music)) m_pLog->Write("credit.ini music is longer than %d bytes and was cut", 29);
    std::memset(m_szCreditMusic, 0, sizeof m_szCreditMusic);
    std::memcpy(m_szCreditMusic, music, musicLen);
    delete[] music;
    if (m_szCreditMusic[0]) m_bMusicStarted = 0;
    char* content = ini.GetString("credit", "content");
    std::string text = content;
    delete[] content;
    for (char& c : text)
        if (c == '\\') c = '\n';
    int lines = ini.GetInt("credit", "contentLines");

    int package = -1;
    char name[256] = {};
    if (ParsePicRef(picRef.c_str(), package, name) && package >= 0)
        m_pGraph->DrawBitmapOnSurface(package, name, SURFACE_GROUND, 0, 0, 0);
    else if (picRef != "NULL" && !picRef.empty())
        m_pLog->Write("credit.ini pic %s names no graphics package", picRef.c_str());

    if (plat::Surface* ground = m_pGraph->m_pSurface[SURFACE_GROUND]) {
        if (plat::DeviceContext* dc = ground->getDC()) {
            plat::TextMetrics tm = dc->textMetrics();
            int h = tm.height + tm.externalLeading;
            // More lines than the screen holds would only push the text off it (and a huge
            // count would overflow): held to what fits.
            const int fit = h > 0 ? 480 / h : 0;
            if (lines < 0 || lines > fit) {
                m_pLog->Write("credit.ini contentLines %d held to 0..%d", lines, fit);
                lines = std::clamp(lines, 0, fit);
            }
            int top = (480 - h * lines) / 2;
            dc->setBkMode(plat::TRANSPARENT);
            dc->drawText(text.c_str(), -1, plat::Rect{0, top, 640, 480}, plat::DT_CENTER | plat::DT_WORDBREAK);
            ground->releaseDC(dc);
        }
    }

    StartFade(1, GS_CREDITS);
    std::string traceText = "credit:" + text + "\n";
    plat::trace(traceText.c_str());
    return true;
}

namespace {
constexpr int kMaxScreenshotSuffix = 1000;

// One row of the back buffer as the screenshot's blue, green, red bytes, with the byte split the
// screenshot has always used: low bits of blue, the middle byte for green, the high byte for
// red. The fuzz build leaves this innermost loop out of coverage (fuzz/pixel-rows.ignorelist).
[[gnu::noinline]] void ScreenshotRow(const std::uint16_t* __restrict row, std::uint8_t* __restrict out, int w) {
    for (int x = 0; x < w; ++x) {
        const unsigned p = row[x];
        out[x * 3 + 0] = static_cast<std::uint8_t>((p * 8) % 256);
        out[x * 3 + 1] = static_cast<std::uint8_t>((p / 8) % 256);
        out[x * 3 + 2] = static_cast<std::uint8_t>(p / 256);
    }
}
}  // namespace

bool CGame::SaveScreenshot() {
    if (m_pGraph->GetPixelMask() != PIXEL_MASK_565) return false;
    plat::Surface* back = m_pGraph->m_pSurface[SURFACE_BACK];
    if (!back) return false;

    plat::SystemTime t = plat::systemTimeUtc();
    char name[96];
    std::snprintf(name, sizeof name, "%d%d%d%d%d%d%d", t.year, t.month, t.day, t.hour + 8, t.minute, t.second,
                  t.milliseconds);
    // The current directory is the system's: the names are joined to it with slashes, so that
    // a backslash in a folder's name stays part of that name.
    const std::string stem = m_strCurDir + "/screenshot/" + name;

    const int w = back->width(), h = back->height();
    std::vector<std::uint8_t> bgr(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
    plat::LockedRect locked;
    if (back->lock(nullptr, locked) != plat::kSurfaceOk) return false;
    for (int y = 0; y < h; ++y)
        ScreenshotRow(locked.row(y), &bgr[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 3], w);
    back->unlock();

    std::string jpeg;
    if (!plat::encodeJpeg(bgr.data(), w, h, 75, jpeg)) {
        m_pLog->Write("screenshot: the picture could not be encoded");
        return false;
    }
    // The numbers of the name run together, so two shots can share a name: a taken name gets
    // "_1", "_2", ... before its extension instead of being overwritten.
    for (int n = 0; n < kMaxScreenshotSuffix; ++n) {
        const std::string path = stem + (n ? "_" + std::to_string(n) : std::string()) + ".jpg";
        switch (plat::writeNewFile(path, jpeg)) {
        case plat::NewFileResult::written:
            return true;
        case plat::NewFileResult::exists:
            continue;
        case plat::NewFileResult::failed:
            m_pLog->Write("screenshot: %s could not be written", path.c_str());
            return false;
        }
    }
    m_pLog->Write("screenshot: every name for %s is taken", stem.c_str());
    return false;
}
