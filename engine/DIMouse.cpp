// The mouse buttons, polled.
#include "DIMouse.h"

// Nothing is made here; Create builds the input objects and the destructor calls Release.
CDIMouse::CDIMouse() = default;

CDIMouse::~CDIMouse() { Release(); }

// Release comes first, so calling Create again replaces the devices. A failing step returns its
// negative result at once and leaves the objects built so far for Release to free. Buffering takes
// 16 events unless bNoBuffer is set.
plat::InputResult CDIMouse::Create(plat::WindowHandle hWnd, bool bForeground, bool bExclusive, bool bNoBuffer) {
    Release();
    m_pDI = plat::MouseInput::create();
    if (!m_pDI) return plat::DIERR_GENERIC;
    plat::InputResult hr = m_pDI->createMouse(m_pMouse);
    if (hr < 0) return hr;
    hr = m_pMouse->setDataFormat();
    if (hr < 0) return hr;
    hr = m_pMouse->setCooperativeLevel(hWnd, bForeground, bExclusive);
    if (hr < 0) return hr;
    if (!bNoBuffer) {
        hr = m_pMouse->setBufferSize(16);
        if (hr < 0) return hr;
    }
    m_pMouse->acquire();  // may fail while the window lacks the focus; polls acquire again
    return plat::DI_OK;
}

bool CDIMouse::IsButtonDown(int button) {
    if (!m_pMouse) return false;
    plat::MouseState state;
    // The high bit of a button byte means held. A failed read asks for the device again as long as
    // the input is reported lost, and this poll answers not pressed.
    if (m_pMouse->getState(state) < 0) {
        plat::InputResult hr;
        do {
            hr = m_pMouse->acquire();
        } while (hr == plat::DIERR_INPUTLOST);
        return false;  // answered from the zeroed state
    }
    return (state.buttons[button] & 0x80) != 0;
}

bool CDIMouse::IsLButtonDown() { return IsButtonDown(0); }

bool CDIMouse::IsRButtonDown() { return IsButtonDown(1); }

void CDIMouse::Release() {
    if (m_pMouse) m_pMouse->unacquire();
    m_pMouse.reset();
    m_pDI.reset();
}
