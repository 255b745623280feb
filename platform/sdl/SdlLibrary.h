// SDL2 and SDL2_mixer, opened at run time on a thread of their own that starts when the backend
// is installed. SDL2 brings some forty libraries with it (sound servers and their codecs,
// Wayland, systemd), whose mapping and relocation before main took about a fifth of the way to
// the first frame; opened beside the building of the game object, they are ready by the time
// the window is asked for. The mixer is opened after SDL2 on the same thread (its own fifty
// libraries would otherwise hold SDL2 up behind the loader's lock).
//
// The backend names SDL's functions as usual: inside plat::sdl those names are the slots of the
// table below, filled once the library is open. Every path to them first waits for the library
// (sdlStarted(), mixer()), and the table is written before that wait ends.
#pragma once

#include <SDL.h>

namespace plat::sdl {

#define VORN_SDL_FUNCTIONS(X)                                                                          \
    X(SDL_AudioStreamAvailable) X(SDL_AudioStreamFlush) X(SDL_AudioStreamGet) X(SDL_AudioStreamPut)    \
    X(SDL_CreateColorCursor)                                                                           \
    X(SDL_CreateRGBSurfaceWithFormatFrom) X(SDL_CreateRenderer) X(SDL_CreateTexture)                   \
    X(SDL_CreateWindow) X(SDL_DestroyRenderer) X(SDL_DestroyTexture) X(SDL_DestroyWindow)              \
    X(SDL_FlushEvents) X(SDL_FreeAudioStream) X(SDL_FreeCursor) X(SDL_FreeSurface)                     \
    X(SDL_GetCurrentVideoDriver)                                                                       \
    X(SDL_GetDefaultCursor)                                                                            \
    X(SDL_GetDesktopDisplayMode) X(SDL_GetError) X(SDL_GetGlobalMouseState) X(SDL_GetMouseFocus)       \
    X(SDL_GetMouseState) X(SDL_GetTicks64) X(SDL_GetWindowFlags) X(SDL_GetWindowID)                    \
    X(SDL_GetWindowPosition) X(SDL_GetWindowSize) X(SDL_HideWindow) X(SDL_Init) X(SDL_InitSubSystem)   \
    X(SDL_LockTexture) X(SDL_NewAudioStream) X(SDL_PollEvent) X(SDL_PumpEvents) X(SDL_PushEvent)       \
    X(SDL_Quit)                                                                                        \
    X(SDL_QuitSubSystem) X(SDL_RaiseWindow) X(SDL_RegisterEvents) X(SDL_RenderClear) X(SDL_RenderCopy) \
    X(SDL_RenderLogicalToWindow) X(SDL_RenderPresent) X(SDL_RenderSetLogicalSize)                      \
    X(SDL_RenderWindowToLogical) X(SDL_SetCursor) X(SDL_SetHint) X(SDL_SetHintWithPriority)            \
    X(SDL_SetRenderDrawColor) X(SDL_SetWindowFullscreen) X(SDL_SetWindowIcon) X(SDL_ShowCursor)         \
    X(SDL_ShowMessageBox)                                                                              \
    X(SDL_ShowWindow) X(SDL_UnlockTexture) X(SDL_WaitEvent) X(SDL_WaitEventTimeout)                    \
    X(SDL_WarpMouseGlobal) X(SDL_WarpMouseInWindow) X(SDL_free) X(SDL_malloc)

struct SdlFunctions {
#define VORN_SDL_SLOT(name) decltype(&::name) name = nullptr;
    VORN_SDL_FUNCTIONS(VORN_SDL_SLOT)
#undef VORN_SDL_SLOT
};

extern SdlFunctions g_sdl;

#define VORN_SDL_NAME(name) inline auto& name = g_sdl.name;
VORN_SDL_FUNCTIONS(VORN_SDL_NAME)
#undef VORN_SDL_NAME

// Starts the loading thread (once), after setting the environment that SDL's start reads (no
// session bus looked for where none is advertised, no compose table, no input method server).
// Call it before any other thread runs.
void startLoadingLibraries();
// Puts that environment back as it was: once the display connection stands, and before a
// program is started.
void restoreStartUpEnvironment();
// Waits for SDL2, then starts it once (its hints, SDL_Init); false when it could not be opened
// or started. Called on the window thread.
bool sdlStarted();
// SDL_Quit, when SDL was started.
void quitSdl();
// Waits for the loading thread to end (SDL2 and the mixer). Called on the window thread.
void waitForLibraries();

// SdlAudio.cpp: opens SDL2_mixer and fills its table; runs on the loading thread.
void loadMixer();

}  // namespace plat::sdl
