#pragma once
// Haptics on the desktop: a short rumble on a connected game controller, nothing when none
// is connected. Controllers may come and go while the game runs.

#include "platform/services/haptics.h"

#include <SDL.h>

namespace parklot::app {

class ControllerHaptics final : public HapticsService {
 public:
  ControllerHaptics();
  ~ControllerHaptics() override;
  ControllerHaptics(const ControllerHaptics&) = delete;
  ControllerHaptics& operator=(const ControllerHaptics&) = delete;

  void Play(HapticPattern pattern) override;
  void SetActive(bool active) override { active_ = active; }
  bool active() const override { return active_; }

  // Controller connected or removed.
  void Handle(const SDL_Event& event);
  bool connected() const { return controller_ != nullptr; }

 private:
  void OpenFirst();

  SDL_GameController* controller_ = nullptr;
  bool active_ = true;
};

}  // namespace parklot::app
