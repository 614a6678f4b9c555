#pragma once
// Plays a recording of a game (platform/recording.h) headless on a host made the way the
// desktop game makes its own: the recorded seed, the recorded save in memory (the player's
// save is never touched), the recorded tuning, the local service stand-ins. Each frame is
// compared with the recorded one; the first that differs is named, and the game plays on to
// the end of the recording for its final state.
//
// Area data or build settings other than those the recording was made with are told of as
// warnings: the replay is still played, and most likely parts from the recording.

#include "platform/data_folder.h"
#include "platform/recording.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace parklot {

struct ReplayOptions {
  std::filesystem::path areasDir = ShippedAreasFolder();
  std::string program;  // name and version of what replays, to compare with what recorded
};

struct ReplayResult {
  std::string error;  // why it could not be played: a damaged recording, broken area data
  std::vector<std::string> warnings;
  std::string recordedBy;
  std::uint64_t seed = 0;
  std::size_t frames = 0;
  double realSeconds = 0;                      // recorded, over every frame
  std::optional<std::size_t> firstDifference;  // frame number, from 1
  std::string difference;
  std::uint64_t recordedState = 0;
  std::uint64_t state = 0;

  bool ok() const { return error.empty() && !firstDifference && state == recordedState; }
  // The lines a replay prints: what was played, where it first differed, the two states.
  std::string Text() const;
};

ReplayResult ReplayRecording(const Recording& recording, const ReplayOptions& options);
ReplayResult ReplayRecordingFile(const std::filesystem::path& file, const ReplayOptions& options);

}  // namespace parklot
