#pragma once
// One install of the game: a preferences store and a wall clock that outlive app launches,
// and an area scene holding the progress store and the tuned values.

#include "platform/host.h"
#include "platform/log.h"
#include "platform/run_statics.h"
#include "platform/services/analytics.h"
#include "platform/services/recording_analytics.h"
#include "platform/services/remote_config.h"
#include "state/game_manager.h"
#include "state/remote_variables.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace parklot::testing {

// A remote configuration that answers from two maps and remembers every read.
class FakeRemoteConfig : public RemoteConfigService {
 public:
  struct Read {
    std::string key;
    RemoteValueType type;
    int fallback;  // a bool's fallback as 0 or 1
  };

  int GetInt(std::string_view key, int fallback) override {
    reads.push_back({std::string(key), RemoteValueType::Int, fallback});
    const auto it = ints.find(std::string(key));
    return it == ints.end() ? fallback : it->second;
  }
  bool GetBool(std::string_view key, bool fallback) override {
    reads.push_back({std::string(key), RemoteValueType::Bool, fallback ? 1 : 0});
    const auto it = bools.find(std::string(key));
    return it == bools.end() ? fallback : it->second;
  }

  std::map<std::string, int> ints;
  std::map<std::string, bool> bools;
  std::vector<Read> reads;
};

class InstallFixture {
 public:
  static constexpr int kAreaScene = 1;

  InstallFixture() {
    ResetRunStatics();
    log::SetEcho(false);
    log::TakeLines();
    Launch();
  }
  ~InstallFixture() {
    host.reset();
    ResetRunStatics();
  }

  // Starts the app anew on the same store and clock: a fresh host, the services, the scenes.
  // Nothing is loaded yet.
  void Launch() {
    host.reset();
    Host::Config config;
    config.seed = 7;
    config.clock = clock;
    config.preferences = preferences;
    host = std::make_unique<Host>(config);
    if (analytics) host->Provide<AnalyticsService>(analytics);
    if (remote) host->Provide<RemoteConfigService>(remote);
    host->RegisterScene(kAreaScene, [](Scene& scene) {
      scene.CreateObject("GameManager").AddComponent<GameManager>();
      scene.CreateObject("RemoteVariables").AddComponent<RemoteVariables>();
    });
  }

  // Loads the area scene and runs its first frame.
  GameManager& EnterArea() {
    host->LoadSceneNow(kAreaScene);
    Frame();
    return *GameManager::instance;
  }

  void Frame(float dt = 1.0f / 60) {
    clock->AdvanceSeconds(dt);
    host->Step(dt);
  }

  std::shared_ptr<Preferences> preferences = MakeMemoryPreferences();
  std::shared_ptr<ManualWallClock> clock = std::make_shared<ManualWallClock>(TicksFromDate(2026, 6, 1, 12));
  std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
  std::shared_ptr<FakeRemoteConfig> remote = std::make_shared<FakeRemoteConfig>();
  std::unique_ptr<Host> host;
};

}  // namespace parklot::testing
