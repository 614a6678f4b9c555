/*
 * Raises advert impressions at the controller and reads what reaches the event log. An impression
 * with revenue comes out as two measurement events with equal parameters, and one without revenue
 * leaves no record. Other tests cover the single surviving controller after a scene load and the
 * dependency answer, which decides whether the service starts but not whether impressions are
 * passed on. The controller has to be added before an impression is raised, since it hears just
 * what is raised after that.
 */
#include "platform/log.h"
#include "services/controller_firebase.h"
#include "services/event_text.h"
#include "services/services_fixture.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace parklot {
namespace {

using testing::EventLines;

class ControllerFirebaseTest : public ::testing::Test {
 protected:
  // Scene 1 brings a controller of its own, so loading it while one exists makes a second. Using f
  // here is fine although it is declared last: members are built before the constructor body runs.
  ControllerFirebaseTest() {
    f.host->RegisterScene(1, [](Scene& scene) {
      scene.CreateObject("ControllerFirebase").AddComponent<ControllerFirebase>();
    });
  }

  ControllerFirebase& Make() { return f.scene().CreateObject("ControllerFirebase").AddComponent<ControllerFirebase>(); }

  // Raises the notification directly, so no advert has to be started or shown. The fields other
  // than revenue are fixed and reappear in Expected.
  void Impression(std::optional<double> revenue) {
    AdMediationService& mediation = *f.ads;
    mediation.OnImpressionTracked.Raise(ImpressionData{"network_a", "unit_b", "rewarded_video", revenue, "exact"});
  }

  // Doubled braces are fmt's escape for a single one, so the closing four print as two: the end of
  // parameters and the end of the record. The key order matters, as whole lines are compared.
  std::string Expected(const char* event, double value) const {
    return fmt::format(R"({{"service":"measurement","event":"{}","parameters":{{"ad_platform":"{}",)"
                       R"("ad_source":"network_a","ad_unit_name":"unit_b","ad_format":"rewarded_video",)"
                       R"("value":{},"currency":"USD","precision":"exact"}}}})",
                       event, f.settings.mediationPlatform, value);
  }

  testing::ServicesFixture f;
};

TEST_F(ControllerFirebaseTest, EachImpressionWithRevenueGivesTwoEventsWithTheSameParameters) {
  Make();
  // The impression without revenue sits between two that have it, so the four expected lines also
  // show that it neither adds a record nor stops later ones.
  Impression(0.25);
  Impression(std::nullopt);
  Impression(1.5);
  EXPECT_EQ(EventLines(*f.events.log),
            (std::vector<std::string>{Expected("ad_impression", 0.25), Expected("custom_ad_impression", 0.25),
                                      Expected("ad_impression", 1.5), Expected("custom_ad_impression", 1.5)}));
  const auto records = f.events.log->records();
  ASSERT_FALSE(records.empty());
  // Index 4 is the value, after platform, source, unit name and format.
  EXPECT_TRUE(std::holds_alternative<double>(records[0].parameters.at(4).value)) << "the revenue is a double";
}

TEST_F(ControllerFirebaseTest, ShownAdvertsAreForwardedFromTheAdLayer) {
  Make();
  f.ads->Start(f.settings.adAppKey);
  // The layer is not ready at once after Start; 1.1 seconds is enough for the interstitial to
  // open.
  f.Run(1.1);
  f.ads->ShowInterstitial();
  const auto records = f.events.log->records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(std::get<std::string>(records[0].parameters.at(2).value), f.settings.interstitialAdUnit);
}

TEST_F(ControllerFirebaseTest, TheFirstIsKeptAndALaterCopyRemovesItself) {
  ControllerFirebase& first = Make();
  EXPECT_EQ(ControllerFirebase::Instance, &first);
  f.host->LoadSceneNow(1);
  f.Frame();
  EXPECT_EQ(ControllerFirebase::Instance, &first);
  EXPECT_EQ(f.scene().FindAll<ControllerFirebase>().size(), 1u) << "the copy is gone";
  // Two records and not four: the removed copy no longer reacts to impressions.
  Impression(0.5);
  EXPECT_EQ(f.events.log->records().size(), 2u);
}

TEST_F(ControllerFirebaseTest, TheDependencyAnswerSwitchesCollectionOnWhateverItSays) {
  const struct {
    DependencyStatus status;
    bool started;
    const char* error;  // the error line, or empty
  } cases[] = {
      {DependencyStatus::Available, true, ""},
      {DependencyStatus::Missing, false, "Could not resolve all Firebase dependencies: Missing"},
      {DependencyStatus::UpdateRequired, false, "Could not resolve all Firebase dependencies: UpdateRequired"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(DependencyStatusName(c.status));
    // A fixture of its own for each case, so no controller, started flag or record carries over.
    // The status is set before the controller is added, so that its answer already reflects the
    // case.
    testing::ServicesFixture fx;
    fx.events.measurement->SetDependencyStatus(c.status);
    // Drops the lines logged during setup, so the list below holds errors from this case alone.
    log::TakeLines();
    fx.scene().CreateObject("ControllerFirebase").AddComponent<ControllerFirebase>();
    fx.events.measurement->JoinAnswers();  // the answer comes on the sink's own thread
    EXPECT_TRUE(fx.events.measurement->collectionEnabled());
    EXPECT_EQ(fx.events.measurement->started(), c.started);
    std::vector<std::string> errors;
    for (const auto& line : log::TakeLines()) {
      if (line.level == LogLevel::Error) errors.push_back(line.text);
    }
    EXPECT_EQ(errors, *c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{});

    // Impressions go on to the service whatever the answer.
    AdMediationService& mediation = *fx.ads;
    mediation.OnImpressionTracked.Raise(ImpressionData{"n", "u", "f", 0.1, "p"});
    EXPECT_EQ(fx.events.log->records().size(), 2u);
  }
}

TEST_F(ControllerFirebaseTest, ImpressionsBeforeTheAnswerAreStillHandedOver) {
  Make();
  Impression(0.5);
  EXPECT_FALSE(f.events.measurement->started());
  EXPECT_EQ(f.events.log->records().size(), 2u);
}

}  // namespace
}  // namespace parklot
