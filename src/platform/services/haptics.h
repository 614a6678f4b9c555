#pragma once
// Haptic pulses, as the game asks for them, and the one switch that silences them all.

namespace parklot {

enum class HapticPattern { Selection, Failure, Success, RigidImpact, SoftImpact };

class HapticsService {
 public:
  virtual ~HapticsService() = default;

  // Plays nothing while the service is switched off.
  virtual void Play(HapticPattern pattern) = 0;
  virtual void SetActive(bool active) = 0;
  virtual bool active() const = 0;
};

}  // namespace parklot
