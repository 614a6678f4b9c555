#pragma once
// Timed sequences: coroutines owned by a component. A sequence waits in game time, in real
// time, for one frame or until a condition holds, and may await another sequence as a step.
//
//   Sequence Blink() {
//     co_await WaitSeconds(0.5f);
//     ...
//   }
//   StartSequence("Blink", Blink());

#include "platform/small_blocks.h"

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace parklot {

struct Time;

struct SequenceState {
  enum class Wake { Now, Frame, GameTime, RealTime, Until };

  const Time* time = nullptr;
  Wake wake = Wake::Now;
  double at = 0;
  std::int64_t frame = 0;
  const std::function<bool()>* until = nullptr;  // lives in the waiting sequence's frame
  std::coroutine_handle<> current;  // the innermost step to resume
  bool done = false;

  bool Ready() const;
};

class [[nodiscard]] Sequence {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept {
      auto& p = h.promise();
      if (p.continuation) {
        p.state->current = p.continuation;
        return p.continuation;
      }
      if (p.state) p.state->done = true;
      return std::noop_coroutine();
    }
    void await_resume() noexcept {}
  };

  struct promise_type {
    SequenceState* state = nullptr;
    std::coroutine_handle<> continuation;

    // A steady game starts sequences all the time: their frames are kept for reuse.
    static void* operator new(std::size_t size) { return TakeSmallBlock(size); }
    static void operator delete(void* frame, std::size_t size) noexcept { GiveBackSmallBlock(frame, size); }

    Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };

  Sequence() = default;
  Sequence(Sequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Sequence& operator=(Sequence&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() { Reset(); }

  bool valid() const { return static_cast<bool>(handle_); }

  // Awaiting a sequence runs it as a step of the awaiting one.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept {
    auto& p = handle_.promise();
    p.state = parent.promise().state;
    p.continuation = parent;
    p.state->current = handle_;
    return handle_;
  }
  void await_resume() const noexcept {}

  // For the scheduler: binds the root of a sequence to its state.
  void Bind(SequenceState* state) {
    handle_.promise().state = state;
    state->current = handle_;
  }

 private:
  explicit Sequence(Handle h) : handle_(h) {}
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }

  Handle handle_;
};

namespace detail {
// Awaiters hold nothing that needs destroying: g++ 12 destroys the temporaries of a co_await
// expression twice, which is harmless only for trivially destructible ones.
struct WaitAwaiter {
  SequenceState::Wake kind;
  double seconds;

  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h);
  void await_resume() const noexcept {}
};

struct UntilAwaiter {
  const std::function<bool()>* condition;

  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h);
  void await_resume() const noexcept {}
};
}  // namespace detail

// Waits this many seconds of game time (stands still while the time scale is 0).
inline detail::WaitAwaiter WaitSeconds(double seconds) { return {SequenceState::Wake::GameTime, seconds}; }
// Waits this many seconds of real time, whatever the time scale.
inline detail::WaitAwaiter WaitRealSeconds(double seconds) { return {SequenceState::Wake::RealTime, seconds}; }
// Resumes in the next frame.
inline detail::WaitAwaiter NextFrame() { return {SequenceState::Wake::Frame, 0}; }
// Resumes in the first frame in which the condition holds (checked once a frame). The
// condition must be a named std::function in the sequence, for the reason given above (the
// wait holds on to it, without a copy, until it is met):
//   const std::function<bool()> done = [request] { return request->isDone(); };
//   co_await WaitUntil(done);
inline detail::UntilAwaiter WaitUntil(const std::function<bool()>& condition) { return {&condition}; }
detail::UntilAwaiter WaitUntil(std::function<bool()>&& condition) = delete;

}  // namespace parklot
