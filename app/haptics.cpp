/*
 * Turns haptic patterns into rumbles on a single game controller. Play sends to the one held open,
 * if there is one and haptics are active; Handle follows SDL's device events, so a lost controller
 * is closed and another connected one can take over.
 */
#include "haptics.h"

namespace parklot::app {
namespace {

// Strengths of the two motors, 0 to 0xFFFF, and the length in milliseconds.
struct Rumble {
  Uint16 low;
  Uint16 high;
  Uint32 ms;
};

Rumble RumbleOf(HapticPattern pattern) {
  switch (pattern) {
    case HapticPattern::Selection: return {0x2000, 0x6000, 40};
    case HapticPattern::Failure: return {0xC000, 0x4000, 180};
    case HapticPattern::Success: return {0x5000, 0xA000, 90};
    case HapticPattern::RigidImpact: return {0xA000, 0x8000, 60};
    case HapticPattern::SoftImpact: return {0x4000, 0x2000, 50};
  }
  return {0, 0, 0};
}

}  // namespace

ControllerHaptics::ControllerHaptics() { OpenFirst(); }

ControllerHaptics::~ControllerHaptics() {
  if (controller_) SDL_GameControllerClose(controller_);
}

void ControllerHaptics::OpenFirst() {
  // A controller that fails to open leaves controller_ null, so the search goes on to the next.
  for (int i = 0; i < SDL_NumJoysticks() && !controller_; ++i) {
    if (SDL_IsGameController(i)) controller_ = SDL_GameControllerOpen(i);
  }
}

void ControllerHaptics::Play(HapticPattern pattern) {
  if (!active_ || !controller_) return;
  const Rumble r = RumbleOf(pattern);
  SDL_GameControllerRumble(controller_, r.low, r.high, r.ms);
}

// For a removal `which` is an instance id, not a device index, hence the comparison with the open
// joystick's id.
void ControllerHaptics::Handle(const SDL_Event& event) {
  if (event.type == SDL_CONTROLLERDEVICEADDED && !controller_) {
    OpenFirst();
  } else if (event.type == SDL_CONTROLLERDEVICEREMOVED && controller_ &&
             event.cdevice.which == SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller_))) {
    SDL_GameControllerClose(controller_);
    controller_ = nullptr;
    OpenFirst();
  }
}

}  // namespace parklot::app
