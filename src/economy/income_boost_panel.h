#pragma once
// The pop-up that offers the income boost once enough slots are unlocked. It pauses the game
// behind it; its own tweens and waits run on real time so it can open while everything else
// stands still. The later button only grows in after a few seconds.

#include "platform/object.h"
#include "platform/sequence.h"
#include "platform/ui.h"

#include <memory>

namespace parklot {

class IncomeBoostButton;

class IncomeBoostPanel : public Component {
 public:
  static constexpr float kDimmedOpacity = 0.3f;

  Image* bg = nullptr;
  UiRect* panelTransform = nullptr;
  UiRect* btnActivateTransform = nullptr;
  Button* btnActivate = nullptr;
  Button* btnLater = nullptr;
  Label* txtDescription = nullptr;
  IncomeBoostButton* incomeBoostButton = nullptr;

  void Show();

 protected:
  void OnFirstFrame() override;

 private:
  Sequence ShowCor();
  void Activate();
  void Later();
  void SetButtonsInteractable(bool interactable);

  // An advert may answer after this is gone; its answer checks this token first.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace parklot
