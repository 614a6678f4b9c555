#pragma once
// The HUD button that offers the income boost for a rewarded advert and, while a boost runs,
// shows the time left instead. It announces every start and end of a boost; the cars listen
// and reprice themselves.

#include "platform/notification.h"
#include "platform/object.h"
#include "platform/ui.h"

#include <memory>
#include <string>

namespace parklot {

class IncomeBoostButton : public Component {
 public:
  static inline Notification<> OnBoostStarted;
  static inline Notification<> OnBoostEnded;

  static constexpr float kGrowSeconds = 0.3f;
  static constexpr double kTimerSeconds = 1;

  Button* btn = nullptr;
  GameObject* active = nullptr;
  Label* txtDescription = nullptr;
  Label* txtRemaining = nullptr;

  // Rebuilds the button for the boost's present state and grows it into view.
  void Show();
  // Starts the boost (again, from now, if one runs) and announces it.
  void ActivateBooster();

  // Whole seconds as "mm:ss": the minutes and seconds of the span, hours left out.
  static std::string FormatRemaining(int seconds);

 protected:
  void OnCreate() override;

 private:
  void Timer();
  void WatchAndActivate();

  // An advert may answer after this is gone; its answer checks this token first.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace parklot
