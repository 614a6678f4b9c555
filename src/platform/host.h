#pragma once
// The host advances the game one frame at a time. Every source of change comes in through it:
// the frame step, the input of the frame, the wall clock, the random seed and the services.
//
// Order within one frame:
//   1. physics steps, each of Time::kPhysicsStep seconds of game time (components that are
//      ready get their first frame before their first step)
//   2. taps of this frame's input
//   3. first-frame callbacks of newly active components, then every-frame callbacks
//   4. timed sequences, then delayed invocations
//   5. tweens
//   6. destruction and the scene load requested during the frame

#include "platform/clock.h"
#include "platform/preferences.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/tween.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <typeindex>
#include <vector>

namespace parklot {

// One tap: a point on the screen in pixels (origin top left), or an object tapped directly.
struct Tap {
  glm::vec2 screen{0};
  GameObject* object = nullptr;
};

struct FrameInput {
  std::vector<Tap> taps;
  glm::vec2 pointer{0};       // pointer position in pixels, origin top left
  bool pointerHeld = false;   // primary button or touch held this frame
  bool pointerPressed = false;
  bool pointerReleased = false;
};

// Screen size in pixels, as the front end draws it; headless hosts keep the default.
struct Viewport {
  int width = 540;
  int height = 960;
};

class Host {
 public:
  struct Config {
    std::uint64_t seed = 1;
    std::shared_ptr<WallClock> clock;          // default: a manual clock
    std::shared_ptr<Preferences> preferences;  // default: an in-memory store
    std::filesystem::path saveFolder;          // where sinks and tuning live; empty: none
  };

  using SceneBuilder = std::function<void(Scene&)>;
  // Resolves a tap on the screen to what it hit: a button press is handled inside and
  // returns nullptr; otherwise the object whose collider is under the point, or nullptr.
  using TapResolver = std::function<GameObject*(glm::vec2 screen)>;

  explicit Host(Config config);
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // The host of the running game (the one constructed last and still alive).
  static Host& Current();
  static Host* CurrentOrNull();

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Scene& scene() { return *scene_; }
  TweenEngine& tweens() { return tweens_; }
  Random& random() { return random_; }
  Random& looksRandom() { return looks_random_; }
  WallClock& clock() { return *clock_; }
  Preferences& preferences() { return *preferences_; }
  const std::filesystem::path& saveFolder() const { return save_folder_; }
  Viewport& viewport() { return viewport_; }
  const FrameInput& input() const { return input_; }

  // Scenes by build index.
  void RegisterScene(int build_index, SceneBuilder builder);
  bool HasScene(int build_index) const { return scenes_.count(build_index) > 0; }
  // Loads at the end of the current frame (or of the next one, outside a frame).
  void LoadScene(int build_index);
  // Loads at once; for start-up, outside a frame. Asked from inside a frame or a callback
  // (a boot scene that moves on), it waits until that has finished.
  void LoadSceneNow(int build_index);

  void SetTapResolver(TapResolver resolver) { tap_resolver_ = std::move(resolver); }

  // Advances one frame by `real_delta` seconds of real time.
  void Step(float real_delta, const FrameInput& input = {});

  // Services by interface type. Providing replaces an earlier one.
  template <typename T>
  void Provide(std::shared_ptr<T> service) {
    services_[std::type_index(typeid(T))] = std::move(service);
    found_.clear();
  }
  // Components ask every frame; the answers are kept until the next Provide, since comparing
  // type names costs string comparisons.
  template <typename T>
  T* Find() const {
    const void* type = &kServiceKey<T>;
    for (const FoundService& found : found_) {
      if (found.type == type) return static_cast<T*>(found.service);
    }
    auto it = services_.find(std::type_index(typeid(T)));
    T* service = it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
    found_.push_back({type, service});
    return service;
  }

 private:
  void DeliverTap(const Tap& tap);

  Time time_;
  double physics_clock_ = 0;
  std::shared_ptr<WallClock> clock_;
  std::shared_ptr<Preferences> preferences_;
  std::filesystem::path save_folder_;
  Random random_;
  Random looks_random_;
  TweenEngine tweens_;
  std::unique_ptr<Scene> scene_;
  std::map<int, SceneBuilder> scenes_;
  std::optional<int> requested_scene_;
  TapResolver tap_resolver_;
  Viewport viewport_;
  FrameInput input_;
  std::map<std::type_index, std::shared_ptr<void>> services_;
  // One object per type, so its address names the type.
  template <typename T>
  static constexpr char kServiceKey = 0;
  struct FoundService {
    const void* type;
    void* service;
  };
  mutable std::vector<FoundService> found_;
  Host* previous_ = nullptr;
  bool stepping_ = false;
  bool loading_ = false;
};

}  // namespace parklot
