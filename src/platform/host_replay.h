#pragma once
// Plays a recording (platform/recording.h) on a host made the way the recorded one was: the
// host is given the replay's clock, which answers what the recorded clock answered, in order.
// Each frame sets the screen size, does the front end's pauses and advert closes, steps with
// the recorded time and input, and compares with the recorded game: the clock read as often,
// the closes taken alike, the same digest of the state.

#include "platform/clock.h"
#include "platform/host.h"
#include "platform/recording.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace parklot {

class HostReplay {
 public:
  using Digest = std::function<std::uint64_t(Host&)>;

  // Keeps a reference: the recording must outlive the replay.
  explicit HostReplay(const Recording& recording);

  // The clock to make the host with. Asked more often than the recorded one was, it answers
  // its last answer again.
  std::shared_ptr<WallClock> Clock();

  // Plays frame `index` (from 0); the first way it differs from the recorded frame, in words,
  // or nothing when it played alike.
  std::optional<std::string> Step(Host& host, std::size_t index, const Digest& digest);

  std::size_t frames() const { return recording_.frames.size(); }

 private:
  class ReplayClock;
  const Recording& recording_;
  std::shared_ptr<ReplayClock> clock_;
  // Clock answers the recorded game had given by the end of each frame.
  std::vector<std::size_t> reads_by_end_;
};

}  // namespace parklot
