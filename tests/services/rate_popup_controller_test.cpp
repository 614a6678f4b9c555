/*
 * Follows the rating popup from a request to show it, through a delay and a review request that
 * takes some frames, to the launch of the review. The local review service records requests and
 * launches with the client they came through, which lets a test pair them up. The controller is
 * made on the first read of Instance, outlives scene loads and leaves no room for a second one.
 * Frames have to be run for a sequence to advance.
 */
#include "platform/log.h"
#include "services/rate_popup_controller.h"
#include "services/services_fixture.h"

#include <gtest/gtest.h>

namespace parklot {
namespace {

// Gives 0 when the pointer is empty or holds another kind of client, since the cast then yields
// null.
std::uint64_t ClientId(const std::shared_ptr<ReviewClient>& client) {
  auto* local = dynamic_cast<LocalReviewClient*>(client.get());
  return local ? local->id() : 0;
}

class RatePopupControllerTest : public ::testing::Test {
 protected:
  // Scene 1 is empty, so a controller found there was carried over. Scene 2 builds its own, which
  // collides with an existing one.
  RatePopupControllerTest() {
    f.host->RegisterScene(1, [](Scene&) {});
    f.host->RegisterScene(2, [](Scene& scene) {
      scene.CreateObject("RatePopupController").AddComponent<RatePopupController>();
    });
  }

  testing::ServicesFixture f;
};

TEST_F(RatePopupControllerTest, TheFirstReadMakesTheControllerAndAreasKeepIt) {
  EXPECT_EQ(f.scene().FindObject("RatePopupController"), nullptr);
  RatePopupController* controller = RatePopupController::Instance();
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(controller->gameObject().name(), "RatePopupController");
  EXPECT_EQ(RatePopupController::Instance(), controller);
  f.host->LoadSceneNow(1);
  EXPECT_EQ(RatePopupController::Instance(), controller);
  EXPECT_EQ(f.scene().FindAll<RatePopupController>().size(), 1u);
}

TEST_F(RatePopupControllerTest, ALaterScenesOwnControllerRemovesItself) {
  RatePopupController* controller = RatePopupController::Instance();
  // The controller was read before this load, so the scene's own is the later one and has to go;
  // the count is taken after a frame has run.
  f.host->LoadSceneNow(2);
  f.Frame();
  EXPECT_EQ(f.scene().FindAll<RatePopupController>().size(), 1u);
  EXPECT_EQ(RatePopupController::Instance(), controller);
}

TEST_F(RatePopupControllerTest, AControllerMadeWhileASceneIsBuiltKeepsItself) {
  // Here the first read happens inside the scene's build step, so the new controller must mark
  // itself as kept and must not be taken for a duplicate.
  f.host->RegisterScene(3, [](Scene&) { RatePopupController::Instance(); });
  f.host->LoadSceneNow(3);
  f.Frame();
  ASSERT_EQ(f.scene().FindAll<RatePopupController>().size(), 1u);
  EXPECT_TRUE(f.scene().FindFirst<RatePopupController>()->gameObject().keptAcrossScenes());
}

TEST_F(RatePopupControllerTest, ShowRequestsAfterTheDelayAndLaunchesWhenTheRequestSucceeds) {
  RatePopupController* controller = RatePopupController::Instance();
  controller->Show(2);
  f.host->time().SetTimeScale(0);
  // Three seconds pass with game time frozen, longer than the delay of 2, and must not use up any
  // of it.
  f.Run(3);
  EXPECT_TRUE(f.review->requests().empty()) << "the delay runs on game time";
  f.host->time().SetTimeScale(1);
  f.Run(1.9);
  EXPECT_TRUE(f.review->requests().empty());
  // Steps frame by frame past the last tenth of a second and stops in the frame the request
  // appears, so the count in the next loop starts there. The limit of 12 keeps a missing request
  // from looping forever.
  for (int i = 0; i < 12 && f.review->requests().empty(); ++i) f.Frame();
  ASSERT_EQ(f.review->requests().size(), 1u);
  for (int i = 1; i < LocalReviewService::kFramesToComplete; ++i) {
    f.Frame();
    EXPECT_TRUE(f.review->launches().empty()) << "the request completes a few frames later";
  }
  f.Frame();
  f.Frame();
  ASSERT_EQ(f.review->launches().size(), 1u);
  EXPECT_NE(f.review->launches()[0].info.id, 0u);
}

TEST_F(RatePopupControllerTest, TwoShowsRunTwoSequencesEachWithItsOwnClient) {
  RatePopupController* controller = RatePopupController::Instance();
  controller->Show(0);
  controller->Show(0);
  f.Run(0.2);
  ASSERT_EQ(f.review->clientsMade(), 2);
  ASSERT_EQ(f.review->requests().size(), 2u);
  ASSERT_EQ(f.review->launches().size(), 2u);
  EXPECT_NE(f.review->requests()[0].client, f.review->requests()[1].client);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(f.review->launches()[i].client, f.review->requests()[i].client);
  EXPECT_NE(f.review->launches()[0].info.id, f.review->launches()[1].info.id);
  // The field ends up with the second client, although the first launch went through the first
  // one. A sequence that read its client back from the field could launch through the wrong one.
  EXPECT_EQ(ClientId(controller->_reviewManager), f.review->requests()[1].client);
}

TEST_F(RatePopupControllerTest, AFailedRequestEndsSilently) {
  for (ReviewError error : {ReviewError::ServiceUnavailable, ReviewError::NetworkError, ReviewError::InternalError}) {
    SCOPED_TRACE(static_cast<int>(error));
    // The error stays set for later requests until it is changed, which is why None is set again
    // after the loop.
    f.review->FailRequestsWith(error);
    log::TakeLines();
    RatePopupController::Instance()->Show(0);
    f.Run(0.5);
    EXPECT_TRUE(f.review->launches().empty());
    // Silent means no log line of any level, not just no error.
    EXPECT_TRUE(log::TakeLines().empty());
  }
  f.review->FailRequestsWith(ReviewError::None);
  RatePopupController::Instance()->Show(0);
  f.Run(0.5);
  // Launches add up over the whole test, so exactly one shows that none of the three failed
  // sequences was retried.
  EXPECT_EQ(f.review->launches().size(), 1u) << "nothing held back from the failures";
}

}  // namespace
}  // namespace parklot
