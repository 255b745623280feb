#include "MVDShowInstance.h"

#include <cstring>

#include "plat/file.h"

namespace {
// The window message that a stream posts for each queued event (WM_USER + 0x99).
constexpr std::uint32_t kGraphNotify = plat::WM_USER + 0x99;
// Paths longer than this do not fit the wide-character buffer that names the file.
constexpr std::size_t kMaxPath = 260;
}  // namespace

MVDShow* CreateMVDShow() { return new MVDShowInstance(); }

MVDShowInstance::MVDShowInstance() { std::memset(m_szErrorText, 0, sizeof m_szErrorText); }

MVDShowInstance::~MVDShowInstance() { Release(); }

void MVDShowInstance::SetErrorText(const char* text) {
    std::memset(m_szErrorText, 0, sizeof m_szErrorText);
    std::strncpy(m_szErrorText, text, sizeof m_szErrorText - 1);
}

bool MVDShowInstance::Rewind() { return m_pMediaSeeking && m_pMediaSeeking->setPosition(0); }

bool MVDShowInstance::Open(plat::WindowHandle hWnd, const char* path) {
    Release();
    // Names come from data: a path that would leave the game's folder is not opened.
    if (path && std::strlen(path) < kMaxPath && plat::isContainedName(path)) m_pGraph = plat::MusicStream::open(path);
    if (!m_pGraph) {
        SetErrorText("RenderFile Failed!");
        return false;
    }
    m_pMediaControl = m_pGraph.get();
    m_pMediaEvent = m_pGraph.get();
    m_pMediaSeeking = m_pGraph.get();
    // No video window: the medium is audio only.
    m_bAudioOnly = !m_pGraph->hasVideo();
    m_pMediaEvent->setNotify(hWnd, kGraphNotify);
    m_bLoaded = true;
    return true;
}

bool MVDShowInstance::Pause() {
    if (!m_pMediaControl) {
        SetErrorText("No Media!");
        return false;
    }
    if (m_nState != kPlaying) return false;
    m_pMediaControl->pause();
    m_pMediaSeeking->position(m_llPosition);
    m_nState = kPaused;
    return true;
}

bool MVDShowInstance::Resume() {
    if (!m_pMediaControl || m_nState != kPaused) {
        SetErrorText("m_pMediaControl==null");
        return false;
    }
    m_pMediaSeeking->setPosition(m_llPosition);
    m_pMediaControl->run();
    m_nState = kPlaying;
    return true;
}

bool MVDShowInstance::Stop() {
    if (!m_pMediaControl) {
        SetErrorText("No Media!");
        return false;
    }
    Rewind();
    m_pMediaControl->pause();
    m_nState = kStopped;
    return true;
}

bool MVDShowInstance::IsPlaying() { return m_nState == kPlaying; }

bool MVDShowInstance::Close() {
    if (!m_pMediaControl) {
        SetErrorText("No Media!");
        return false;
    }
    if (!m_pMediaControl->stop()) return false;
    Rewind();
    Release();
    return true;
}

bool MVDShowInstance::Play(plat::WindowHandle /*hWnd*/, bool loop) {
    if (!m_bLoaded) {
        SetErrorText("Media haven't loaded!");
        return false;
    }
    // Streams are audio only: there is no video to place over the owner window.
    Rewind();
    if (!m_pMediaControl->run()) {
        SetErrorText("Run Failed!");
        return false;
    }
    m_bLoop = loop;
    m_nState = kPlaying;
    return true;
}

const char* MVDShowInstance::GetErrorText() { return m_szErrorText; }

bool MVDShowInstance::HandleEvent() {
    if (!m_pMediaEvent || !m_pMediaSeeking) return false;
    long code = 0;
    while (m_pMediaEvent->nextEvent(code)) {
        if (code != plat::kMusicComplete) continue;
        if (!m_bLoop) {
            // The music ends.
            Release();
            return true;
        }
        if (!Rewind()) {
            if (!m_pMediaControl->stop() || !m_pMediaControl->run()) return false;
        }
    }
    return true;
}

void MVDShowInstance::Release() {
    if (m_pMediaControl) m_pMediaControl->stop();
    m_pMediaControl = nullptr;
    m_pMediaSeeking = nullptr;
    m_pMediaEvent = nullptr;
    m_pGraph.reset();  // drops the events it still had
    m_bLoaded = false;
    m_bLoop = false;
    m_nState = kNone;
}
