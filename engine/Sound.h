// CSound: one sound effect (a WAV file of the folder "sound\") in one static buffer of the
// audio device, played once per request. All objects share the process-wide device and one
// enabled flag; with sound switched off every load and play quietly does nothing.
#pragma once

#include <cstddef>
#include <memory>

#include "plat/audio.h"
#include "plat/window.h"

class CLog;

// The longest sound or music file name that data may give: its folder ("sound\" or "music\")
// and the name are formatted into 52 bytes.
inline constexpr std::size_t kMaxMediaName = 45;

class CSound {
public:
    CSound();
    ~CSound();

    CSound(const CSound&) = delete;
    CSound& operator=(const CSound&) = delete;

    // Opens the audio device once; true at once when it is open or sound is switched on
    // already. A failure switches sound off.
    static bool InitDirectSound(plat::WindowHandle hWnd);
    // Closes the device when it is open; every loaded buffer goes silent.
    static void ReleaseDirectSound();
    static void SetEnabled(bool enabled);

    // Loads a canonical 44-byte-header PCM WAV file into a new buffer (replacing the old one).
    // True without doing anything while sound is off.
    bool Load(const char* path);
    // -1 plays the effect as a loop, anything else once; nothing while sound is off, nothing is
    // loaded, or the effect still sounds.
    void Play(int flags);

    // Process-wide state.
    static bool s_bInitialized;  // the device is open
    static bool s_bEnabled;      // sound is switched on

    // The loaded buffer, or null.
    plat::SoundBuffer* GetBuffer() const { return m_pBuffer.get(); }

private:
    CLog* m_pLog;
    std::unique_ptr<plat::SoundBuffer> m_pBuffer;
};
