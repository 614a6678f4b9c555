#pragma once
// The drop-down settings panel of the HUD: one button per setting, each showing an "on" or
// "off" icon. The panel opens and closes by scaling its height.

#include "platform/object.h"
#include "platform/ui.h"

#include <string>

namespace parklot {

class SettingsBar : public Component {
 public:
  static constexpr float kToggleSeconds = 0.2f;

  std::string vibrationOn;
  std::string vibrationOff;
  std::string soundOn;
  std::string soundOff;
  std::string musicOn;
  std::string musicOff;
  Button* btnMusic = nullptr;
  Image* imgMusic = nullptr;
  Button* btnVibration = nullptr;
  Image* imgVibration = nullptr;
  Button* btnSound = nullptr;
  Image* imgSound = nullptr;
  bool isOpen = false;

  // Bound by the scene to the HUD's settings button.
  void ToggleOpen();

  // The buttons' click handlers.
  void ToggleSound();
  void ToggleMusic();
  void ToggleVibration();

 protected:
  void OnFirstFrame() override;
};

}  // namespace parklot
