/*
 * Feeds a recorded game back into a host and reports where the two part. The constructor joins the
 * clock reads of setup and frames into one list for the replay clock, and notes how far into it
 * each frame should end. Step then applies a frame's outside events, runs the host and checks
 * clock count and digest, so frames must be played in order, from 0, on one host.
 */
#include "platform/host_replay.h"

#include "platform/services/local_ad_layer.h"

#include <fmt/format.h>

namespace parklot {

class HostReplay::ReplayClock final : public WallClock {
 public:
  explicit ReplayClock(std::vector<ClockTicks> answers) : answers_(std::move(answers)) {}

  ClockTicks NowTicks() const override {
    // Counts on past the end of the list, so that surplus reads show up when Step compares the
    // count.
    const std::size_t at = asked_++;
    if (at < answers_.size()) return answers_[at];
    return answers_.empty() ? TicksFromDate(2026, 1, 1) : answers_.back();
  }
  std::size_t asked() const { return asked_; }

 private:
  std::vector<ClockTicks> answers_;
  mutable std::size_t asked_ = 0;
};

std::shared_ptr<WallClock> HostReplay::Clock() { return clock_; }

HostReplay::HostReplay(const Recording& recording) : recording_(recording) {
  std::vector<ClockTicks> answers = recording.start.setupClockReads;
  reads_by_end_.reserve(recording.frames.size());
  for (const RecordedFrame& frame : recording.frames) {
    answers.insert(answers.end(), frame.clockReads.begin(), frame.clockReads.end());
    // A running total: 2 reads at setup, then frames with 1 and 3, give 3 and 6.
    reads_by_end_.push_back(answers.size());
  }
  clock_ = std::make_shared<ReplayClock>(std::move(answers));
}

std::optional<std::string> HostReplay::Step(Host& host, std::size_t index, const Digest& digest) {
  const RecordedFrame& frame = recording_.frames.at(index);
  std::optional<std::string> difference;
  // Keeps the first difference only; the frame is still played to its end after one.
  const auto differs = [&difference](std::string what) {
    if (!difference) difference = std::move(what);
  };

  // Taken before the actions, since a close may read the clock too and the recorder counts such
  // reads with this frame.
  const std::size_t asked_before = clock_->asked();
  host.viewport() = frame.viewport;
  for (const RecordedAction& action : frame.actions) {
    switch (action.kind) {
      case RecordedActionKind::Pause: host.time().paused = true; break;
      case RecordedActionKind::Resume: host.time().paused = false; break;
      case RecordedActionKind::CloseAdvert: {
        auto* ads = dynamic_cast<LocalAdLayer*>(host.Find<AdLayer>());
        if (!ads) {
          differs("the recorded player closed an advert, and this game has no local ad layer");
          break;
        }
        const bool closed = ads->Close();
        if (closed != action.accepted) {
          differs(closed ? "the player's close ended an advert, where the recorded game kept it on"
                         : "the player's close did not end an advert, where the recorded game's did");
        }
        break;
      }
    }
  }
  FrameInput input;
  input.taps.reserve(frame.taps.size());
  // No object is given, so the host's own resolver has to find again what the point hits.
  for (const glm::vec2 tap : frame.taps) input.taps.push_back({tap, nullptr});
  input.pointer = frame.pointer;
  input.pointerHeld = frame.pointerHeld;
  input.pointerPressed = frame.pointerPressed;
  input.pointerReleased = frame.pointerReleased;

  host.Step(frame.realDelta, input);

  const std::size_t expected = reads_by_end_[index];
  if (clock_->asked() != expected) {
    const std::size_t recorded_before = index == 0 ? recording_.start.setupClockReads.size() : reads_by_end_[index - 1];
    differs(
        fmt::format("the game has read the wall clock {} times by its end, where the recorded game had read it {} "
                    "times ({} in this frame, recorded {})",
                    clock_->asked(), expected, clock_->asked() - asked_before, expected - recorded_before));
  }
  // Cut to 32 bits as the recorder does, or equal states would compare unequal.
  const auto state = static_cast<std::uint32_t>(digest ? digest(host) : 0);
  if (state != frame.digest) {
    differs(fmt::format("the state after it (digest {:08x}) differs from the recorded game's ({:08x})", state,
                        frame.digest));
  }
  return difference;
}

}  // namespace parklot
