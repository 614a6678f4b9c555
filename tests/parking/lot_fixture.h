#pragma once
// A small area scene for the road of a car: the progress store, sound, haptics, ads, the HUD
// with its money counter, the money generator, a car pool of one complete car model and a
// dispatcher. Tests add places and bays, then step frames. The dispatcher, places and bays
// are built and wired by the area scene's own functions, so they are those of a real lot.

#include "parking/car_controller.h"
#include "parking/car_pool.h"
#include "parking/car_standing_point.h"
#include "parking/game_controller.h"
#include "parking/parking_place.h"
#include "platform/fixture.h"
#include "platform/path_destination.h"
#include "platform/path_mover.h"
#include "platform/render.h"
#include "platform/services/audio_source.h"
#include "platform/services/recording_audio.h"
#include "platform/services/recording_haptics.h"
#include "platform/ui.h"
#include "presentation/audio_manager.h"
#include "presentation/car_canvas.h"
#include "presentation/money_generator.h"
#include "presentation/randomize_material.h"
#include "presentation/rewarded_ads_fixture.h"
#include "presentation/tutorial.h"
#include "presentation/ui_controller.h"
#include "scenes/area_data.h"
#include "scenes/lot_wiring.h"
#include "state/game_manager.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace parklot::testing {

inline constexpr const char* kHorn = "horn";
inline constexpr const char* kCarSelect = "car_select";
inline constexpr const char* kParkSelect = "park_select";
inline constexpr const char* kParkSelectWrong = "park_select_wrong";
inline constexpr const char* kCarParked = "car_parked";

// What an earlier run of the game left in the store.
struct Progress {
  int level = 0;
  int area = 0;
  bool purchaseTutorialDone = true;
  float money = 0;
};

struct PlaceSpec {
  Side side = Side::LEFT;
  int row = 0;
  bool disabled = false;
  bool electric = false;
  bool gas = false;
  bool toExit = false;
  glm::vec3 at{0, 0, 12};  // on the ground: y is not used
};

// One car model with every part the car uses: paintable body, four wheels, two lights,
// selection marker, overlay, collider, horn source and the path-finding mover.
inline Template CarModel(float parkPrice = 50) {
  return {"Car", [parkPrice](GameObject& root) {
            Scene& s = root.scene();
            root.AddComponent<BoxCollider>().size = {2, 1.5f, 4};
            root.AddComponent<AudioSource>();
            root.AddComponent<PathDestination>();
            root.AddComponent<PathMover>();

            GameObject& body = s.CreateObject("Body", &root);
            body.AddComponent<MeshRenderer>().materials = {Material{"paint", {0.5f, 0.5f, 0.5f, 1}}};
            auto& painter = body.AddComponent<RandomizeMaterial>();
            for (int i = 0; i < RandomizeMaterial::kVipPaintCount; ++i) {
              painter.VIPMaterials.push_back(Material{"vip" + std::to_string(i), {1, 0.8f, 0, 1}});
            }

            auto& car = root.AddComponent<CarController>();
            car.parkPrice = parkPrice;
            car.hornClip = kHorn;
            car.frontLeft = &s.CreateObject("FrontLeft", &root);
            car.frontRight = &s.CreateObject("FrontRight", &root);
            car.rearLeft = &s.CreateObject("RearLeft", &root);
            car.rearRight = &s.CreateObject("RearRight", &root);
            for (const char* name : {"LightLeft", "LightRight"}) {
              GameObject& light = s.CreateObject(name, &root);
              light.SetActive(false);
              car.carlights.push_back(&light);
            }
            car.highlight = &s.CreateObject("Highlight", &root);
            car.highlight->SetActive(false);

            GameObject& overlay = s.CreateObject("Overlay", &root);
            overlay.AddComponent<WorldCanvas>();
            auto& canvas = overlay.AddComponent<CarCanvas>();
            auto element = [&](const char* name, GameObject& parent) -> GameObject& {
              GameObject& o = s.CreateObject(name, &parent);
              o.SetActive(false);
              return o;
            };
            canvas.progressUI = &element("Progress", overlay);
            canvas.progressBar = &s.CreateObject("Bar", canvas.progressUI).AddComponent<Image>();
            canvas.orderUI = &element("Order", overlay);
            canvas.txtOrder = &s.CreateObject("Text", canvas.orderUI).AddComponent<Label>();
            canvas.disabledUI = &element("Disabled", overlay);
            canvas.electricUI = &element("Electric", overlay);
            canvas.gasUI = &element("Gas", overlay);
            canvas.priceUI = &element("Price", overlay);
            canvas.txtPrice = &s.CreateObject("Text", canvas.priceUI).AddComponent<Label>();
            canvas.boostedIcon = &element("Boosted", *canvas.priceUI);
            canvas.vipUI = &element("Vip", overlay);
            canvas.vipButton = &s.CreateObject("Claim", canvas.vipUI).AddComponent<Button>();
            car.carCanvas = &canvas;
          }};
}

class Lot {
 public:
  static constexpr float kDt = 1.0f / 60;

  explicit Lot(int carsOfTheModel = 2) : ads(f), carsOfTheModel_(carsOfTheModel) {
    f.host->Provide<AudioService>(audio);
    f.host->Provide<HapticsService>(haptics);
  }

