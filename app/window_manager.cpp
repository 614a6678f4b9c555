#include "window_manager.h"

#include <SDL_syswm.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>

namespace parklot::app {
namespace {

// A window a window manager once named may be gone: asking about it raises BadWindow, which
// Xlib's default handler answers by ending the process.
bool caught_error = false;
int CatchError(Display*, XErrorEvent*) {
  caught_error = true;
  return 0;
}

// The window a WINDOW property of `owner` names; 0 when it has none.
::Window WindowNamedBy(Display* display, ::Window owner, Atom property) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  ::Window named = 0;
  if (XGetWindowProperty(display, owner, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &left, &data) ==
          Success &&
      data) {
    // Xlib hands 32-bit items out as longs.
    if (type == XA_WINDOW && format == 32 && count == 1) std::memcpy(&named, data, sizeof named);
    XFree(data);
  }
  return named;
}

bool RootListsAtom(Display* display, ::Window root, Atom wanted) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  bool found = false;
  const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
  if (XGetWindowProperty(display, root, supported, 0, 4096, False, XA_ATOM, &type, &format, &count, &left, &data) ==
          Success &&
      data) {
    if (type == XA_ATOM && format == 32) {
      for (unsigned long i = 0; i < count && !found; ++i) {
        Atom atom = 0;
        std::memcpy(&atom, data + i * sizeof(Atom), sizeof atom);
        found = atom == wanted;
      }
    }
    XFree(data);
  }
  return found;
}

}  // namespace

bool DesktopDoesFullscreen(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  Display* display = info.info.x11.display;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, info.info.x11.window, &attributes)) return true;
  const ::Window root = attributes.root;

  XSync(display, False);
  caught_error = false;
  auto* previous = XSetErrorHandler(CatchError);
  // A window manager names a window of its own on the root, and that window names itself;
  // one that has exited leaves the root naming a window that is gone.
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  const ::Window manager = WindowNamedBy(display, root, check);
  bool running = manager != 0 && WindowNamedBy(display, manager, check) == manager;
  XSync(display, False);
  running = running && !caught_error;
  XSetErrorHandler(previous);
  return running && RootListsAtom(display, root, XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
}

}  // namespace parklot::app
