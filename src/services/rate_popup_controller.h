#pragma once
// Asks the store's review service for its in-app rating dialog. The game has no rating
// screen of its own: it requests the review flow and, when that succeeds, launches it; what
// the player sees is the store's business. One controller serves the whole run of the app.

#include "platform/object.h"
#include "platform/sequence.h"
#include "platform/services/review.h"

#include <memory>

namespace parklot {

class RatePopupController : public Component {
 public:
  // Finds the controller of the run, making one when there is none.
  static RatePopupController* Instance();

  // Requests and launches the review flow after `delay` seconds of game time.
  void Show(float delay);

  // The client of the latest request.
  std::shared_ptr<ReviewClient> _reviewManager;

 protected:
  void OnCreate() override;
  void OnDestroyed() override;

 private:
  static inline RatePopupController* instance = nullptr;

  void ShowRatingPopup();
  void AndroidReview();
  Sequence AndroidReviewCor();

  friend struct RatePopupControllerReset;
};

}  // namespace parklot
