// Record and replay: a game fed the way the desktop loop feeds its host (measured, uneven
// frame times; taps at screen positions; a window resized; the pause card; advert cards
// closed between frames; a device clock that moves on every read) is recorded and replayed
// headless to the same state; a replay that parts from it names the frame, and a damaged
// recording is refused naming the frame, in process and through the simulator program.

#include "sim/replay.h"
#include "platform/debug_draw.h"
#include "platform/host.h"
#include "platform/host_recorder.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/run_statics.h"
#include "scenes/area_data.h"
#include "scenes/boot_scene.h"
#include "scenes/recorded_run.h"
#include "sim/bot_player.h"
#include "sim/headless_services.h"
#include "sim/tool_support.h"
#include "state/preference_keys.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>

namespace parklot {
namespace {

namespace keys = preference_keys;

constexpr std::uint64_t kSeed = 11;
constexpr int kFrames = 7200;

// A device's clock as the game sees it: it moves with the frames' real time, and a little
// further between any two reads, as the real one does.
class DeviceClock final : public WallClock {
 public:
  ClockTicks NowTicks() const override { return now_ += 1 + now_ % 997; }
  void Advance(double seconds) { now_ += static_cast<ClockTicks>(seconds * static_cast<double>(kTicksPerSecond)); }

 private:
  mutable ClockTicks now_ = TicksFromDate(2026, 5, 4, 21, 13, 7);
};

// Small, fixed unevenness for the frame times.
class Jitter {
 public:
  float Next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<float>(state_ >> 40) / static_cast<float>(1 << 24);
  }

