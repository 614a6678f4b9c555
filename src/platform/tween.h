#pragma once
// Tweens: values that move from where they are to a goal over a duration with an easing.
//
//   host.tweens().Move(car, goal, 2.0f).SetEase(Ease::Linear).OnComplete([&] { ... });
//
// A tween reads its start value when it begins (after its delay). Killing a tween without
// completing leaves the value where it is and calls nothing; killing with completing jumps
// to the end value and calls the completion callback. Tweens of a destroyed object die with
// it; switching an object off does not stop its tweens.
//
// An endless tween on an object that is switched off costs nothing while nobody can see it: it
// sleeps, and when the object is switched on again (or the tween is killed) it jumps to where
// its own clock has taken it, as if it had run all along.

#include "platform/easing.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace parklot {

class GameObject;
class TweenEngine;

enum class LoopType { Restart, Incremental, Yoyo };

// A handle to a tween; stays safe to use after the tween ended (then it does nothing).
class Tween {
 public:
  Tween() = default;

  Tween& SetEase(Ease ease);
  // -1 loops for ever.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  // The goal is an offset from the start value.
  Tween& SetRelative(bool relative = true);
  Tween& SetDelay(float seconds);
  // Runs on real time, ignoring the time scale.
  Tween& SetRealTime(bool real = true);
  Tween& OnComplete(std::function<void()> callback);

  bool IsActive() const;
  void Kill(bool complete = false);

 private:
  friend class TweenEngine;
  Tween(TweenEngine* engine, std::uint32_t slot, std::uint32_t generation)
      : engine_(engine), slot_(slot), generation_(generation) {}

  TweenEngine* engine_ = nullptr;
  std::uint32_t slot_ = 0;
  std::uint32_t generation_ = 0;
};

class TweenEngine {
 public:
  // How a tween reads and writes its value: up to four floats at `target`.
  using Getter = glm::vec4 (*)(void* target);
  using Setter = void (*)(void* target, const glm::vec4& value);

  // Transform tweens; the object is the target.
  Tween Move(GameObject& object, const glm::vec3& world_goal, float duration);
  Tween LocalMove(GameObject& object, const glm::vec3& local_goal, float duration);
  Tween Scale(GameObject& object, const glm::vec3& goal, float duration);
  // Local Euler angles in degrees; goes the long way round when asked (relative 720 spins twice).
  Tween LocalRotate(GameObject& object, const glm::vec3& goal_degrees, float duration);
  // Turns the object by `degrees` about one of its own local axes, from wherever it stands,
  // whatever its other angles: always relative. The turn of a frame is worked out (one sine
  // and cosine) only when something reads the object's rotation.
  Tween LocalSpin(GameObject& object, const glm::vec3& axis, float degrees, float duration);

  // Punches: shake around the start and end exactly on it.
  Tween PunchPosition(GameObject& object, const glm::vec3& strength, float duration, int vibrato = 10,
                      float elasticity = 1.0f);
  Tween PunchScale(GameObject& object, const glm::vec3& strength, float duration, int vibrato = 10,
                   float elasticity = 1.0f);
  Tween PunchRotation(GameObject& object, const glm::vec3& strength, float duration, int vibrato = 10,
                      float elasticity = 1.0f);

  // Property tweens. `target` is the key for Kill (the component that holds the value);
  // `owner` is the object whose destruction ends the tween.
  Tween Color(GameObject& owner, const void* target, glm::vec4* colour, const glm::vec4& goal, float duration);
  Tween Fade(GameObject& owner, const void* target, glm::vec4* colour, float goal_alpha, float duration);
  Tween Float(GameObject& owner, const void* target, float* value, float goal, float duration);
  // Any value, through a setter called with the eased value.
  Tween Custom(GameObject& owner, const void* target, float from, float to, float duration,
               std::function<void(float)> setter);

  // Kills every tween of the target; returns how many were running.
  int Kill(const void* target, bool complete = false);
  bool IsTweening(const void* target) const;
  int ActiveCount() const;

