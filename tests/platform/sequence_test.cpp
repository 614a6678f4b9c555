/*
 * Runs coroutine sequences and named delayed calls on components of a simulated host, and checks
 * when they resume and what survives a stop, a switch-off or a destroy. The components' coroutines
 * log or count as they pass their waits. A test starts them, advances the host with Frame or Run,
 * then compares what was recorded. Nothing resumes between those calls, so the checks are exact
 * about order. The last two tests watch the memory of coroutine frames, through byte patterns held
 * across waits and through the number of kept blocks.
 */
#include "fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>

namespace parklot {
namespace {

using testing::HostFixture;

struct Runner : Component {
  std::vector<std::string> steps;

  Sequence GameWait(double s) {
    co_await WaitSeconds(s);
    steps.push_back("game");
  }
  Sequence RealWait(double s) {
    co_await WaitRealSeconds(s);
    steps.push_back("real");
  }
  // Logs before it waits, so starting it already yields "tick0" and the k-th resume adds "tick"
  // plus k. It has no end of its own.
  Sequence Ticks() {
    for (int i = 0;; ++i) {
      steps.push_back("tick" + std::to_string(i));
      co_await NextFrame();
    }
  }
  Sequence Inner() {
    steps.push_back("inner start");
    co_await WaitSeconds(0.5);
    steps.push_back("inner end");
  }
  // Awaiting Inner suspends this coroutine too: "outer end" can be logged only after Inner has run
  // to its end.
  Sequence Outer() {
    steps.push_back("outer start");
    co_await Inner();
    steps.push_back("outer end");
  }
};

class SequenceTest : public ::testing::Test {
 protected:
  Runner& MakeRunner() { return f.scene().CreateObject("runner").AddComponent<Runner>(); }
  HostFixture f;
};

TEST_F(SequenceTest, GameTimeWaitStandsStillAtTimeScaleZeroWhileRealTimeRunsOn) {
  Runner& r = MakeRunner();
  r.StartSequence("game", r.GameWait(1.0));
  r.StartSequence("real", r.RealWait(1.0));
  f.host->time().SetTimeScale(0);
  f.Run(2.0);
  EXPECT_EQ(r.steps, (std::vector<std::string>{"real"}));
  f.host->time().SetTimeScale(1);
  // At 0.9 s of moving game time the one-second wait still holds; the next 0.2 s carries it past
  // 1.0. Had the two seconds at scale zero counted, "game" would already be in the log.
  f.Run(0.9);
  EXPECT_EQ(r.steps.size(), 1u);
  f.Run(0.2);
  EXPECT_EQ(r.steps, (std::vector<std::string>{"real", "game"}));
  EXPECT_FALSE(r.IsSequenceRunning("game"));
}

TEST_F(SequenceTest, StartRunsToTheFirstWaitAndNextFrameResumesOncePerFrame) {
  Runner& r = MakeRunner();
  r.StartSequence("ticks", r.Ticks());
  // No frame has run yet, so this entry comes from StartSequence itself, which runs the body up to
  // its first co_await.
  EXPECT_EQ(r.steps, (std::vector<std::string>{"tick0"}));
  f.Frame();
  f.Frame();
  EXPECT_EQ(r.steps.back(), "tick2");
}

TEST_F(SequenceTest, StoppedOrSwitchedOffSequencesNeverResume) {
  Runner& r = MakeRunner();
  r.StartSequence("a", r.GameWait(0.5));
  r.StartSequence("b", r.GameWait(0.5));
  r.StopSequence("a");
  EXPECT_FALSE(r.IsSequenceRunning("a"));
  EXPECT_TRUE(r.IsSequenceRunning("b"));
  f.Run(1.0);
  // Both sequences log the same word, so a single entry means that the stopped one did not resume.
  EXPECT_EQ(r.steps, (std::vector<std::string>{"game"}));

  r.steps.clear();
  r.StartSequence("c", r.GameWait(0.5));
  // Off and on again with no frame in between: the sequence has to end at the switch itself, as a
  // check made once a frame would find the object active and miss it.
  r.gameObject().SetActive(false);
  r.gameObject().SetActive(true);
  f.Run(1.0);
  EXPECT_TRUE(r.steps.empty()) << "switching off ends a sequence for good";
  EXPECT_FALSE(r.StartSequence("d", Sequence{}));

  r.gameObject().SetActive(false);
  EXPECT_FALSE(r.StartSequence("e", r.GameWait(0.1))) << "no sequence starts on a switched-off object";
}

TEST_F(SequenceTest, SequenceAwaitsAnotherAsOneStep) {
  Runner& r = MakeRunner();
  r.StartSequence("outer", r.Outer());
  EXPECT_EQ(r.steps, (std::vector<std::string>{"outer start", "inner start"}));
  f.Run(0.6);
  EXPECT_EQ(r.steps, (std::vector<std::string>{"outer start", "inner start", "inner end", "outer end"}));
}

TEST_F(SequenceTest, WaitUntilHoldsItsConditionUntilItIsMet) {
  struct Watcher : Component {
    std::shared_ptr<int> counter = std::make_shared<int>(0);
    bool done = false;
    Sequence Watch() {
      // Shared ownership makes the lambda's lifetime countable: this local, the capture and any
      // copy made for the wait each hold a reference until the coroutine's frame is gone.
      const std::shared_ptr<int> seen = counter;
      const std::function<bool()> reached = [seen] { return *seen >= 3; };
      co_await WaitUntil(reached);
      done = true;
    }
  };
  auto& w = f.scene().CreateObject("w").AddComponent<Watcher>();
  w.StartSequence("watch", w.Watch());
  f.Run(0.5);
  EXPECT_FALSE(w.done);
  *w.counter = 3;
  f.Frame();
  EXPECT_TRUE(w.done);
  EXPECT_EQ(w.counter.use_count(), 1) << "the condition's captures were released exactly once";
}

TEST_F(SequenceTest, StoppingASequenceFromInsideItselfIsSafe) {
  struct SelfStopper : Component {
    int resumed = 0;
    Sequence Run() {
      for (;;) {
        co_await NextFrame();
        if (++resumed == 2) {
          // The body is still running here and goes on to the next co_await, so its frame must
          // outlive this call. Switching the object off then ends sequences a second time, from
          // the same place. The count stays at 2 because that wait is never resumed.
          StopSequence("self");
          gameObject().SetActive(false);
        }
      }
    }
  };
  auto& s = f.scene().CreateObject("s").AddComponent<SelfStopper>();
  s.StartSequence("self", s.Run());
  f.Run(0.2);
  EXPECT_EQ(s.resumed, 2);
}

TEST_F(SequenceTest, DelayedAndRepeatingInvocationsByName) {
  Runner& r = MakeRunner();
  int once = 0, repeated = 0, cancelled = 0;
  r.Invoke("once", 0.5, [&] { ++once; });
  r.InvokeRepeating("repeat", 0.1, 0.25, [&] { ++repeated; });
  r.Invoke("cancelled", 0.5, [&] { ++cancelled; });
  r.CancelInvoke("cancelled");
  EXPECT_TRUE(r.IsInvoking("repeat"));
  EXPECT_FALSE(r.IsInvoking("cancelled"));
  // The next repeat would fall at 1.1 s, outside this run, so the count of four does not hang on
  // rounding at the edge.
  f.Run(1.0, 0.01f);
  EXPECT_EQ(once, 1);
  EXPECT_EQ(cancelled, 0);
  EXPECT_EQ(repeated, 4);  // at 0.1, 0.35, 0.6, 0.85
  r.CancelInvoke("repeat");
  f.Run(1.0, 0.01f);
  EXPECT_EQ(repeated, 4);

  // Switching off keeps invocations; destroying ends them.
  r.Invoke("later", 0.5, [&] { ++once; });
  r.gameObject().SetActive(false);
  f.Run(0.6);
  EXPECT_EQ(once, 2);
  // Made while the object is already off, and still pending when the object is destroyed.
  r.Invoke("never", 0.5, [&] { ++once; });
  f.scene().Destroy(r.gameObject());
  f.Run(1.0);
  EXPECT_EQ(once, 2);
}

// Frames are recycled through the small blocks' free lists: a frame handed out
// again must be whole and its own, whatever size it has and whatever ran in it before.
struct Holder : Component {
  int intact = 0, broken = 0;

