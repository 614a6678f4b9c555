/*
 * Passes a played game on to its host and writes down what the host was fed. Clock answers gather
 * in a list shared with the wrapped clock, front end pauses and advert closes in `actions_`. Each
 * step puts both into one record, written after the host has run because it also carries that
 * frame's clock reads and digest. Once a write fails, later ones do nothing while the game goes on
 * stepping.
 */
#include "platform/host_recorder.h"

#include "platform/log.h"
#include "platform/services/local_ad_layer.h"

#include <mutex>
#include <utility>

namespace parklot {
namespace {

// Often enough that a game that dies loses little of its recording.
constexpr std::uint64_t kFramesBetweenFlushes = 60;

}  // namespace

// Held jointly by the recorder and the clocks it hands out, so a clock that outlives the recorder
// still has a list to write to. The mutex lets reads come from another thread than the one
// stepping.
struct HostRecorder::Answers {
  std::mutex mutex;
  std::vector<ClockTicks> reads;

  std::vector<ClockTicks> Take() {
    std::lock_guard lock(mutex);
    // Leaves the list empty, so a read goes into one record only: the opening or a single frame.
    return std::exchange(reads, {});
  }
};

class HostRecorder::WatchedClock final : public WallClock {
 public:
  WatchedClock(std::shared_ptr<WallClock> clock, std::shared_ptr<Answers> answers)
      : clock_(std::move(clock)), answers_(std::move(answers)) {}
  ClockTicks NowTicks() const override;

 private:
  std::shared_ptr<WallClock> clock_;
  std::shared_ptr<Answers> answers_;
};

ClockTicks HostRecorder::WatchedClock::NowTicks() const {
  const ClockTicks now = clock_->NowTicks();
  std::lock_guard lock(answers_->mutex);
  answers_->reads.push_back(now);
  return now;
}

std::unique_ptr<HostRecorder> HostRecorder::Open(const std::filesystem::path& file, std::string& error) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) {
    error = "cannot write the recording " + file.string();
    return nullptr;
  }
  return std::unique_ptr<HostRecorder>(new HostRecorder(file, std::move(out)));
}

HostRecorder::HostRecorder(std::filesystem::path file, std::ofstream out)
    : file_(std::move(file)), out_(std::move(out)), answers_(std::make_shared<Answers>()) {}

HostRecorder::~HostRecorder() {
  // The callback holds `this`, so it has to go before the recorder does.
  if (const std::shared_ptr<LocalAdLayer> ads = ads_.lock()) ads->OnPlayerClose.LeaveAll(this);
}

std::shared_ptr<WallClock> HostRecorder::Watch(std::shared_ptr<WallClock> clock) {
  return std::make_shared<WatchedClock>(std::move(clock), answers_);
}

void HostRecorder::Start(Host& host, RecordingStart start, Digest digest) {
  start_ = std::move(start);
  start_.save = host.preferences().Snapshot();
  digest_ = std::move(digest);
  host_ = &host;
  paused_ = host.time().paused;
  if (auto* ads = dynamic_cast<LocalAdLayer*>(host.Find<AdLayer>())) {
    ads_ = ads->weak_from_this();
    ads->OnPlayerClose.Join(this, [this](bool closes) {
      // A pause made since the last look goes in ahead of the close, which keeps the two in order.
      if (host_) NotePause(*host_);
      actions_.push_back({RecordedActionKind::CloseAdvert, closes});
    });
  }
}

void HostRecorder::NotePause(Host& host) {
  if (host.time().paused == paused_) return;
  paused_ = host.time().paused;
  actions_.push_back({paused_ ? RecordedActionKind::Pause : RecordedActionKind::Resume, true});
}

void HostRecorder::Write(const std::string& bytes) {
  if (failed_) return;
  out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out_) {
    failed_ = true;
    log::Error("the recording {} could not be written on; it stops at frame {}", file_.string(), frames_);
  }
}

void HostRecorder::Step(Host& host, float real_delta, const FrameInput& input) {
  // The opening waits for the first step so that it can hold the clock reads made during setup.
  if (!opening_written_) {
    start_.setupClockReads = answers_->Take();
    if (!start_.setupClockReads.empty()) previous_read_ = start_.setupClockReads.back();
    Write(EncodeRecordingOpening(start_));
    opening_written_ = true;
  }
  NotePause(host);
  RecordedFrame frame;
  frame.realDelta = real_delta;
  frame.viewport = host.viewport();
  frame.pointer = input.pointer;
  frame.pointerHeld = input.pointerHeld;
  frame.pointerPressed = input.pointerPressed;
  frame.pointerReleased = input.pointerReleased;
  for (const Tap& tap : input.taps) {
    if (tap.object) {
      log::Error("a tap on an object directly cannot be recorded; the recording of {} will not replay", file_.string());
      continue;
    }
    frame.taps.push_back(tap.screen);
  }
  frame.actions = std::exchange(actions_, {});

  host.Step(real_delta, input);

  frame.clockReads = answers_->Take();
  frame.digest = static_cast<std::uint32_t>(digest_ ? digest_(host) : 0);
  // A pause the game makes itself during the step comes about again on replay; taking the state
  // here keeps it out of the actions.
  paused_ = host.time().paused;
  ++frames_;
  Write(EncodeRecordedFrame(frame, frames_, frames_ == 1 ? nullptr : &previous_, previous_read_));
  if (!frame.clockReads.empty()) previous_read_ = frame.clockReads.back();
  // The next frame is encoded against this one. The last clock read is kept apart in
  // `previous_read_`, since a frame may have none.
  frame.clockReads.clear();
  previous_ = std::move(frame);
  if (frames_ % kFramesBetweenFlushes == 0) out_.flush();
}

bool HostRecorder::Finish(Host& host, std::string& error) {
  if (finished_) return !failed_;
  finished_ = true;
  if (!opening_written_) {
    start_.setupClockReads = answers_->Take();
    Write(EncodeRecordingOpening(start_));
    opening_written_ = true;
  }
  final_state_ = digest_ ? digest_(host) : 0;
  Write(EncodeRecordingClosing(frames_, final_state_));
  // Closing pushes out what is still buffered, so the stream is tested only afterwards.
  out_.close();
  if (failed_ || !out_) {
    error = "the recording " + file_.string() + " could not be written in full";
    return false;
  }
  return true;
}

}  // namespace parklot
