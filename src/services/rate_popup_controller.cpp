/*
 * Runs the store's review flow as a sequence spread over frames. Show waits out the delay and
 * starts AndroidReviewCor, which makes a client, waits for the request and then waits for the
 * launch. Instance and OnCreate together keep one controller: the first finds or makes it, the
 * second removes a copy that appears beside a living one.
 */
#include "services/rate_popup_controller.h"

#include "platform/host.h"
#include "platform/log.h"
#include "platform/run_statics.h"

namespace parklot {

// The pointer is private, so the reset goes through this friend of the class; the lambda below
// could not reach it itself.
struct RatePopupControllerReset {
  static void Reset() { RatePopupController::instance = nullptr; }
};

namespace {

RunStaticReset reset_([] { RatePopupControllerReset::Reset(); });

}  // namespace

RatePopupController* RatePopupController::Instance() {
  Scene& scene = Host::Current().scene();
  // Searched for on every call, so the pointer left by an earlier call is not trusted to be
  // current.
  instance = scene.FindFirst<RatePopupController>();
  if (!instance) {
    // Set before creation runs, which may be held back while a scene is being built.
    auto& made = scene.CreateObject("RatePopupController").AddComponent<RatePopupController>();
    instance = &made;
  }
  return instance;
}

void RatePopupController::OnCreate() {
  // A pointer to an already destroyed controller does not count as a rival, and the new one takes
  // its place.
  if (instance && instance != this && !instance->gameObject().isDestroyed()) {
    scene().Destroy(gameObject());
    return;
  }
  instance = this;
  gameObject().KeepAcrossScenes();
}

void RatePopupController::OnDestroyed() {
  if (instance == this) instance = nullptr;
}

void RatePopupController::Show(float delay) {
  Invoke("ShowRatingPopup", delay, [this] { ShowRatingPopup(); });
}

void RatePopupController::ShowRatingPopup() { AndroidReview(); }

void RatePopupController::AndroidReview() { StartSequence("AndroidReviewCor", AndroidReviewCor()); }

Sequence RatePopupController::AndroidReviewCor() {
  auto* service = host().Find<ReviewService>();
  if (!service) {
    log::Error("RatePopupController: no review service, so the review prompt is not shown");
    co_return;
  }
  // This run keeps its own client: a later request replaces _reviewManager.
  const std::shared_ptr<ReviewClient> client = service->MakeClient();
  _reviewManager = client;
  const auto request = client->RequestReviewFlow();
  const std::function<bool()> requestDone = [request] { return request->isDone(); };
  co_await WaitUntil(requestDone);
  // A failed request ends the sequence quietly, and its result is not read.
  if (request->error() != ReviewError::None) co_return;
  const auto launch = client->LaunchReviewFlow(request->result());
  const std::function<bool()> launchDone = [launch] { return launch->isDone(); };
  co_await WaitUntil(launchDone);
}

}  // namespace parklot
