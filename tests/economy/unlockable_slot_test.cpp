/*
 * Checks the ways a parking slot becomes bought, namely by money, by a watched advert, by a price
 * of zero or by a flag stored in an earlier run, and what each of them sets off. Start comes
 * first, as it writes the stored progress and builds the managers; then slots are made and wired,
 * and a frame or a short run lets them settle before a tap or click. Results are read from the
 * preferences, the GameManager counters and the recording services. The TEST bodies build a fresh
 * UnlockScene in each pass of their loop, while the TEST_F bodies are themselves the scene through
 * their fixture.
 */
#include "economy/unlock_scene.h"
#include "platform/particles.h"
#include "state/preference_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace parklot {
namespace {

using testing::kRed;
using testing::kWhite;
using testing::UnlockScene;

// Remembers the level at the moment a chain revealed it.
class RevealProbe : public Component {
 public:
  // No level in these tests is negative, so -1 tells a probe that was never switched on from one
  // that saw level 0.
  int levelAtReveal = -1;

 protected:
  // Reads the level from inside the reveal, which a check after the tap could not do: by then the
  // level has risen whichever step came first.
  void OnSwitchedOn() override { levelAtReveal = GameManager::Level(); }
};

// GoogleTest makes a new fixture object for each TEST_F, so every such test gets its own host,
// scene and slotsPurchased count. Inheriting UnlockScene lets the bodies call Start, Slot and Open
// directly.
class UnlockableSlotTest : public ::testing::Test, public UnlockScene {
 protected:
  // The object is switched off before it joins the chain, so finding it active later shows that
  // the slot revealed it. Call this before the frame in which the slot may open, as a free slot
  // opens on its first one.
  GameObject& Chained(UnlockableSlot& slot, const std::string& name) {
    GameObject& o = f.scene().CreateObject(name);
    o.SetActive(false);
    slot.chainedSlots.push_back(&o);
    return o;
  }
  int UnlockEvents() const { return ads.Events("parkinglot_unlocked"); }
};

// A price of 0 opens the slot and its chain without going through a purchase: no flag is stored,
// nothing is counted or announced, and there is no sound, haptic or unlock event.
TEST_F(UnlockableSlotTest, FreeSlotIsBoughtFromTheStart) {
  Start(0, 50);
  UnlockableSlot& slot = Slot(1, 0);
  GameObject& next = Chained(slot, "NextSlot");
  f.Frame();
  EXPECT_TRUE(Open(slot));
  EXPECT_TRUE(PlaceOf(slot).gameObject().activeInHierarchy()) << "its place is in play";
  EXPECT_TRUE(next.activeSelf()) << "the chain is revealed";
  EXPECT_LT(slot.parkArea->localScale().x, 1.0f) << "the park area grows in sideways";
  EXPECT_EQ(slot.parkArea->localScale().y, 1.0f);
  EXPECT_FALSE(f.host->preferences().HasKey("1purchased"));
  EXPECT_EQ(GameManager::UnlockedSlotCount(), 0);
  EXPECT_EQ(slotsPurchased, 0);
  EXPECT_EQ(Buys(), 0);
  EXPECT_TRUE(haptics->played.empty());
  EXPECT_EQ(UnlockEvents(), 0);
  // The growth is still under way after the first frame and must have reached full scale on all
  // axes 0.35 seconds later.
  f.Run(0.35);
  EXPECT_EQ(slot.parkArea->localScale(), glm::vec3(1));
}

TEST_F(UnlockableSlotTest, MoneyExactlyEqualToThePriceBuysTheSlot) {
  // Start does not write the played level, so the 4 set here is still in place when the unlock
  // event reports 4 + 1 = 5.
  GameManager::SetPlayedLevel(4);
  Start(0, 150);
  UnlockableSlot& slot = Slot(3, 150);
  GameObject& next = Chained(slot, "NextSlot");
  f.Frame();
  ASSERT_TRUE(Locked(slot));
  EXPECT_EQ(slot.txtPrice->colour, kWhite);

  // The charge reaches every money listener before the unlock begins.
  bool purchased_when_charged = true;
  // The flag starts as true and the listener overwrites it, so the later check fails both when the
  // slot is marked bought before the charge and when no money change is announced at all.
  GameManager::OnMoneyChanged.Join(this, [&] { purchased_when_charged = f.host->preferences().HasKey("3purchased"); });
  int count_when_announced = -1;
  UnlockableSlot::SlotPurchased.Join(this, [&] { count_when_announced = GameManager::UnlockedSlotCount(); }, 1);

  f.Tap(slot.gameObject());
  EXPECT_EQ(manager->Money(), 0);
  EXPECT_FALSE(purchased_when_charged);
  EXPECT_TRUE(Open(slot));
  EXPECT_TRUE(next.activeSelf());
  // The key is spelled out here instead of built by preference_keys, which pins the stored name:
  // renaming it would lose the slots that players already own.
  EXPECT_EQ(f.host->preferences().GetInt("3purchased", 0), 1);
  EXPECT_EQ(GameManager::UnlockedSlotCount(), 1);
  EXPECT_EQ(slotsPurchased, 1);
  EXPECT_EQ(count_when_announced, 1) << "announced at the very end of the unlock";
  EXPECT_EQ(Buys(), 1);
  EXPECT_EQ(haptics->played, std::vector<HapticPattern>{HapticPattern::Success});
  EXPECT_EQ(GameManager::Level(), 0);

  ASSERT_EQ(UnlockEvents(), 1);
  const auto& calls = ads.analytics->calls;
  // The fatal count check above has to come first, because the search result is dereferenced
  // without a comparison with end().
  const auto& event = *std::find_if(calls.begin(), calls.end(), [](const auto& call) {
    return call.name == "parkinglot_unlocked";
  });
  EXPECT_EQ(event.level, 5) << "PlayedLevel + 1";
  ASSERT_EQ(event.parameters.size(), 1u);
  EXPECT_EQ(event.parameters[0].name, "id");
  EXPECT_EQ(event.parameters[0].value, AnalyticsValue(3));

  f.Tap(slot.gameObject());
  EXPECT_EQ(slotsPurchased, 1) << "a bought slot takes no more purchase taps";
}

TEST_F(UnlockableSlotTest, APurchaseBurstsWhereTheSlotStandsForHalfASecond) {
  Start(0, 150);
  UnlockableSlot& slot = Slot(3, 150);
  // Slot() laid slot 3 out at x = 4 * 3 = 12. Moving it afterwards makes the burst prove that it
  // uses the object's present position and not the one in the slot data.
  slot.gameObject().SetPosition({6, 0, 12});
  hud->burstColour = {0.2f, 0.6f, 0.3f, 1};
  f.Frame();
  ASSERT_TRUE(f.scene().FindAll<ParticleBurst>().empty());

  f.Tap(slot.gameObject());
  const auto bursts = f.scene().FindAll<ParticleBurst>();
  ASSERT_EQ(bursts.size(), 1u);
  const ParticleBurst& burst = *bursts[0];
  EXPECT_LT(glm::distance(burst.gameObject().position(), glm::vec3(6, 0.5f, 12)), 1e-4f);
  EXPECT_GE(burst.particles.size(), 12u);
  EXPECT_LE(burst.particles.size(), 20u);
  EXPECT_EQ(burst.colour, hud->burstColour) << "in the area's accent";
  f.Run(0.25);
  float farthest = 0;
  for (const auto& p : burst.particles) farthest = std::max(farthest, glm::distance(p.position, glm::vec3(6, 0.5f, 12)));
  EXPECT_GT(farthest, 0.5f) << "thrown out";
  EXPECT_LT(farthest, 4.0f) << "and stays around the slot";
  // This brings the time since the tap to 0.55 seconds, past the half second a burst lasts. The
  // reference `burst` must not be read after this run.
  f.Run(0.3);
  EXPECT_TRUE(f.scene().FindAll<ParticleBurst>().empty());
}

TEST(UnlockableSlotPurchaseTest, TooLittleMoneyIsIgnored) {
  struct Case {
    float money, price;
  };
  // 149.5 would round to 150, so the first case shows that the payment compares the exact amounts.
  // The second has no money at all against a small price.
  for (const Case c : {Case{149.5f, 150}, Case{0, 1}}) {
    SCOPED_TRACE(c.money);
    UnlockScene s;
    s.Start(0, c.money);
    UnlockableSlot& slot = s.Slot(7, c.price);
    s.f.Frame();
    s.f.Tap(slot.gameObject());
    EXPECT_TRUE(UnlockScene::Locked(slot));
    EXPECT_EQ(s.manager->Money(), c.money);
    EXPECT_EQ(GameManager::UnlockedSlotCount(), 0);
    EXPECT_FALSE(s.f.host->preferences().HasKey("7purchased"));
    EXPECT_EQ(s.Buys(), 0);
    EXPECT_TRUE(s.haptics->played.empty());
    EXPECT_EQ(s.ads.Events("parkinglot_unlocked"), 0);
    EXPECT_EQ(s.slotsPurchased, 0);
  }
}

TEST_F(UnlockableSlotTest, PriceLabelFollowsTheMoney) {
  Start(0, 12);
  // Both half prices are needed to tell the rounding rule: 12.5 shows as 12 and 13.5 as 14, while
  // rounding halves up would give 13 and 14.
  UnlockableSlot& slot = Slot(2, 12.5f);
  UnlockableSlot& cheap = Slot(20, 10);
  UnlockableSlot& dear = Slot(21, 13.5f);
  f.Frame();
  EXPECT_EQ(slot.txtPrice->text, "12") << "an exact half goes to the even neighbour";
  EXPECT_EQ(dear.txtPrice->text, "14");
  EXPECT_EQ(slot.txtPrice->colour, kRed);
  // The colour compares with the exact price, not with the rounded text: 12.4 is more than the 12
  // on the label and still red. No frame is stepped before the check, so the label has to change
  // within SetMoney itself.
  manager->SetMoney(12.4f);
  EXPECT_EQ(slot.txtPrice->colour, kRed);
  manager->SetMoney(12.5f);
  EXPECT_EQ(slot.txtPrice->colour, kWhite) << "white at the very change that reaches the price";
  // The purchase leaves 12.5 - 10 = 2.5, which is below both prices, so the two labels turn red
  // together.
  f.Tap(cheap.gameObject());
  ASSERT_TRUE(Open(cheap));
  EXPECT_EQ(slot.txtPrice->colour, kRed) << "a purchase elsewhere lowered the money";
  EXPECT_EQ(cheap.txtPrice->colour, kRed) << "a bought slot's label keeps following";
}

TEST(UnlockableSlotLookTest, MarkersAndRowNumberComeFromThePlace) {
  struct Case {
    bool disabled, electric, gas;
    int placeId;
  };
  const Case cases[] = {{false, false, false, 0}, {true, false, false, 4}, {false, true, true, 9}};
  for (const auto& c : cases) {
    UnlockScene s;
    s.Start();
    UnlockableSlot& slot = s.Slot(30, 100);
    ParkingPlace& place = UnlockScene::PlaceOf(slot);
    // The demands and the row are changed after the slot is built but before its first frame, so
    // the slot must read them from the place when it starts. Slot() had given the place the number
    // 30; with placeId 4 the sign must read 5.
    place.ForDisabled = c.disabled;
    place.ForElectric = c.electric;
    place.ForGas = c.gas;
    place.placeId = c.placeId;
    s.f.Frame();
    SCOPED_TRACE(c.placeId);
    EXPECT_EQ(slot.parkingPlace, &place) << "found while hidden";
    EXPECT_EQ(slot.disabledImg->activeSelf(), c.disabled);
    EXPECT_EQ(slot.electricArea->activeSelf(), c.electric);
    EXPECT_EQ(slot.gasArea->activeSelf(), c.gas);
    EXPECT_EQ(slot.txtRow->text, std::to_string(c.placeId + 1));
  }
}

TEST(UnlockableSlotMilestonesTest, CountAfterTheUnlockDecidesThePrompts) {
  struct Case {
    int before;
    int rateAt, panelAt, firstInter;
    bool trigger;
    bool review, panel, interstitial;
  };
  // The review and the boost offer come only when the new count equals their number, the
  // interstitial at every count from firstInter up unless the offer opens. With 6 slots before,
  // the count becomes 7, which equals panelAt, so the offer opens and the interstitial stays away;
  // with 7 before, 8 is past panelAt and the interstitial returns.
  const Case cases[] = {
      {1, 2, 7, 3, true, true, false, false},   // 2: review prompt, below the first interstitial
      {2, 2, 7, 3, true, false, false, true},   // 3: the first interstitial
      {5, 2, 7, 3, true, false, false, true},
      {6, 2, 7, 3, true, false, true, false},   // 7: the boost offer instead of an interstitial
      {7, 2, 7, 3, true, false, false, true},
      {4, 2, 7, 3, false, false, false, false}, // interstitials on unlock switched off
      {0, 2, 7, 3, true, false, false, false},
      {3, 4, 4, 3, true, true, true, false},    // both on the same unlock when tuned alike
      {3, 2, 7, 5, true, false, false, false},  // a later first interstitial
      {4, 2, 7, 5, true, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before + 1);
    UnlockScene s;
    s.Start(c.before, 500);
    // The tuning values are shared by all scenes, so each row sets all four and takes none over
    // from the row before.
    RemoteVariables::show_rateus_slot = c.rateAt;
    RemoteVariables::show_incomepanel_slot = c.panelAt;
    RemoteVariables::first_inter_slot = c.firstInter;
    RemoteVariables::inter_trigger_slot_unlock = c.trigger;
    UnlockableSlot& slot = s.Slot(5, 100);
    s.f.Frame();
    s.f.Tap(slot.gameObject());
    EXPECT_EQ(GameManager::UnlockedSlotCount(), c.before + 1);
    EXPECT_EQ(s.panel->gameObject().activeSelf(), c.panel);
    EXPECT_EQ(s.InterstitialShown(), c.interstitial);
    EXPECT_EQ(s.slotsPurchased, 1);
    // The offer and the interstitial must be up right after the tap, while the review request is
    // given another 0.2 seconds to arrive.
    s.f.Run(0.2);
    EXPECT_EQ(s.review->requests().size(), c.review ? 1u : 0u);
  }
}

TEST(UnlockableSlotPurchaseTest, LevelRaisedByAPurchaseReachesOnlyWhatItReveals) {
  struct Case {
    int levelBefore;
    int add;
  };
  // The middle case separates the two slots: the level goes from 0 to 1, so the revealed slot
  // offers the free unlock while the one already on screen does not. In the last case the level
  // goes from 1 to 3 and both offer it.
  for (const Case c : {Case{0, 0}, Case{0, 1}, Case{1, 2}}) {
    SCOPED_TRACE(c.add);
    UnlockScene s;
    s.Start(0, 100, c.levelBefore);
    UnlockableSlot& bought = s.Slot(40, 100);
    bought.addLevelOnPurchase = c.add;
    UnlockableSlot& onScreen = s.Slot(41, 500);
    // Hidden at the start, this slot appears only through the chain. The 100 of money is spent on
    // the first slot, so it stays locked at its price of 500.
    UnlockableSlot& revealed = s.Slot(42, 500, true);
    bought.chainedSlots.push_back(&revealed.gameObject());
    auto& probe = revealed.gameObject().AddComponent<RevealProbe>();
    s.f.Frame();
    const bool offeredBefore = c.levelBefore > 0;
    ASSERT_EQ(onScreen.freeRwArea->activeSelf(), offeredBefore);

    s.f.Tap(bought.gameObject());
    s.f.Frame();
    const int after = c.levelBefore + c.add;
    EXPECT_EQ(GameManager::Level(), after);
    EXPECT_EQ(probe.levelAtReveal, after) << "the level rises before the chain is revealed";
    EXPECT_TRUE(UnlockScene::Locked(revealed));
    EXPECT_EQ(revealed.freeRwArea->activeSelf(), after > 0);
    EXPECT_EQ(onScreen.freeRwArea->activeSelf(), offeredBefore) << "slots on screen keep their state";
  }
}

TEST_F(UnlockableSlotTest, RestartShowsTheBoughtChainUpToTheFirstLockedSlot) {
  for (int id : {11, 12, 13}) f.host->preferences().SetInt(preference_keys::SlotPurchased(id), 1);
  // Uses the number of slot 14 under the key of a standing point, to prove that the two kinds of
  // flag are kept apart.
  f.host->preferences().SetInt(preference_keys::StandingPointPurchased(14), 1);
  Start(3, 0);
  UnlockableSlot& a = Slot(11, 100);
  UnlockableSlot& b = Slot(12, 200, true);
  UnlockableSlot& c = Slot(13, 300, true);
  UnlockableSlot& d = Slot(14, 400, true);
  UnlockableSlot& e = Slot(15, 500, true);
  a.chainedSlots = {&b.gameObject()};
  b.chainedSlots = {&c.gameObject()};
  c.chainedSlots = {&d.gameObject()};
  d.chainedSlots = {&e.gameObject()};
  // Long enough for the reveal to pass from slot 11 to slot 14, and short enough that the park
  // areas are still growing.
  f.Run(0.05);
  for (UnlockableSlot* slot : {&a, &b, &c}) {
    SCOPED_TRACE(slot->id);
    EXPECT_TRUE(Open(*slot));
    EXPECT_LT(slot->parkArea->localScale().x, 1.0f) << "each grows in again";
  }
  EXPECT_TRUE(Locked(d)) << "a bay's flag with the same number is not the slot's";
  EXPECT_EQ(d.txtPrice->text, "400");
  EXPECT_EQ(d.txtPrice->colour, kRed);
  EXPECT_FALSE(e.gameObject().activeSelf()) << "the reveal stops at the first locked slot";
  EXPECT_EQ(slotsPurchased, 0);
  EXPECT_EQ(GameManager::UnlockedSlotCount(), 3);
  EXPECT_EQ(Buys(), 0);
  EXPECT_EQ(UnlockEvents(), 0);
}

TEST_F(UnlockableSlotTest, PurchasedFollowsTheStoreWhoeverWritesIt) {
  // The answer is kept between asks; a write from elsewhere (a reset, a repair, another
  // system's key) must still show at the next ask.
  Start(0, 0);
  UnlockableSlot& slot = Slot(21, 100);
  UnlockableSlot& other = Slot(22, 100);
  f.Frame();
  Preferences& store = f.host->preferences();
  EXPECT_FALSE(slot.Purchased());
  store.SetInt(preference_keys::SlotPurchased(21), 1);
  EXPECT_TRUE(slot.Purchased());
  // Besides the check itself, this ask makes the second slot keep a "no", which the atomic write
  // further down must overturn.
  EXPECT_FALSE(other.Purchased()) << "one slot's flag is not another's";
  store.DeleteKey(preference_keys::SlotPurchased(21));
  EXPECT_FALSE(slot.Purchased());
  store.SetInt(preference_keys::SlotPurchased(21), 1);
  store.DeleteAll();
  EXPECT_FALSE(slot.Purchased());
  store.WriteAtomically([&] { store.SetInt(preference_keys::SlotPurchased(22), 1); });
  EXPECT_TRUE(other.Purchased());
  // A slot renumbered reads its new flag, not the one it kept.
  slot.id = 22;
  // The last answer under number 21 was false and only the flag of 22 is set, so a true here can
  // come only from the new number.
  EXPECT_TRUE(slot.Purchased());
}

TEST_F(UnlockableSlotTest, WatchedAdvertUnlocksTheSlotForFree) {
  // Level 1 is needed for the free offer to show, and 80 is far below the price of 500, so only
  // the advert can open this slot.
  Start(0, 80, 1);
  UnlockableSlot& slot = Slot(50, 500);
  slot.addLevelOnPurchase = 1;
  f.Frame();
  ASSERT_TRUE(slot.freeRwArea->activeSelf());
  EXPECT_TRUE(slot.freeRwButton->Click());
  EXPECT_FALSE(slot.freeRwButton->interactable) << "one advert per slot at a time";
  EXPECT_FALSE(slot.freeRwButton->Click());
  ads.layer->EndShown(RewardedResult::Finished);
  EXPECT_EQ(ads.Events("rw_parking_slot"), 1);
  EXPECT_EQ(ads.Events("rewarded_watched"), 1);
  EXPECT_TRUE(Open(slot));
  EXPECT_EQ(manager->Money(), 80) << "no money is charged";
  EXPECT_EQ(GameManager::Level(), 2);
  EXPECT_EQ(GameManager::UnlockedSlotCount(), 1);
  EXPECT_EQ(slotsPurchased, 1);
  EXPECT_EQ(UnlockEvents(), 1);
  EXPECT_TRUE(slot.freeRwButton->interactable);
  EXPECT_FALSE(slot.freeRwButton->CanBeClicked()) << "out of reach with the price sign";
}

TEST_F(UnlockableSlotTest, UnwatchedOrMissingAdvertLeavesTheSlotLocked) {
  Start(0, 0, 1);
  UnlockableSlot& slot = Slot(51, 500);
  f.Frame();
  // Both outcomes run on the same slot, so the second pass also proves that the button works again
  // after the first advert.
  for (auto outcome : {RewardedResult::Skipped, RewardedResult::Failed}) {
    slot.freeRwButton->Click();
    ads.layer->EndShown(outcome);
    EXPECT_TRUE(Locked(slot));
    EXPECT_TRUE(slot.freeRwButton->interactable) << "usable again";
  }
  ads.layer->SetRewardedReady(false);
  slot.freeRwButton->Click();
  EXPECT_TRUE(slot.freeRwButton->interactable) << "at once when no advert is ready";
  EXPECT_TRUE(Locked(slot));
  EXPECT_EQ(GameManager::UnlockedSlotCount(), 0);
  EXPECT_EQ(slotsPurchased, 0);
  EXPECT_EQ(ads.Events("rewarded_watched"), 0);
  EXPECT_FALSE(f.host->preferences().HasKey("51purchased"));
}

TEST_F(UnlockableSlotTest, RewardForASlotBoughtMeanwhileCountsNothing) {
  Start(0, 500, 1);
  UnlockableSlot& slot = Slot(52, 500);
  f.Frame();
  slot.freeRwButton->Click();
  // The 500 of money meets the price exactly, so the slot is bought while the advert is still up.
  // The reward that follows must find it bought and change nothing.
  f.Tap(slot.gameObject());
  ASSERT_EQ(GameManager::UnlockedSlotCount(), 1);
  ads.layer->EndShown(RewardedResult::Finished);
  EXPECT_EQ(GameManager::UnlockedSlotCount(), 1);
  EXPECT_EQ(slotsPurchased, 1);
  // Buys() includes sounds held back by an advert's audio pause, so the purchase made during the
  // advert counts here, and a second unlock would make it 2.
  EXPECT_EQ(Buys(), 1);
}

TEST(UnlockableSlotLookTest, FreeUnlockIsOfferedOnlyFromLevelOne) {
  // A new scene is built for each level, because a slot already on screen keeps its offer as it
  // was when the level changes.
  for (int level : {0, 1, 3}) {
    UnlockScene s;
    s.Start(0, 0, level);
    UnlockableSlot& slot = s.Slot(53, 100);
    s.f.Frame();
    EXPECT_EQ(slot.freeRwArea->activeSelf(), level > 0) << level;
  }
}

}  // namespace
}  // namespace parklot
