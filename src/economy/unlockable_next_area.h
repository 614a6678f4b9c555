#pragma once
// The gate at the end of an area. Buying it ends the area: the level is reported completed,
// the stored area and played-level counters move on, and the next area's scene loads behind
// the HUD's cover. After the last area the store is wiped and only what the player keeps
// (money, played levels, settings, bought-slot count, the two time stamps) is written back,
// so the areas start over with both tutorials done.
//
// The gate's collider sits on its own object, so the gate itself takes the tap.

#include "platform/object.h"
#include "platform/ui.h"

namespace parklot {

class UnlockableNextArea : public Component {
 public:
  static constexpr float kShrinkSeconds = 0.3f;
  static constexpr float kTransitionSeconds = 1.0f;

  Label* txtPrice = nullptr;
  bool hideOnAwake = true;
  float price = 0;

  // Ends the area without charging anything; the gate's tap calls it after payment. An area
  // ends once: later calls while the next scene is on its way are turned away.
  void OnLevelUpTrigger();

 protected:
  void OnCreate() override;
  void OnFirstFrame() override;
  void OnTapped() override;

 private:
  void ShowPrice();

  bool ending_ = false;
};

}  // namespace parklot
