/*
 * Decides when a waiting sequence may go on. Suspending records the coroutine to resume and its
 * wake condition in the shared SequenceState, and Ready tests that record against the clock or the
 * caller's condition.
 */
#include "platform/sequence.h"

#include "platform/time.h"

namespace parklot {

bool SequenceState::Ready() const {
  switch (wake) {
    case Wake::Now: return true;
    case Wake::Frame: return time->frameCount >= frame;
    case Wake::GameTime: return time->gameTime >= at;
    case Wake::RealTime: return time->realTime >= at;
    case Wake::Until: return !until || (*until)();
  }
  return true;
}

void detail::WaitAwaiter::await_suspend(Sequence::Handle h) {
  SequenceState* s = h.promise().state;
  s->current = h;
  s->wake = kind;
  switch (kind) {
    case SequenceState::Wake::GameTime: s->at = s->time->gameTime + seconds; break;
    case SequenceState::Wake::RealTime: s->at = s->time->realTime + seconds; break;
    // A wait begun in frame 7 is ready from frame 8, so a second check within frame 7 does not
    // resume it.
    case SequenceState::Wake::Frame: s->frame = s->time->frameCount + 1; break;
    case SequenceState::Wake::Until:
    case SequenceState::Wake::Now: break;
  }
}

void detail::UntilAwaiter::await_suspend(Sequence::Handle h) {
  SequenceState* s = h.promise().state;
  s->current = h;
  s->wake = SequenceState::Wake::Until;
  s->until = condition;
}

}  // namespace parklot