  template <std::size_t N>
  Sequence Hold(unsigned char tag, int frames) {
    // The array is used on both sides of a co_await, so it lives in the coroutine frame: N sets
    // the frame's size, and another sequence writing into the same memory would change its bytes.
    std::array<unsigned char, N> local;
    local.fill(tag);
    for (int i = 0; i < frames; ++i) co_await NextFrame();
    bool whole = true;
    for (unsigned char b : local) whole = whole && b == tag;
    ++(whole ? intact : broken);
  }
};

TEST_F(SequenceTest, RecycledFramesOfEverySizeKeepTheirOwnLocals) {
  auto& h = f.scene().CreateObject("h").AddComponent<Holder>();
  int started = 0;
  for (int round = 0; round < 6; ++round) {
    // Lengths that differ, so frames end and are handed out again while others still wait;
    // 6000 bytes is past the largest size kept.
    const auto tag = static_cast<unsigned char>(round * 16);
    // Tags step by 16 a round and add 1 to 5, so the thirty sequences have thirty different tags,
    // the highest 85. "small" waits 1, 2 or 3 frames while a round lasts two, so some outlive
    // their round. Reusing a name does not end the earlier sequence, as the final count requires.
    h.StartSequence("small", h.Hold<8>(tag + 1, 1 + round % 3));
    h.StartSequence("mid", h.Hold<200>(tag + 2, 2));
    h.StartSequence("mid", h.Hold<200>(tag + 3, 3));
    h.StartSequence("large", h.Hold<1500>(tag + 4, 1 + round % 2));
    h.StartSequence("huge", h.Hold<6000>(tag + 5, 2));
    started += 5;
    f.Frame();
    f.Frame();
  }
  f.Run(0.2);
  EXPECT_EQ(h.broken, 0);
  // Counts the lost ones too: a sequence that never reached its check would leave the sum short of
  // 30 without adding to broken.
  EXPECT_EQ(h.intact, started);
}

TEST_F(SequenceTest, AnEndedSequencesFrameIsKeptForTheNext) {
  auto& h = f.scene().CreateObject("h").AddComponent<Holder>();
  h.StartSequence("first", h.Hold<300>(1, 1));
  // Taken while the first sequence still occupies its frame, so that frame is not part of the
  // count.
  const std::size_t before = KeptSmallBlocks();
  f.Frame();  // it ends, and the scene lets go of it at the end of the frame
  EXPECT_EQ(KeptSmallBlocks(), before + 1);
  h.StartSequence("second", h.Hold<300>(2, 1));
  EXPECT_EQ(KeptSmallBlocks(), before) << "the new sequence took the kept frame";
  // A stopped sequence's frame is kept as well.
  h.StopSequence("second");
  f.Frame();
  EXPECT_EQ(KeptSmallBlocks(), before + 1);
  // The second sequence was stopped at its wait and never reached the check, so it adds to neither
  // counter.
  EXPECT_EQ(h.intact, 1);
  EXPECT_EQ(h.broken, 0);
}

}  // namespace
}  // namespace parklot
