// MVDShow: the media-player interface through which the game plays its looping music, and the
// factory that makes the one implementation. Completion reaches the game as UM_GRAPHNOTIFY
// posted to the main window, whose procedure calls HandleEvent.
#pragma once

#include "plat/window.h"

class MVDShow {
public:
    virtual ~MVDShow() = default;
    virtual bool Open(plat::WindowHandle hWnd, const char* path) = 0;
    virtual bool Pause() = 0;
    virtual bool Resume() = 0;
    virtual bool Stop() = 0;
    virtual bool IsPlaying() = 0;
    virtual bool Close() = 0;
    virtual bool Play(plat::WindowHandle hWnd, bool loop) = 0;
    virtual const char* GetErrorText() = 0;
    virtual bool HandleEvent() = 0;
    virtual void Release() = 0;
};

MVDShow* CreateMVDShow();
