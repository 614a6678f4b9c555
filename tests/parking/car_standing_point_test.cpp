/*
 * Checks how a parking bay opens: free from the start, bought with money by a tap, or unlocked by
 * a watched advert. It also checks what a purchase leaves behind, namely the stored flag, the slot
 * count, the sound, the revealed slots and the prompts. BayScene supplies the surroundings; a test
 * calls Start first, then Bay, then runs a frame so that the bay can settle into its open or
 * locked state before anything is checked. Bays announced as available collect in one list, in the
 * order they were heard.
 */
#include "economy/income_boost_panel.h"
#include "parking/car_standing_point.h"
#include "platform/fixture.h"
#include "platform/services/local_review.h"
#include "platform/services/recording_audio.h"
#include "presentation/audio_manager.h"
#include "presentation/rewarded_ads_fixture.h"
#include "presentation/ui_controller.h"
#include "scenes/area_data.h"
#include "scenes/lot_wiring.h"
#include "state/game_manager.h"
#include "state/remote_variables.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace parklot {
namespace {

using testing::HostFixture;
using testing::RewardedAds;

// Colours of the price text: white when the money covers the price, red when it doesn't.
const glm::vec4 kWhite{1, 1, 1, 1};
const glm::vec4 kRed{1, 0, 0, 1};

// An area scene with what a bay purchase touches: the progress store, the tuning, the audio
// manager, the HUD with its boost pop-up, the ad manager and the review service.
class BayScene {
 public:
  BayScene() : ads(f) {
    f.host->Provide<AudioService>(audio);
    f.host->Provide<ReviewService>(review);
    CarStandingPoint::OnBecomeAvailable.Join(this, [this](CarStandingPoint& bay) { opened.push_back(&bay); });
  }

  // Stored progress is written before the scene starts, as an earlier run would have.
  void Start(int unlocked_slots = 0, float money = 0, int level = 0) {
    GameManager::SetUnlockedSlotCount(unlocked_slots);
    GameManager::SetLevel(level);
    f.host->preferences().SetFloat("Money", money);
    Scene& s = f.scene();
    // The batch stays open to the end of Start, so the references between the objects are in place
    // before their components begin to run.
    Scene::BuildBatch batch(s);
    s.CreateObject("RemoteVariables").AddComponent<RemoteVariables>();
    manager = &s.CreateObject("GameManager").AddComponent<GameManager>();
    GameObject& sound = s.CreateObject("AudioManager");
    auto& audio_manager = sound.AddComponent<AudioManager>();
    audio_manager.mainSource = &sound.AddComponent<AudioSource>();
    audio_manager.cashRegister = "cash_register";

    GameObject& layer = s.CreateObject("HUD");
    layer.AddComponent<HudLayer>();
    auto& hud = layer.AddComponent<UIController>();
    GameObject& popup = s.CreateObject("IncomeBoostPanel", &layer);
    // Starts switched off so that a test can tell from its active flag whether a purchase opened
    // it.
    popup.SetActive(false);
    panel = &popup.AddComponent<IncomeBoostPanel>();
    hud.incomeBoostPanel = panel;
  }

  // A bay built and wired as an area's: the tap area on the bay, the free-unlock button
  // inside the price sign. Side by side along x.
  CarStandingPoint& Bay(int line_id, float price, bool hide_on_awake = false) {
    area::BayData data;
    data.lineId = line_id;
    data.price = price;
    data.hideOnAwake = hide_on_awake;
    // The line id also sets the place, four units apart: id 5 stands at x = 20. Two bays with the
    // same id therefore lie on the same spot.
    data.position = {4.0f * static_cast<float>(line_id), 0};
    Scene::BuildBatch batch(f.scene());
    return *area::MakeBay(f.scene(), data).GetComponent<CarStandingPoint>();
  }

  // Makes a switched-off object that the bay should reveal when it opens. Call it before the bay's
  // first frame if the bay is free, since such a bay opens on that frame.
  GameObject& Chained(CarStandingPoint& bay, const std::string& name) {
    GameObject& o = f.scene().CreateObject(name);
    o.SetActive(false);
    bay.chainedSlots.push_back(&o);
    return o;
  }