 private:
  std::uint64_t state_ = 5;
};

struct Recorded {
  std::filesystem::path file;
  std::uint64_t state = 0;
  int taps = 0;
  int closes = 0;
  int pauses = 0;
  std::size_t clockReads = 0;
  float money = 0;  // in the store the game played on, at its end
};

// Plays kFrames frames with the bot's taps as a desktop front end would feed them, recording.
Recorded RecordGame(const std::filesystem::path& file) {
  Recorded out;
  out.file = file;
  ResetRunStatics();
  std::shared_ptr<Preferences> store = MakeMemoryPreferences();
  // A save some way into the game, so FREE unlocks show and the adverts come.
  store->SetInt(keys::Level, 2);
  store->SetFloat(keys::Money, 400);
  store->SetInt(keys::TutorialCompleted, 1);
  store->SetInt(keys::PurchaseTutorialCompleted, 1);
  const area::LoadedFolder areas = area::LoadAreaFolder(ShippedAreasFolder());
  std::string error;
  auto recorder = HostRecorder::Open(file, error);
  EXPECT_TRUE(recorder) << error;
  if (!recorder) return out;
  auto clock = std::make_shared<DeviceClock>();
  {
    Host::Config config;
    config.seed = kSeed;
    config.clock = recorder->Watch(clock);
    config.preferences = store;
    Host host(config);
    const HeadlessServices services = ProvideHeadlessServices(host);
    host.Provide<DebugDraw>(std::make_shared<DebugDraw>());
    InstallTapResolver(host);
    area::RegisterScenes(host, areas.areas);
    RecordingStart start;
    start.program = "parklot test";
    start.seed = kSeed;
    start.fingerprints = DataFingerprints(ShippedAreasFolder());
    start.tuning = TuningText(host);
    recorder->Start(host, std::move(start), GameStateHash);
    host.LoadSceneNow(area::kBootScene);

    BotSettings settings;
    // Not always: the bot's own look at the boost button reads the wall clock, which the
    // desktop's player, looking at the screen, does not.
    settings.adverts = AdvertHabit::offered;
    settings.reactionMin = 0.2f;
    settings.reactionMax = 0.6f;
    BotPlayer bot(kSeed, settings);
    Jitter jitter;
    for (int frame = 1; frame <= kFrames; ++frame) {
      // The window is dragged larger, then to a wider shape.
      host.viewport() = frame < 1200 ? Viewport{540, 960} : frame < 2400 ? Viewport{1080, 1920} : Viewport{900, 1200};
      // The pause card opens (Esc) and the resume button closes it; it eats the taps meanwhile.
      if (frame == 1500) host.time().paused = true;
      if (frame == 1620) host.time().paused = false;
      const float dt = frame % 401 == 0 ? 0.1f : 1.0f / 60 * (0.8f + 0.4f * jitter.Next());
      clock->Advance(dt);
      FrameInput input = bot.Act(host);
      if (host.time().paused) input.taps.clear();
      out.taps += static_cast<int>(input.taps.size());
      recorder->Step(host, dt, input);
      bot.Observe(host);
    }
    EXPECT_TRUE(recorder->Finish(host, error)) << error;
    out.state = recorder->finalState();
  }
  out.money = store->GetFloat(keys::Money, 0);
  ResetRunStatics();
  const RecordingRead read = ReadRecordingFile(file);
  EXPECT_TRUE(read.recording) << read.error;
  if (!read.recording) return out;
  for (const RecordedFrame& frame : read.recording->frames) {
    out.clockReads += frame.clockReads.size();
    for (const RecordedAction& action : frame.actions) {
      out.closes += action.kind == RecordedActionKind::CloseAdvert && action.accepted ? 1 : 0;
      out.pauses += action.kind == RecordedActionKind::Pause ? 1 : 0;
    }
  }
  return out;
}

class Replay : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    log::SetEcho(false);
    folder = new testing::ScratchFolder();
    recorded = new Recorded(RecordGame(folder->path() / "game.rec"));
  }
  static void TearDownTestSuite() {
    delete recorded;
    delete folder;
    log::SetEcho(true);
  }
  static Recording Read() {
    RecordingRead read = ReadRecordingFile(recorded->file);
    EXPECT_TRUE(read.recording) << read.error;
    return read.recording ? std::move(*read.recording) : Recording{};
  }
  static std::string Bytes() {
    std::ifstream in(recorded->file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  inline static testing::ScratchFolder* folder = nullptr;
  inline static Recorded* recorded = nullptr;
};

TEST_F(Replay, AWindowedStyleGameReplaysToTheSameState) {
  // What a front end feeds really came in: taps, closed adverts, a pause, clock answers.
  EXPECT_GT(recorded->taps, 20);
  EXPECT_GE(recorded->closes, 1);
  EXPECT_EQ(recorded->pauses, 1);
  EXPECT_GT(recorded->clockReads, 0u);
  // It starts from the save as it was, not from the store the recorded game left behind.
  EXPECT_NE(recorded->money, 400);

  const ReplayResult result = ReplayRecordingFile(recorded->file, {});
  ASSERT_TRUE(result.error.empty()) << result.error;
  EXPECT_TRUE(result.warnings.empty()) << result.warnings.front();
  EXPECT_FALSE(result.firstDifference) << "frame " << *result.firstDifference << ": " << result.difference;
  EXPECT_EQ(result.frames, static_cast<std::size_t>(kFrames));
  EXPECT_EQ(result.seed, kSeed);
  EXPECT_EQ(result.state, recorded->state);
  EXPECT_EQ(result.recordedState, recorded->state);
  EXPECT_TRUE(result.ok());
  EXPECT_NE(result.Text().find("the same"), std::string::npos) << result.Text();
}

TEST_F(Replay, AReplayThatPartsFromTheRecordingNamesTheFirstFrame) {
  // A check that does not match is named at its own frame; the state still plays out alike.
  Recording changed = Read();
  changed.frames[776].digest ^= 1;
  const ReplayResult digest = ReplayRecording(changed, {});
  ASSERT_TRUE(digest.firstDifference);
  EXPECT_EQ(*digest.firstDifference, 777u);
  EXPECT_NE(digest.difference.find("state after it"), std::string::npos) << digest.difference;
  EXPECT_EQ(digest.state, recorded->state);
  EXPECT_FALSE(digest.ok());

  // Taps lost from some frame on: the game goes elsewhere from there, and never before.
  Recording lost = Read();
  std::size_t first_tap = 0;
  for (std::size_t i = 600; i < lost.frames.size(); ++i) {
    if (!lost.frames[i].taps.empty() && first_tap == 0) first_tap = i + 1;
    lost.frames[i].taps.clear();
  }
  ASSERT_GT(first_tap, 0u);
  const ReplayResult taps = ReplayRecording(lost, {});
  ASSERT_TRUE(taps.firstDifference);
  EXPECT_GE(*taps.firstDifference, first_tap);
  EXPECT_NE(taps.state, recorded->state);
  EXPECT_NE(taps.Text().find(fmt::format("first diverges at frame {}", *taps.firstDifference)), std::string::npos);
}

TEST_F(Replay, OtherAreaDataIsToldOf) {
  const std::filesystem::path areas = folder->path() / "areas";
  std::filesystem::copy(ShippedAreasFolder(), areas, std::filesystem::copy_options::recursive);
  std::ofstream(areas / "area3.json", std::ios::app) << "\n";
  ReplayOptions options;
  options.areasDir = areas;
  const ReplayResult result = ReplayRecordingFile(recorded->file, options);
  ASSERT_EQ(result.warnings.size(), 1u);
  EXPECT_NE(result.warnings[0].find("area data differs"), std::string::npos) << result.warnings[0];
  // A line more at the end of a file changes nothing of the game.
  EXPECT_TRUE(result.ok());
}

TEST_F(Replay, TheSimulatorProgramReplaysAndRefusesDamage) {
  const std::filesystem::path program = testing::BuiltProgram("parklot_sim");
  if (!std::filesystem::exists(program)) GTEST_SKIP() << "build the parklot_sim target first: no " << program;
  const testing::ProgramRun good = testing::RunProgram(program, {"--replay", recorded->file.string()});
  EXPECT_EQ(good.exitCode, 0) << good.err;
  EXPECT_NE(good.out.find(fmt::format("state {:016x}, recorded {:016x}: the same", recorded->state, recorded->state)),
            std::string::npos)
      << good.out;

  // Cut at a few places through the file, and with a byte changed in the middle.
  const std::string bytes = Bytes();
  std::string flipped = bytes;
  flipped[bytes.size() / 2] ^= 0x10;
  std::vector<std::string> damaged{flipped};
  for (const std::size_t cut : {std::size_t{5}, std::size_t{200}, bytes.size() / 3, bytes.size() - 3}) {
    damaged.push_back(bytes.substr(0, cut));
  }
  for (std::size_t i = 0; i < damaged.size(); ++i) {
    const auto file = folder->Write(fmt::format("damaged{}.rec", i), damaged[i]);
    const testing::ProgramRun run = testing::RunProgram(program, {"--replay", file.string()});
    EXPECT_EQ(run.exitCode, 1) << i;
    EXPECT_NE(run.err.find("the recording is damaged "), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
  const testing::ProgramRun other = testing::RunProgram(program, {"--replay", recorded->file.string(), "--seed", "3"});
  EXPECT_NE(other.exitCode, 0);
}

}  // namespace
}  // namespace parklot
