// CDIMouse: whether the left or right mouse button is held at the moment of the call, polled
// by play frames so that holding a button keeps acting. A lost device reads as not pressed
// and is acquired again for the next poll.
#pragma once

#include <memory>

#include "plat/mouse.h"
#include "plat/window.h"

class CDIMouse {
public:
    CDIMouse();
    ~CDIMouse();
    CDIMouse(const CDIMouse&) = delete;
    CDIMouse& operator=(const CDIMouse&) = delete;

    // Negative = failure (the failing step's result); 0 success.
    plat::InputResult Create(plat::WindowHandle hWnd, bool bForeground, bool bExclusive, bool bNoBuffer);
    bool IsLButtonDown();
    bool IsRButtonDown();
    void Release();

private:
    bool IsButtonDown(int button);

    std::unique_ptr<plat::MouseInput> m_pDI;
    std::unique_ptr<plat::MouseDevice> m_pMouse;
};