  // Open and Locked test the same three parts for opposite values, so a bay that switched just
  // some of them counts as neither and fails both checks.
  static bool Open(const CarStandingPoint& bay) {
    return bay.standArea->activeSelf() && !bay.priceArea->activeSelf() && !bay.priceTapArea->enabled();
  }
  static bool Locked(const CarStandingPoint& bay) {
    return !bay.standArea->activeSelf() && bay.priceArea->activeSelf() && bay.priceTapArea->enabled();
  }
  // Purchase sounds asked for, counting those an advert's audio pause held back.
  int Buys() const { return static_cast<int>(audio->played.size()) + audio->heldBack; }
  bool InterstitialShown() const { return ads.layer->shown() && ads.layer->shown()->kind == AdKind::Interstitial; }

  // Declared first because the adverts and the review service are constructed from it; members are
  // built in this order and destroyed in reverse, so the host outlives them.
  HostFixture f;
  RewardedAds ads;
  std::shared_ptr<RecordingAudio> audio = std::make_shared<RecordingAudio>();
  std::shared_ptr<LocalReviewService> review = std::make_shared<LocalReviewService>(f.host->time());
  GameManager* manager = nullptr;
  IncomeBoostPanel* panel = nullptr;
  std::vector<CarStandingPoint*> opened;
};

class CarStandingPointTest : public ::testing::Test, public BayScene {};

// A price of 0 opens the bay on its first frame without counting as a purchase: no stored flag, no
// raised slot count and no sound.
TEST_F(CarStandingPointTest, FreeBayIsBoughtFromTheStart) {
  Start(0, 50);
  CarStandingPoint& bay = Bay(0, 0);
  GameObject& next = Chained(bay, "NextSlot");
  f.Frame();
  EXPECT_TRUE(Open(bay));
  EXPECT_TRUE(next.activeSelf()) << "the chain is revealed";
  EXPECT_EQ(opened, std::vector<CarStandingPoint*>{&bay}) << "the dispatcher hears of it once";
  EXPECT_TRUE(bay.IsAvailable());
  EXPECT_FALSE(f.host->preferences().HasKey("standingPoint0purchased"));
  EXPECT_EQ(GameManager::UnlockedSlotCount(), 0);
  EXPECT_EQ(Buys(), 0);
  f.Run(0.35);
  EXPECT_EQ(bay.standArea->localScale(), glm::vec3(1)) << "the stand grew out of the ground";
}

TEST_F(CarStandingPointTest, MoneyExactlyEqualToThePriceBuysTheBay) {
  Start(0, 150);
  CarStandingPoint& bay = Bay(5, 150);
  GameObject& first = Chained(bay, "SlotA");
  CarStandingPoint& revealed = Bay(6, 300, true);
  bay.chainedSlots.push_back(&revealed.gameObject());
  f.Frame();
  EXPECT_FALSE(revealed.gameObject().activeSelf()) << "hidden until a chain reveals it";
  EXPECT_TRUE(Locked(bay));
  EXPECT_EQ(bay.txtPrice->text, "150");
  EXPECT_EQ(bay.txtPrice->colour, kWhite);
  EXPECT_TRUE(opened.empty());

  f.Tap(bay.gameObject());
  EXPECT_EQ(manager->Money(), 0);
  EXPECT_TRUE(Open(bay));
  EXPECT_LT(bay.standArea->localScale().z, 0.5f) << "the stand starts flat and grows";
  EXPECT_TRUE(first.activeSelf());
  EXPECT_TRUE(revealed.gameObject().activeSelf());
  EXPECT_EQ(opened, std::vector<CarStandingPoint*>{&bay});
  EXPECT_EQ(f.host->preferences().GetInt("standingPoint5purchased", 0), 1);
  EXPECT_EQ(GameManager::UnlockedSlotCount(), 1);
  EXPECT_EQ(Buys(), 1);
  EXPECT_EQ(GameManager::Level(), 0) << "a bay never raises the level";

  // The revealed bay was switched off until the tap, so it gets a frame to set itself up. The
  // purchase left 0 money against its price of 300, hence the red text.
  f.Frame();
  EXPECT_TRUE(Locked(revealed)) << "the revealed bay starts out for sale";
  EXPECT_EQ(revealed.txtPrice->colour, kRed);
  f.Tap(bay.gameObject());
  EXPECT_EQ(GameManager::UnlockedSlotCount(), 1) << "a bought bay takes no more purchase taps";
}

TEST_F(CarStandingPointTest, TooLittleMoneyBuysNothing) {
  // Half a unit short, and still refused: the comparison uses the exact amount, where rounding
  // 149.5 to 150 would have let the purchase through.
  Start(0, 149.5f);
  CarStandingPoint& bay = Bay(1, 150);
  f.Frame();
  EXPECT_EQ(bay.txtPrice->colour, kRed);
  f.Tap(bay.gameObject());
  EXPECT_TRUE(Locked(bay));
  EXPECT_EQ(manager->Money(), 149.5f);
  EXPECT_EQ(GameManager::UnlockedSlotCount(), 0);
  EXPECT_FALSE(f.host->preferences().HasKey("standingPoint1purchased"));
}

TEST_F(CarStandingPointTest, PriceTextRoundsAndRecoloursWithTheMoney) {
  Start(0, 12);
  // The text rounds a half to the even number, so 12.5 reads "12", but the colour follows the
  // exact price: 12 in hand matches the text and is still too little.
  CarStandingPoint& bay = Bay(2, 12.5f);
  f.Frame();
  EXPECT_EQ(bay.txtPrice->text, "12");
  EXPECT_EQ(bay.txtPrice->colour, kRed);
  // No frame runs between the change of money and the check, so the recolouring has to happen
  // within SetMoney itself.
  manager->SetMoney(12.5f);
  EXPECT_EQ(bay.txtPrice->colour, kWhite);
  manager->SetMoney(3);
  EXPECT_EQ(bay.txtPrice->colour, kRed);
}

TEST(CarStandingPointMilestonesTest, CountAfterThePurchaseDecidesThePrompts) {
  struct Case {
    int before;
    bool trigger;
    bool review;
    bool panel;
    bool interstitial;
  };
  // The count after the purchase picks the prompt: 2 asks for a review, 7 offers the boost, and 3,
  // 4 and 8 show an interstitial. A count of 1 brings nothing, and neither does 5 with the trigger
  // off.
  const Case cases[] = {
      {1, true, true, false, false},   // 2: review prompt; below first_inter_slot 3
      {2, true, false, false, true},   // 3: the first triggered interstitial
      {3, true, false, false, true},
      {6, true, false, true, false},   // 7: the boost offer instead of an interstitial
      {7, true, false, false, true},
      {4, false, false, false, false}, // the trigger switched off
      {0, true, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before + 1);
    // A fresh scene for each case keeps the stored count, the pop-up and the shown advert of one
    // case out of the next.
    BayScene s;
    s.Start(c.before, 500);
    RemoteVariables::inter_trigger_slot_unlock = c.trigger;
    CarStandingPoint& bay = s.Bay(3, 100);
    s.f.Frame();
    s.f.Tap(bay.gameObject());
    EXPECT_EQ(GameManager::UnlockedSlotCount(), c.before + 1);
    EXPECT_EQ(s.panel->gameObject().activeSelf(), c.panel);
    EXPECT_EQ(s.InterstitialShown(), c.interstitial);
    // The pop-up and the interstitial are checked straight after the tap, but the review request
    // is given a short time to arrive.
    s.f.Run(0.2);
    EXPECT_EQ(s.review->requests().size(), c.review ? 1u : 0u);
  }
}

// The purchase is stored under the line id, so buying one bay makes Purchased true for its twin at
// once, while the twin's signs stay locked until it is built again. Id 40 makes sure that a key
// starting with the same digit isn't taken for id 4.
TEST_F(CarStandingPointTest, BaysSharingALineIdShareOnePurchase) {
  Start(0, 100);
  CarStandingPoint& a = Bay(4, 100);
  CarStandingPoint& b = Bay(4, 80);
  CarStandingPoint& other = Bay(40, 80);
  f.Frame();
  f.Tap(a.gameObject());
  EXPECT_TRUE(b.Purchased());
  EXPECT_FALSE(other.Purchased());
  EXPECT_TRUE(Locked(b)) << "the other bay opens with the next scene";

  // The next run of the scene: both open on their first frame, without purchase effects.
  f.scene().Destroy(a.gameObject());
  f.scene().Destroy(b.gameObject());
  f.Frame();
  // Forgets the announcement from the purchase, so the count below covers just the two rebuilt
  // bays.
  opened.clear();
  CarStandingPoint& a2 = Bay(4, 100);
  CarStandingPoint& b2 = Bay(4, 80);
  f.Frame();
  EXPECT_TRUE(Open(a2));
  EXPECT_TRUE(Open(b2));
  EXPECT_EQ(opened.size(), 2u);
  EXPECT_EQ(GameManager::UnlockedSlotCount(), 1);
  EXPECT_EQ(Buys(), 1);
}

TEST_F(CarStandingPointTest, WatchedAdvertBuysTheBayForFree) {
  // Level 1 is needed for the free-unlock button to be offered, and with no money the advert is
  // the one way to open this bay.
  Start(0, 0, 1);
  CarStandingPoint& bay = Bay(7, 500);
  f.Frame();
  ASSERT_TRUE(bay.freeRwArea->activeSelf());
  // The first click starts the advert and disables the button, so the second is refused; one entry
  // event for the two clicks confirms that it started nothing.
  EXPECT_TRUE(bay.freeRwButton->Click());
  EXPECT_FALSE(bay.freeRwButton->interactable) << "one advert per bay at a time";
  EXPECT_FALSE(bay.freeRwButton->Click());
  ads.layer->EndShown(RewardedResult::Finished);
  EXPECT_EQ(ads.Events("rw_entry_point"), 1);
  EXPECT_TRUE(Open(bay));
  EXPECT_EQ(manager->Money(), 0);
  EXPECT_EQ(GameManager::UnlockedSlotCount(), 1);
  EXPECT_EQ(Buys(), 1);
  EXPECT_TRUE(bay.freeRwButton->interactable);
}

TEST_F(CarStandingPointTest, UnwatchedAdvertLeavesTheBayLocked) {
  Start(0, 0, 1);
  CarStandingPoint& bay = Bay(8, 500);
  f.Frame();
  for (auto outcome : {RewardedResult::Skipped, RewardedResult::Failed}) {
    bay.freeRwButton->Click();
    ads.layer->EndShown(outcome);
    EXPECT_TRUE(Locked(bay));
    EXPECT_TRUE(bay.freeRwButton->interactable) << "usable again";
  }
  // With no advert ready there is no result to wait for, so the button must be usable right after
  // the click or it would stay blocked.
  ads.layer->SetRewardedReady(false);
  bay.freeRwButton->Click();
  EXPECT_TRUE(bay.freeRwButton->interactable);
  EXPECT_TRUE(Locked(bay));
  EXPECT_EQ(GameManager::UnlockedSlotCount(), 0);
  EXPECT_EQ(ads.Events("rewarded_watched"), 0);
  EXPECT_FALSE(f.host->preferences().HasKey("standingPoint8purchased"));
}

TEST_F(CarStandingPointTest, RewardForABayBoughtMeanwhileCountsNothing) {
  Start(0, 500, 1);
  CarStandingPoint& bay = Bay(9, 500);
  f.Frame();
  bay.freeRwButton->Click();
  // The tap pays for the bay while the advert is still running. The reward that follows finds it
  // already bought and must not raise the count to 2 or ask for a second sound.
  f.Tap(bay.gameObject());
  ASSERT_EQ(GameManager::UnlockedSlotCount(), 1);
  ads.layer->EndShown(RewardedResult::Finished);
  EXPECT_EQ(GameManager::UnlockedSlotCount(), 1);
  EXPECT_EQ(Buys(), 1);
}

// A new scene per level is needed because the level is stored before the bay is built; the button
// area is hidden at level 0 and shown at level 1.
TEST_F(CarStandingPointTest, FreeUnlockIsOfferedOnlyFromLevelOne) {
  for (int level : {0, 1}) {
    BayScene s;
    s.Start(0, 0, level);
    CarStandingPoint& bay = s.Bay(10, 100);
    s.f.Frame();
    EXPECT_EQ(bay.freeRwArea->activeSelf(), level > 0) << level;
  }
}

TEST_F(CarStandingPointTest, BecomingAvailableIsAnnouncedEveryTime) {
  Start(0, 0);
  CarStandingPoint& bay = Bay(11, 0);
  f.Frame();
  ASSERT_EQ(opened.size(), 1u);
  // Writing the field directly marks the bay as taken without an announcement. The two
  // SetIsAvailable(true) calls then add one each to the announcement of the first frame, making
  // three, and the call with false adds none.
  bay.full = true;
  EXPECT_FALSE(bay.IsAvailable());
  bay.SetIsAvailable(true);
  EXPECT_FALSE(bay.full);
  bay.SetIsAvailable(true);
  EXPECT_EQ(opened.size(), 3u) << "even when it already was free";
  bay.SetIsAvailable(false);
  EXPECT_TRUE(bay.full);
  EXPECT_EQ(opened.size(), 3u);
}

}  // namespace
}  // namespace parklot