  // Writes the stored progress, then builds the scene's managers; places and bays made
  // before the next frame open with the scene.
  void Start(const Progress& progress = {}) {
    GameManager::SetLevel(progress.level);
    GameManager::SetArea(progress.area);
    Tutorial::SetIsPurchaseTutorialCompleted(progress.purchaseTutorialDone);
    f.host->preferences().SetFloat("Money", progress.money);

    Scene& s = f.scene();
    Scene::BuildBatch batch(s);
    manager = &s.CreateObject("GameManager").AddComponent<GameManager>();

    GameObject& sound = s.CreateObject("AudioManager");
    auto& audioManager = sound.AddComponent<AudioManager>();
    audioManager.mainSource = &sound.AddComponent<AudioSource>();
    audioManager.carParked = kCarParked;
    audioManager.carSelect = kCarSelect;
    audioManager.parkSelect = kParkSelect;
    audioManager.parkSelectWrong = kParkSelectWrong;

    GameObject& camera = s.CreateObject("Main Camera");
    camera.SetTag("MainCamera");
    camera.SetPosition({0, 30, -10});
    camera.SetLocalEulerAngles({60, 0, 0});
    camera.AddComponent<Camera>();

    GameObject& layer = s.CreateObject("HUD");
    layer.AddComponent<HudLayer>();
    hud = &layer.AddComponent<UIController>();
    hud->txtMoney = &s.CreateObject("Money", &layer).AddComponent<Label>();
    GameObject& icon = s.CreateObject("MoneyIcon", &layer);
    icon.SetLocalPosition({400, 900, 0});
    hud->moneyImg = &icon.AddComponent<Image>();
    hud->target = &icon;

    auto& generator = s.CreateObject("MoneyGenerator").AddComponent<MoneyGenerator>();
    generator.SingleMoney = {"SingleMoney", [](GameObject& root) { root.AddComponent<SpriteRenderer>(); }};

    pool = &s.CreateObject("CarPool").AddComponent<CarPool>();
    pool->cars = {CarModel()};
    pool->amountOfEach = carsOfTheModel_;

    area::DispatcherData at_the_entrance;
    at_the_entrance.position = {0, -20};
    at_the_entrance.carSpawnCD = 4;
    dispatcher = area::BuildDispatcher(s, at_the_entrance, {}).GetComponent<GameController>();
  }

  // A free place, named as an area names its free places; inside `parent` when given.
  ParkingPlace& Place(const PlaceSpec& spec, GameObject* parent = nullptr) {
    area::PlaceData data;
    data.name = std::to_string(++places_);
    data.side = spec.side == Side::RIGHT ? area::PlaceSide::Right : area::PlaceSide::Left;
    data.placeId = spec.row;
    data.ForDisabled = spec.disabled;
    data.ForElectric = spec.electric;
    data.ForGas = spec.gas;
    data.pathfindToExit = spec.toExit;
    data.position = {spec.at.x, spec.at.z};
    data.parkTarget = data.position;
    Scene::BuildBatch batch(f.scene());
    return *area::MakePlace(f.scene(), data, parent).GetComponent<ParkingPlace>();
  }

  // A bought bay; a hidden one opens when it is switched on, as a purchase chain does.
  CarStandingPoint& Bay(int lineId, glm::vec3 at, bool hidden = false) {
    area::BayData data;
    data.lineId = lineId;
    data.price = 0;
    data.hideOnAwake = hidden;
    data.position = {at.x, at.z};
    Scene::BuildBatch batch(f.scene());
    return *area::MakeBay(f.scene(), data).GetComponent<CarStandingPoint>();
  }

  GameObject& Exit(glm::vec3 at) {
    GameObject& exit = f.scene().CreateObject("Exit");
    exit.SetPosition(at);
    return exit;
  }

  // A car straight from the pool, as the dispatcher takes it, with no demands yet.
  CarController& TakeCar() {
    CarController* car = pool->GetCar();
    car->Reset();
    car->isVip = false;
    return *car;
  }

  // The car of a bay: rolling in or waiting there.
  CarController* CarOn(const CarStandingPoint& bay) {
    for (CarController* car : f.scene().FindAll<CarController>(false)) {
      if (car->standingPoint == &bay && car->state <= CarController::State::idle) return car;
    }
    return nullptr;
  }

  void Frame() { f.Frame(kDt); }
  void Run(double seconds) { f.Run(seconds, kDt); }
  void Tap(GameObject& object) { f.Tap(object); }
  void Tap(Component& component) { f.Tap(component.gameObject()); }

  // Steps until the condition holds; false when `limit` seconds pass first.
  template <typename Condition>
  bool RunUntil(Condition condition, double limit) {
    const int frames = static_cast<int>(limit / kDt + 0.5);
    for (int i = 0; i < frames; ++i) {
      if (condition()) return true;
      Frame();
    }
    return condition();
  }

  double Now() const { return f.host->time().gameTime; }

  int Played(const std::string& clip) const {
    return static_cast<int>(std::count_if(audio->played.begin(), audio->played.end(),
                                          [&](const RecordingAudio::Played& p) { return p.clip == clip; }));
  }
  int Buzzed(HapticPattern pattern) const {
    return static_cast<int>(std::count(haptics->played.begin(), haptics->played.end(), pattern));
  }

  HostFixture f;
  RewardedAds ads;
  std::shared_ptr<RecordingAudio> audio = std::make_shared<RecordingAudio>();
  std::shared_ptr<RecordingHaptics> haptics = std::make_shared<RecordingHaptics>();
  GameManager* manager = nullptr;
  UIController* hud = nullptr;
  CarPool* pool = nullptr;
  GameController* dispatcher = nullptr;

 private:
  int carsOfTheModel_;
  int places_ = 0;
};

}  // namespace parklot::testing
