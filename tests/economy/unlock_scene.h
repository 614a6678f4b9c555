#pragma once
// An area scene with what a purchase touches: the progress store, the tuning, the audio
// manager, the HUD with its cover and boost pop-up, the ad manager, the review, haptics and
// analytics services; and slots and the next-area gate built and wired by the area scene's
// own functions, so they are those of a real lot.

#include "economy/income_boost_panel.h"
#include "economy/unlockable_next_area.h"
#include "economy/unlockable_slot.h"
#include "parking/parking_place.h"
#include "platform/fixture.h"
#include "platform/services/local_review.h"
#include "platform/services/recording_audio.h"
#include "platform/services/recording_haptics.h"
#include "presentation/audio_manager.h"
#include "presentation/rewarded_ads_fixture.h"
#include "presentation/ui_controller.h"
#include "scenes/area_data.h"
#include "scenes/lot_wiring.h"
#include "state/game_manager.h"
#include "state/remote_variables.h"

#include <memory>
#include <string>

namespace parklot::testing {

inline const glm::vec4 kWhite{1, 1, 1, 1};
inline const glm::vec4 kRed{1, 0, 0, 1};

class UnlockScene {
 public:
  UnlockScene() : ads(f) {
    f.host->Provide<AudioService>(audio);
    f.host->Provide<HapticsService>(haptics);
    f.host->Provide<ReviewService>(review);
    UnlockableSlot::SlotPurchased.Join(this, [this] { ++slotsPurchased; });
  }

  // Stored progress is written before the scene starts, as an earlier run would have. The
  // first launch is behind us, so the progress store reports no level start of its own.
  void Start(int unlocked_slots = 0, float money = 0, int level = 0, bool with_hud = true) {
    GameManager::SetUnlockedSlotCount(unlocked_slots);
    GameManager::SetLevel(level);
    GameManager::SetFirstOpen(true);
    f.host->preferences().SetFloat("Money", money);
    Scene& s = f.scene();
    Scene::BuildBatch batch(s);
    s.CreateObject("RemoteVariables").AddComponent<RemoteVariables>();
    manager = &s.CreateObject("GameManager").AddComponent<GameManager>();
    GameObject& sound = s.CreateObject("AudioManager");
    auto& audio_manager = sound.AddComponent<AudioManager>();
    audio_manager.mainSource = &sound.AddComponent<AudioSource>();
    audio_manager.cashRegister = "cash_register";
    if (!with_hud) return;

    GameObject& layer = s.CreateObject("HUD");
    layer.AddComponent<HudLayer>();
    hud = &layer.AddComponent<UIController>();
    GameObject& cover = s.CreateObject("Transition", &layer);
    hud->transition = &cover.AddComponent<OpacityGroup>();
    hud->transition->alpha = 0;
    GameObject& popup = s.CreateObject("IncomeBoostPanel", &layer);
    popup.SetActive(false);
    panel = &popup.AddComponent<IncomeBoostPanel>();
    hud->incomeBoostPanel = panel;
  }

  // Side by side along x, each slot holding one plain place (no markers offered).
  UnlockableSlot& Slot(int id, float price, bool hide_on_awake = false) {
    area::SlotData data;
    data.id = id;
    data.price = price;
    data.hideOnAwake = hide_on_awake;
    data.position = {4.0f * static_cast<float>(id), 10};
    data.place.placeId = id;
    data.place.position = data.position;
    data.place.parkTarget = data.position;
    Scene::BuildBatch batch(f.scene());
    return *area::MakeSlot(f.scene(), data).GetComponent<UnlockableSlot>();
  }

  UnlockableNextArea& Gate(float price, bool hide_on_awake = false) {
    area::GateData data;
    data.price = price;
    data.hideOnAwake = hide_on_awake;
    data.position = {0, 30};
    Scene::BuildBatch batch(f.scene());
    return *area::MakeGate(f.scene(), data).GetComponent<UnlockableNextArea>();
  }

  static ParkingPlace& PlaceOf(const UnlockableSlot& slot) {
    return *slot.parkArea->FindChild("Place")->GetComponent<ParkingPlace>();
  }
  static bool Open(const UnlockableSlot& slot) {
    return slot.parkArea->activeSelf() && !slot.priceArea->activeSelf() && !slot.priceTapArea->enabled();
  }
  static bool Locked(const UnlockableSlot& slot) {
    return !slot.parkArea->activeSelf() && slot.priceArea->activeSelf() && slot.priceTapArea->enabled() &&
           !PlaceOf(slot).gameObject().activeInHierarchy();
  }

  // Purchase sounds asked for, counting those an advert's audio pause held back.
  int Buys() const { return static_cast<int>(audio->played.size()) + audio->heldBack; }
  bool InterstitialShown() const { return ads.layer->shown() && ads.layer->shown()->kind == AdKind::Interstitial; }
  int Reports(RecordingAnalytics::Kind kind) const {
    int n = 0;
    for (const auto& call : ads.analytics->calls) n += call.kind == kind ? 1 : 0;
    return n;
  }

  HostFixture f;
  RewardedAds ads;
  std::shared_ptr<RecordingAudio> audio = std::make_shared<RecordingAudio>();
  std::shared_ptr<RecordingHaptics> haptics = std::make_shared<RecordingHaptics>();
  std::shared_ptr<LocalReviewService> review = std::make_shared<LocalReviewService>(f.host->time());
  GameManager* manager = nullptr;
  UIController* hud = nullptr;
  IncomeBoostPanel* panel = nullptr;
  int slotsPurchased = 0;
};

}  // namespace parklot::testing