  void Update(float game_delta, float real_delta);
  // Wakes the sleeping tweens of an object that was switched on again.
  void OwnerSwitchedOn(const GameObject& owner);
  // Ends the tweens of a destroyed object without completing them.
  void ForgetOwner(const GameObject& owner);
  // Endless tweens of switched-off objects that are sleeping.
  int SleepingCount() const;
  void Clear();

 private:
  friend class Tween;

  enum class Kind { Value, Punch, Custom, Spin };
  // How a frame inside the loop moves a tween. Slow until it has begun with no delay left and
  // a duration to run over: those frames go through Advance.
  enum class Path : std::uint8_t { Slow, Spin, Value, Other };

  // The fields every frame reads come first, together.
  struct Slot {
    std::uint32_t generation = 0;
    bool live = false;
    bool real_time = false;
    Path path = Path::Slow;
    // Endless, not custom, with an owner: sleeps once running while its owner is switched off.
    bool may_sleep = false;
    Kind kind = Kind::Value;
    Ease ease = Ease::OutQuad;
    LoopType loop_type = LoopType::Restart;
    int loops_done = 0;
    float duration = 0, elapsed = 0;
    void* target = nullptr;
    Setter set = nullptr;
    const GameObject* owner = nullptr;
    glm::vec4 start{0}, change{0};
    glm::quat spin_from{1, 0, 0, 0};
    glm::vec3 spin_axis{1, 0, 0};

    bool started = false;
    bool sleeping = false;
    bool relative = false;
    int loops = 1;
    float delay = 0;
    std::uint64_t seq = 0;  // creation order
    double slept_at = 0;    // the tween's clock (game or real time) when it fell asleep
    const void* key = nullptr;
    Getter get = nullptr;
    glm::vec4 goal{0};
    int components = 4;
    int vibrato = 10;
    float elasticity = 1;
    std::function<void()> on_complete;
    std::function<void(float)> custom;
  };

  Tween Make(Kind kind, const GameObject* owner, const void* key, void* target, Getter get, Setter set,
             const glm::vec4& goal, float duration);
  Tween MakePunch(GameObject& object, Getter get, Setter set, const glm::vec3& strength, float duration,
                  int vibrato, float elasticity);
  Slot* Find(std::uint32_t slot, std::uint32_t generation);
  const Slot* Find(std::uint32_t slot, std::uint32_t generation) const;
  void Begin(Slot& s);
  // Works out `path` and `may_sleep` after a change of the start, delay or loops.
  static void Recheck(Slot& s);
  void Apply(Slot& s, float loop_t);
  // Apply's parts for spins and plain values, most tweens of a frame, for calling in line.
  static float Progress(const Slot& s, float loop_t);
  static void Turn(Slot& s, float eased);
  // Returns false when the tween has finished.
  bool Advance(std::uint32_t index, float delta);
  void Finish(std::uint32_t index, bool call_back);
  void Release(Slot& s);

  struct Ordered {
    std::uint32_t slot;
    std::uint32_t generation;
    std::uint64_t seq;
  };
  bool Current(const Ordered& o) const;
  void CompactOrder();
  bool MaySleep(const Slot& s) const;
  // Takes the k-th entry of the order out of it, asleep.
  void Sleep(std::size_t k);
  double ClockOf(const Slot& s) const;
  // Brings a sleeping tween to where its clock has taken it and shows that.
  void CatchUp(Slot& s);

  // A custom setter may start tweens, and so move the slots, while it runs: it is called from
  // outside its slot, and its slot is looked up again by number after the call.
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
  std::vector<Ordered> order_;     // running tweens in the order they were made; ended ones drop out
  std::vector<Ordered> sleeping_;  // out of the order while they sleep
  std::vector<Ordered> woken_;     // woken during an update; back in the order after it
  std::uint64_t next_seq_ = 1;
  // Seconds of game and real time the engine has run, up to the frame being updated.
  double game_clock_ = 0;
  double real_clock_ = 0;
  bool updating_ = false;
  // Some entry of order_ or sleeping_ has ended or fallen asleep since the last compaction:
  // most frames end no tween, and the walk over every entry is then for nothing.
  bool order_stale_ = false;
};

}  // namespace parklot
