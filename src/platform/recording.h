#pragma once
// A recording of what entered a host, enough to play the same game again with no window: the
// seed, the starting save, fingerprints of the data the game was started with, the tuning text,
// and for every frame its real time step, its input, what the front end did to the host outside
// the step, every answer of the wall clock and a digest of the state after it.
//
// The file is binary and little-endian, with every size bounded:
//   "PKLTREC\n" u16 version
//   opening:  u32 length, the opening's fields, u32 check
//   frames:   'F' varint length, the frame's fields, u32 check (over the frame's number and fields)
//   closing:  'E' u64 frames, u64 final state, u32 check
// Viewport and pointer are written only when they change; clock answers as differences from
// the previous answer. A file cut short, with a byte flipped or with a size beyond its limit
// is refused with a message that names the frame, before anything is played.

#include "platform/clock.h"
#include "platform/host.h"
#include "platform/preference_values.h"

#include <glm/vec2.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace parklot {

inline constexpr std::uint16_t kRecordingVersion = 1;

// What the front end did to the host between two steps, in the order it happened.
enum class RecordedActionKind : std::uint8_t { Pause = 1, Resume = 2, CloseAdvert = 3 };

struct RecordedAction {
  RecordedActionKind kind = RecordedActionKind::Pause;
  bool accepted = false;  // a close: whether the ad layer closed the advert

  bool operator==(const RecordedAction&) const = default;
};

struct RecordedFrame {
  float realDelta = 0;
  Viewport viewport;
  glm::vec2 pointer{0};
  bool pointerHeld = false;
  bool pointerPressed = false;
  bool pointerReleased = false;
  std::vector<glm::vec2> taps;  // screen taps; a tap on an object directly cannot be recorded
  std::vector<RecordedAction> actions;
  // Every answer of the wall clock since the previous step ended, in order.
  std::vector<ClockTicks> clockReads;
  std::uint32_t digest = 0;  // of the state after the step
};

// A hash of the data a run was started with, under a name a mismatch can be told by.
struct RecordedFingerprint {
  std::string name;
  std::uint64_t hash = 0;

  bool operator==(const RecordedFingerprint&) const = default;
};

struct RecordingStart {
  std::string program;  // name and version of what recorded
  std::uint64_t seed = 1;
  std::vector<RecordedFingerprint> fingerprints;
  // The text the tuning service read; none: the game had no tuning service.
  std::optional<std::string> tuning;
  PreferenceValues::Map save;
  // The clock's answers before the first frame: the host's start and the first scene's load.
  std::vector<ClockTicks> setupClockReads;
};

struct Recording {
  RecordingStart start;
  std::vector<RecordedFrame> frames;
  std::uint64_t finalState = 0;
};

// Limits of what a recording may hold; a size beyond one is damage.
struct RecordingLimits {
  static constexpr std::size_t kFileBytes = std::size_t{1} << 30;
  static constexpr std::size_t kOpeningBytes = std::size_t{16} << 20;
  static constexpr std::size_t kFrameBytes = std::size_t{1} << 20;
  static constexpr std::size_t kText = std::size_t{4} << 20;
  static constexpr std::size_t kName = 4096;
  static constexpr std::size_t kFingerprints = 64;
  static constexpr std::size_t kSaveKeys = 65536;
  static constexpr std::size_t kTaps = 1024;
  static constexpr std::size_t kActions = 1024;
  static constexpr std::size_t kClockReads = 65536;
  static constexpr int kViewportSide = 1 << 16;
};

struct RecordingRead {
  std::optional<Recording> recording;
  std::string error;  // why not, e.g. "the recording is damaged at frame 12: ..."
};

RecordingRead ParseRecording(std::string_view bytes);
RecordingRead ReadRecordingFile(const std::filesystem::path& file);

// The parts of the file, in the order they are written. Frames are numbered from 1; each is
// written against the one before (none for the first) and the clock's last answer before it
// (0 before the first).
std::string EncodeRecordingOpening(const RecordingStart& start);
std::string EncodeRecordedFrame(const RecordedFrame& frame, std::uint64_t number, const RecordedFrame* previous,
                                ClockTicks previous_read);
std::string EncodeRecordingClosing(std::uint64_t frames, std::uint64_t final_state);

}  // namespace parklot
