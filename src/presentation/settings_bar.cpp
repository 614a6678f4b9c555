/*
 * Connects the three setting buttons to the audio manager and opens or closes the panel. The icons
 * are drawn first from the manager's toggles and later from what each flip returns, so the panel
 * keeps no copy of the settings.
 */
#include "presentation/settings_bar.h"

#include "platform/host.h"
#include "platform/log.h"
#include "presentation/audio_manager.h"

namespace parklot {
namespace {

void ShowIcon(Image* image, bool on, const std::string& onSprite, const std::string& offSprite) {
  if (image) image->sprite = on ? onSprite : offSprite;
}

// The flips live on the scene's audio manager; without one a click changes nothing.
AudioManager* Manager() {
  if (!AudioManager::instance) log::Error("SettingsBar: no AudioManager in the scene, so the setting is not changed");
  return AudioManager::instance;
}

}  // namespace

void SettingsBar::OnFirstFrame() {
  if (btnSound) btnSound->AddListener([this] { ToggleSound(); });
  if (btnMusic) btnMusic->AddListener([this] { ToggleMusic(); });
  if (btnVibration) btnVibration->AddListener([this] { ToggleVibration(); });
  // A toggle value of 0 means on here, while the flip methods' results are passed on directly as
  // "on".
  ShowIcon(imgSound, AudioManager::SoundToggle() == 0, soundOn, soundOff);
  ShowIcon(imgMusic, AudioManager::MusicToggle() == 0, musicOn, musicOff);
  ShowIcon(imgVibration, AudioManager::VibrationToggle() == 0, vibrationOn, vibrationOff);
}

void SettingsBar::ToggleSound() {
  // Without a manager the icon stays as it is, matching the unchanged setting.
  if (auto* manager = Manager()) ShowIcon(imgSound, manager->ToggleSound(), soundOn, soundOff);
}

void SettingsBar::ToggleMusic() {
  if (auto* manager = Manager()) ShowIcon(imgMusic, manager->ToggleMusic(), musicOn, musicOff);
}

void SettingsBar::ToggleVibration() {
  if (auto* manager = Manager()) ShowIcon(imgVibration, manager->ToggleVibration(), vibrationOn, vibrationOff);
}

void SettingsBar::ToggleOpen() {
  const bool wasOpen = isOpen;
  // Flips at the tap, not when the move ends, so a quick second tap turns the panel back.
  isOpen = !isOpen;
  GameObject& panel = gameObject();
  // A second tap while a move runs first jumps that move to its end.
  host().tweens().Kill(&panel, true);
  // Read after the running move was completed, so x and z keep their resting values.
  glm::vec3 goal = panel.localScale();
  goal.y = wasOpen ? 0.0f : 1.0f;
  host().tweens().Scale(panel, goal, kToggleSeconds);
}

}  // namespace parklot
