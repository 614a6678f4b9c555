#include "platform/host.h"

#include "platform/log.h"

#include <algorithm>

namespace parklot {
namespace {

Host* current_host = nullptr;

}  // namespace

Host::Host(Config config)
    : clock_(config.clock ? std::move(config.clock) : std::make_shared<ManualWallClock>()),
      preferences_(config.preferences ? std::move(config.preferences) : MakeMemoryPreferences()),
      save_folder_(std::move(config.saveFolder)),
      random_(config.seed),
      looks_random_(random_.Fork()),
      scene_(std::make_unique<Scene>(*this)),
      previous_(current_host) {
  current_host = this;
}

Host::~Host() {
  scene_.reset();
  tweens_.Clear();
  current_host = previous_;
}

Host& Host::Current() { return *current_host; }
Host* Host::CurrentOrNull() { return current_host; }

void Host::RegisterScene(int build_index, SceneBuilder builder) { scenes_[build_index] = std::move(builder); }

void Host::LoadScene(int build_index) { requested_scene_ = build_index; }

void Host::LoadSceneNow(int build_index) {
  if (stepping_ || loading_ || scene_->runningCreation()) {
    // Replacing the scene now would pull objects out from under a running callback.
    requested_scene_ = build_index;
    return;
  }
  std::optional<int> next = build_index;
  while (next) {
    const int index = *next;
    requested_scene_.reset();
    auto it = scenes_.find(index);
    if (it == scenes_.end()) {
      log::Error("scene {} cannot be loaded: no scene has that build index", index);
      return;
    }
    SceneBuilder builder = it->second;
    loading_ = true;
    scene_->Replace(index, builder);
    loading_ = false;
    next = requested_scene_;
  }
}

void Host::DeliverTap(const Tap& tap) {
  GameObject* target = tap.object;
  if (!target && tap_resolver_) target = tap_resolver_(tap.screen);
  if (!target || target->isDestroyed() || !target->activeInHierarchy()) return;
  // A callback may add components to the object; walk by index.
  for (std::size_t i = 0; i < target->components().size(); ++i) {
    Component* c = target->components()[i].get();
    if (c->started_ && c->isActiveAndEnabled()) c->OnTapped();
  }
}

void Host::Step(float real_delta, const FrameInput& input) {
  real_delta = std::max(real_delta, 0.0f);
  stepping_ = true;
  input_ = input;
  time_.frameCount += 1;
  time_.realDeltaTime = real_delta;
  time_.realTime += real_delta;
  const float game_delta = time_.paused ? 0.0f : real_delta * time_.timeScale;
  time_.deltaTime = game_delta;

  // Physics runs in whole fixed steps of game time; the remainder carries to the next frame.
  // Components that are ready get their first frame before their first physics step.
  time_.gameTime += game_delta;
  scene_->RunFirstFrames();
  physics_clock_ += game_delta;
  while (physics_clock_ >= Time::kPhysicsStep) {
    physics_clock_ -= Time::kPhysicsStep;
    scene_->RunPhysicsStep();
  }

  for (const Tap& tap : input_.taps) DeliverTap(tap);

  scene_->RunFirstFrames();
  scene_->RunFrame();
  scene_->RunSequencesAndInvocations();
  tweens_.Update(game_delta, real_delta);
  scene_->RunDestruction();
  stepping_ = false;

  if (requested_scene_) LoadSceneNow(*requested_scene_);
}

}  // namespace parklot
