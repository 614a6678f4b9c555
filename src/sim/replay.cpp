/*
 * Rebuilds a recorded game on a fresh host and feeds it the recorded frames one by one, noting
 * where the two part. A recording read from a file or passed in directly ends up in
 * ReplayRecording, which loads the area data, collects warnings and hands over to Play. Problems
 * that prevent playing go into the result's error and return early, while differences found during
 * play are only noted. The run statics are shared by the whole process, so they are reset on both
 * sides of Play.
 */
#include "sim/replay.h"

#include "platform/debug_draw.h"
#include "platform/host.h"
#include "platform/host_replay.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/run_statics.h"
#include "scenes/area_data.h"
#include "scenes/boot_scene.h"
#include "scenes/recorded_run.h"
#include "sim/headless_services.h"

#include <fmt/format.h>

#include <memory>

namespace parklot {
namespace {

// Takes what follows the last space, so "parklot 1.4" gives "1.4"; text without a space is
// returned whole. Two programs with different names but equal versions therefore compare as equal.
std::string_view VersionOf(std::string_view program) {
  const std::size_t space = program.rfind(' ');
  return space == std::string_view::npos ? program : program.substr(space + 1);
}

void CompareData(const Recording& recording, const ReplayOptions& options, ReplayResult& result) {
  const std::vector<RecordedFingerprint> here = DataFingerprints(options.areasDir);
  for (const RecordedFingerprint& recorded : recording.start.fingerprints) {
    for (const RecordedFingerprint& now : here) {
      // Only a name present on both sides with differing hashes gives a warning; a name found on
      // one side alone is passed over.
      if (now.name != recorded.name || now.hash == recorded.hash) continue;
      result.warnings.push_back(fmt::format(
          "the {} differs from the {} the recording was made with; the replay will most likely part from it",
          recorded.name, recorded.name));
    }
  }
  if (!options.program.empty() && VersionOf(options.program) != VersionOf(recording.start.program)) {
    result.warnings.push_back(
        fmt::format("the recording was made by {}, and {} plays it", recording.start.program, options.program));
  }
}

void Play(const Recording& recording, const std::map<int, area::AreaData>& areas, ReplayResult& result) {
  // Declared before the host, so it is destroyed after it; the host's clock comes from here.
  HostReplay replay(recording);
  PreferenceValues save;
  for (const auto& [key, value] : recording.start.save) save.Put(key, value);
  Host::Config config;
  config.seed = recording.start.seed;
  config.clock = replay.Clock();
  config.preferences = MakeMemoryPreferences(std::move(save));
  Host host(config);
  const HeadlessServices services = ProvideHeadlessServices(host);
  if (!services.settingsError.empty()) log::Error("{}", services.settingsError);
  ProvideRecordedTuning(host, recording.start.tuning);
  // As in the desktop game, where the movers show their paths through it.
  host.Provide<DebugDraw>(std::make_shared<DebugDraw>());
  InstallTapResolver(host);
  area::RegisterScenes(host, areas);
  host.LoadSceneNow(area::kBootScene);

  for (std::size_t i = 0; i < replay.frames(); ++i) {
    const std::optional<std::string> difference = replay.Step(host, i, GameStateHash);
    // Only the first difference is kept, since later ones usually follow from it. The loop index
    // counts from 0, so a difference at index 0 is reported as frame 1.
    if (difference && !result.firstDifference) {
      result.firstDifference = i + 1;
      result.difference = *difference;
    }
    result.frames = i + 1;
    // The log keeps a bounded number of lines; a long replay must not hold them all.
    log::TakeLines();
  }
  // Hashed while the host is still alive; it ends with this function, before the caller resets the
  // statics.
  result.state = GameStateHash(host);
}

}  // namespace

ReplayResult ReplayRecording(const Recording& recording, const ReplayOptions& options) {
  ReplayResult result;
  result.recordedBy = recording.start.program;
  result.seed = recording.start.seed;
  result.recordedState = recording.finalState;
  for (const RecordedFrame& frame : recording.frames) result.realSeconds += frame.realDelta;
  if (options.areasDir.empty()) {
    result.error = DescribeMissingData(ShippedData());
    return result;
  }
  const area::LoadedFolder areas = area::LoadAreaFolder(options.areasDir);
  // A single problem stops the replay: each is listed among the warnings, and the error carries
  // their count.
  if (!areas.problems.empty()) {
    for (const auto& problem : areas.problems) result.warnings.push_back(area::Describe(problem));
    result.error = fmt::format("the area data in {} has {} problem(s); the replay does not start",
                               options.areasDir.string(), areas.problems.size());
    return result;
  }
  CompareData(recording, options, result);
  ResetRunStatics();
  // Drops lines logged before the replay, so they do not take up room in the bounded log.
  log::TakeLines();
  Play(recording, areas.areas, result);
  ResetRunStatics();
  return result;
}

ReplayResult ReplayRecordingFile(const std::filesystem::path& file, const ReplayOptions& options) {
  RecordingRead read = ReadRecordingFile(file);
  if (!read.recording) {
    ReplayResult result;
    result.error = std::move(read.error);
    return result;
  }
  return ReplayRecording(*read.recording, options);
}

std::string ReplayResult::Text() const {
  // A replay that never started has no frames or states to print, so the text is empty and the
  // reason stays in the error.
  if (!error.empty()) return {};
  std::string text = fmt::format("replayed {} frames ({:.1f} s of real time) recorded by {}, seed {}\n", frames,
                                 realSeconds, recordedBy, seed);
  if (firstDifference) text += fmt::format("first diverges at frame {}: {}\n", *firstDifference, difference);
  text += fmt::format("state {:016x}, recorded {:016x}: {}\n", state, recordedState,
                      state == recordedState ? "the same" : "they differ");
  return text;
}

}  // namespace parklot
