// MVDShowInstance: the music player behind MVDShow, over a music stream of the platform layer.
// The game creates one with CreateMVDShow, opens a file of the folder "music\" and plays it
// looping; the stream's completion arrives as UM_GRAPHNOTIFY at the window, whose procedure
// calls HandleEvent, which rewinds the music or, without loop, releases the player.
#pragma once

#include <cstdint>
#include <memory>

#include "MVDShow.h"
#include "plat/audio.h"

class MVDShowInstance : public MVDShow {
public:
    MVDShowInstance();
    ~MVDShowInstance() override;

    MVDShowInstance(const MVDShowInstance&) = delete;
    MVDShowInstance& operator=(const MVDShowInstance&) = delete;

    bool Open(plat::WindowHandle hWnd, const char* path) override;
    bool Pause() override;
    bool Resume() override;
    bool Stop() override;
    bool IsPlaying() override;
    bool Close() override;
    bool Play(plat::WindowHandle hWnd, bool loop) override;
    const char* GetErrorText() override;
    bool HandleEvent() override;
    void Release() override;

    // States of m_nState.
    static constexpr int kNone = 0;
    static constexpr int kPlaying = 1;
    static constexpr int kStopped = 2;
    static constexpr int kPaused = 3;

    int GetState() const { return m_nState; }
    bool IsLoaded() const { return m_bLoaded; }

private:
    void SetErrorText(const char* text);
    bool Rewind();

    // The stream is the whole graph; the control, event and seeking sides are the same stream
    // and are null exactly when nothing is open. A stream has no video window.
    std::unique_ptr<plat::MusicStream> m_pGraph;
    plat::MusicStream* m_pMediaControl = nullptr;
    plat::MusicStream* m_pMediaEvent = nullptr;
    plat::MusicStream* m_pMediaSeeking = nullptr;

    char m_szErrorText[1024];
    bool m_bAudioOnly = false;
    bool m_bLoaded = false;
    bool m_bLoop = false;
    int m_nState = kNone;
    std::int64_t m_llPosition = 0;  // saved by Pause, 100-ns units
};
