#pragma once
// Whether the desktop carries out a request for full screen. On X11 that takes a running
// window manager that says it knows the full-screen state. Without one (a bare X server, a
// kiosk) the request goes unanswered, yet SDL still reports the screen's size for the
// window: the game would draw a screen-sized picture into its unchanged window, and map the
// pointer into that picture too.

#include <SDL.h>

namespace parklot::app {

// True off X11 (SDL's own full screen is trusted there), and on X11 with a live window
// manager that lists the full-screen state among those it supports.
bool DesktopDoesFullscreen(SDL_Window* window);

}  // namespace parklot::app
