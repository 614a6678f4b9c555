#include "platform/tween.h"

#include "platform/object.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace parklot {
namespace {

// Each getter and setter pair casts the untyped target back to its real type, so a pair must be
// given the kind of target it was written for. Every value travels as a vec4, with the parts it
// does not use set to 0.
glm::vec4 GetPosition(void* t) { return glm::vec4(static_cast<GameObject*>(t)->position(), 0); }
void SetPosition(void* t, const glm::vec4& v) { static_cast<GameObject*>(t)->SetPosition(glm::vec3(v)); }
glm::vec4 GetLocalPosition(void* t) { return glm::vec4(static_cast<GameObject*>(t)->localPosition(), 0); }
void SetLocalPosition(void* t, const glm::vec4& v) { static_cast<GameObject*>(t)->SetLocalPosition(glm::vec3(v)); }
glm::vec4 GetScale(void* t) { return glm::vec4(static_cast<GameObject*>(t)->localScale(), 0); }
void SetScale(void* t, const glm::vec4& v) { static_cast<GameObject*>(t)->SetLocalScale(glm::vec3(v)); }
glm::vec4 GetEuler(void* t) { return glm::vec4(static_cast<GameObject*>(t)->localEulerAngles(), 0); }
void SetEuler(void* t, const glm::vec4& v) { static_cast<GameObject*>(t)->SetLocalEulerAngles(glm::vec3(v)); }
glm::vec4 GetColour(void* t) { return *static_cast<glm::vec4*>(t); }
void SetColour(void* t, const glm::vec4& v) { *static_cast<glm::vec4*>(t) = v; }
// The alpha travels in x, and the setter writes nothing but the alpha, so a fade leaves red, green
// and blue to other tweens.
glm::vec4 GetAlpha(void* t) { return glm::vec4(static_cast<glm::vec4*>(t)->a, 0, 0, 0); }
void SetAlpha(void* t, const glm::vec4& v) { static_cast<glm::vec4*>(t)->a = v.x; }
glm::vec4 GetFloat(void* t) { return glm::vec4(*static_cast<float*>(t), 0, 0, 0); }
void SetFloat(void* t, const glm::vec4& v) { *static_cast<float*>(t) = v.x; }

// A damped oscillation around 0 that is exactly 0 at both ends. `vibrato` is the number of
// vibrations over the whole punch, each one a swing out toward the strength and one back past
// the start; the swings back are scaled by the elasticity (0: never past the start).
float PunchWave(float t, int vibrato, float elasticity) {
  if (t <= 0 || t >= 1) return 0;
  const int vibrations = vibrato < 1 ? 1 : vibrato;
  // With a vibrato of 1, t = 0.25 is the top of the swing out and gives 1 * 0.75 = 0.75; t = 0.75
  // is the swing back and gives -0.25 times the elasticity.
  const float wave = std::sin(t * static_cast<float>(vibrations) * 2 * std::numbers::pi_v<float>);
  const float decay = 1 - t;
  const float side = wave < 0 ? elasticity : 1.0f;
  return wave * decay * side;
}

// Evaluate with its bounds and the linear curve, which most running tweens use (every
// spinning wheel), worked out here.
inline float Eased(Ease ease, float t) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  if (ease == Ease::Linear) return t;
  return Evaluate(ease, t);
}

}  // namespace

// Like the other setters, returns the handle for chaining and does nothing once the tween has
// ended.
Tween& Tween::SetEase(Ease ease) {
  if (auto* s = engine_ ? engine_->Find(slot_, generation_) : nullptr) s->ease = ease;
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  if (auto* s = engine_ ? engine_->Find(slot_, generation_) : nullptr) {
    s->loops = loops == 0 ? 1 : loops;
    s->loop_type = type;
    TweenEngine::Recheck(*s);
  }
  return *this;
}

Tween& Tween::SetRelative(bool relative) {
  // Counts only until the first step, when Begin turns a relative goal into an absolute one.
  if (auto* s = engine_ ? engine_->Find(slot_, generation_) : nullptr) s->relative = relative;
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  if (auto* s = engine_ ? engine_->Find(slot_, generation_) : nullptr) {
    s->delay = seconds;
    TweenEngine::Recheck(*s);
  }
  return *this;
}

Tween& Tween::SetRealTime(bool real) {
  if (auto* s = engine_ ? engine_->Find(slot_, generation_) : nullptr) s->real_time = real;
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
  // Runs when the tween ends by itself or is killed with complete set; any other way of ending
  // drops it.
  if (auto* s = engine_ ? engine_->Find(slot_, generation_) : nullptr) s->on_complete = std::move(callback);
  return *this;
}

bool Tween::IsActive() const { return engine_ && engine_->Find(slot_, generation_) != nullptr; }

void Tween::Kill(bool complete) {
  if (engine_ && engine_->Find(slot_, generation_)) engine_->Finish(slot_, complete);
}

Tween TweenEngine::Make(Kind kind, const GameObject* owner, const void* key, void* target, Getter get,
                        Setter set, const glm::vec4& goal, float duration) {
  std::uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Slot& s = slots_[index];
  // Taken before the slot is reset below. One more than the slot's last generation, it keeps
  // handles and order entries of the previous tween from matching the new one.
  const std::uint32_t generation = s.generation + 1;
  const std::uint64_t seq = next_seq_++;
  // Sequence numbers only grow, so adding at the end keeps the order sorted by them; the binary
  // searches that put woken tweens back rely on this.
  order_.push_back({index, generation, seq});
  s = Slot{};
  s.generation = generation;
  s.seq = seq;
  s.live = true;
  s.kind = kind;
  s.owner = owner;
  s.key = key;
  s.target = target;
  s.get = get;
  s.set = set;
  s.goal = goal;
  // A tween without duration jumps to its end value on its first step and finishes there, whatever
  // its loop count.
  s.duration = duration < 0 ? 0 : duration;
  return Tween(this, index, generation);
}

// Owner, key and target are all the object here, so killing by the object's address ends its
// moves, scales, rotations, spins and punches together.
Tween TweenEngine::Move(GameObject& o, const glm::vec3& goal, float d) {
  return Make(Kind::Value, &o, &o, &o, GetPosition, SetPosition, glm::vec4(goal, 0), d);
}
Tween TweenEngine::LocalMove(GameObject& o, const glm::vec3& goal, float d) {
  return Make(Kind::Value, &o, &o, &o, GetLocalPosition, SetLocalPosition, glm::vec4(goal, 0), d);
}
Tween TweenEngine::Scale(GameObject& o, const glm::vec3& goal, float d) {
  return Make(Kind::Value, &o, &o, &o, GetScale, SetScale, glm::vec4(goal, 0), d);
}
Tween TweenEngine::LocalRotate(GameObject& o, const glm::vec3& goal, float d) {
  return Make(Kind::Value, &o, &o, &o, GetEuler, SetEuler, glm::vec4(goal, 0), d);
}

// Turns by an angle about one axis instead of going through Euler angles, so more than a full turn
// is possible. The angle sits in the x of the goal, and there is no getter or setter because Begin
// and Apply treat this kind themselves.
Tween TweenEngine::LocalSpin(GameObject& o, const glm::vec3& axis, float degrees, float d) {
  Tween t = Make(Kind::Spin, &o, &o, &o, nullptr, nullptr, glm::vec4(degrees, 0, 0, 0), d);
  Slot* s = Find(t.slot_, t.generation_);
  const float length = glm::length(axis);
  // An axis of length 0 cannot be normalised, so x stands in for it.
  s->spin_axis = length > 0 ? axis / length : glm::vec3(1, 0, 0);
  s->relative = true;
  return t;
}

Tween TweenEngine::MakePunch(GameObject& o, Getter get, Setter set, const glm::vec3& strength, float d, int vibrato,
                             float elasticity) {
  // For a punch the goal holds the strength of the swing, not a value to arrive at.
  Tween t = Make(Kind::Punch, &o, &o, &o, get, set, glm::vec4(strength, 0), d);
  Slot* s = Find(t.slot_, t.generation_);
  s->vibrato = vibrato;
  s->elasticity = elasticity;
  return t;
}

Tween TweenEngine::PunchPosition(GameObject& o, const glm::vec3& strength, float d, int vibrato, float elasticity) {
  return MakePunch(o, GetLocalPosition, SetLocalPosition, strength, d, vibrato, elasticity);
}
Tween TweenEngine::PunchScale(GameObject& o, const glm::vec3& strength, float d, int vibrato, float elasticity) {
  return MakePunch(o, GetScale, SetScale, strength, d, vibrato, elasticity);
}
Tween TweenEngine::PunchRotation(GameObject& o, const glm::vec3& strength, float d, int vibrato, float elasticity) {
  return MakePunch(o, GetEuler, SetEuler, strength, d, vibrato, elasticity);
}

// The key is separate from the owner: the key is what Kill and IsTweening look for, while the
// owner decides sleeping and ForgetOwner. The colour is written through the pointer, so it must
// stay in place as long as the tween lives.
Tween TweenEngine::Color(GameObject& owner, const void* key, glm::vec4* colour, const glm::vec4& goal, float d) {
  return Make(Kind::Value, &owner, key, colour, GetColour, SetColour, goal, d);
}
Tween TweenEngine::Fade(GameObject& owner, const void* key, glm::vec4* colour, float alpha, float d) {
  return Make(Kind::Value, &owner, key, colour, GetAlpha, SetAlpha, glm::vec4(alpha, 0, 0, 0), d);
}
Tween TweenEngine::Float(GameObject& owner, const void* key, float* value, float goal, float d) {
  return Make(Kind::Value, &owner, key, value, GetFloat, SetFloat, glm::vec4(goal, 0, 0, 0), d);
}
Tween TweenEngine::Custom(GameObject& owner, const void* key, float from, float to, float d,
                          std::function<void(float)> setter) {
  Tween t = Make(Kind::Custom, &owner, key, nullptr, nullptr, nullptr, glm::vec4(to, 0, 0, 0), d);
  Slot* s = Find(t.slot_, t.generation_);
  // The start is given by the caller, as there is no target to read it from; Begin therefore
  // leaves it alone.
  s->start = glm::vec4(from, 0, 0, 0);
  s->custom = std::move(setter);
  return t;
}

// Null unless the slot is in use by the very tween the generation belongs to, which is how an old
// handle is told from the slot's present user.
TweenEngine::Slot* TweenEngine::Find(std::uint32_t slot, std::uint32_t generation) {
  if (slot >= slots_.size()) return nullptr;
  Slot& s = slots_[slot];
  return s.live && s.generation == generation ? &s : nullptr;
}

const TweenEngine::Slot* TweenEngine::Find(std::uint32_t slot, std::uint32_t generation) const {
  if (slot >= slots_.size()) return nullptr;
  const Slot& s = slots_[slot];
  return s.live && s.generation == generation ? &s : nullptr;
}

void TweenEngine::Recheck(Slot& s) {
  s.may_sleep = s.loops < 0 && s.kind != Kind::Custom && s.owner;
  if (!s.started || !(s.delay <= 0) || !(s.duration > 0)) {
    s.path = Path::Slow;
  } else if (s.kind == Kind::Spin) {
    s.path = Path::Spin;
  } else if (s.kind == Kind::Value) {
    s.path = Path::Value;
  } else {
    s.path = Path::Other;
  }
}

// Runs once, at the first step after any delay and not at creation, so the tween sets out from the
// value as it stands then.
void TweenEngine::Begin(Slot& s) {
  s.started = true;
  if (s.kind == Kind::Custom) {
    s.change = s.goal - s.start;
    return;
  }
  if (s.kind == Kind::Spin) {
    s.spin_from = static_cast<GameObject*>(s.target)->localRotation();
    s.start = glm::vec4(0);
    s.change = s.goal;
    return;
  }
  s.start = s.get(s.target);
  if (s.kind == Kind::Punch) return;
  // From a start of 2, a relative goal of 3 becomes 5; either way the change is goal minus start,
  // here 3.
  if (s.relative) s.goal = s.start + s.goal;
  s.change = s.goal - s.start;
}

inline float TweenEngine::Progress(const Slot& s, float loop_t) {
  float eased = Eased(s.ease, loop_t);
  if (s.loop_type == LoopType::Yoyo && s.loops_done % 2 == 1) eased = 1 - eased;
  return eased;
}

inline void TweenEngine::Turn(Slot& s, float eased) {
  // Only the angle: the x of the value.
  static_cast<GameObject*>(s.target)->SetLocalRotationTurned(s.spin_from, s.spin_axis, s.start.x + s.change.x * eased);
}

void TweenEngine::Apply(Slot& s, float loop_t) {
  if (s.kind == Kind::Punch) {
    s.set(s.target, s.start + s.goal * PunchWave(loop_t, s.vibrato, s.elasticity));
    return;
  }
  const float eased = Progress(s, loop_t);
  if (s.kind == Kind::Spin) {
    Turn(s, eased);
    return;
  }
  const glm::vec4 value = s.start + s.change * eased;
  if (s.kind == Kind::Custom) {
    // Called from outside the slot: while it runs the setter may start tweens, which may move
    // the slots, or end its own tween, whose slot a new one may take. It goes back only to
    // the tween it belongs to; `s` is not to be used after this call.
    const auto index = static_cast<std::uint32_t>(&s - slots_.data());
    const std::uint32_t generation = s.generation;
    std::function<void(float)> setter = std::move(s.custom);
    setter(value.x);
    if (Slot* again = Find(index, generation)) again->custom = std::move(setter);
  } else {
    s.set(s.target, value);
  }
}

bool TweenEngine::Advance(std::uint32_t index, float delta) {
  Slot& s = slots_[index];
  if (s.delay > 0) {
    s.delay -= delta;
    if (s.delay > 0) return true;
    delta = -s.delay;
    s.delay = 0;
  }
  if (!s.started) Begin(s);
  if (s.path == Path::Slow) Recheck(s);
  s.elapsed += delta;
  if (s.duration <= 0) {
    Apply(s, 1);
    return false;
  }
  // Whole loops that ended this frame; the remainder carries into the next loop so that
  // endless loops keep an exact rate.
  while (s.elapsed >= s.duration) {
    s.loops_done += 1;
    if (s.loops > 0 && s.loops_done >= s.loops) {
      if (s.loop_type == LoopType::Yoyo) s.loops_done -= 1;
      if (s.kind == Kind::Punch) {
        Apply(s, 1);
        s.set(s.target, s.start);
      } else {
        Apply(s, 1);
      }
      return false;
    }
    s.elapsed -= s.duration;
    if (s.loop_type == LoopType::Incremental && s.kind != Kind::Punch) {
      s.start += s.change;
      // Under 720 either way the remainder is the angle itself: no division needed.
      if (s.kind == Kind::Spin && !(std::fabs(s.start.x) < 720.0f)) s.start.x = std::fmod(s.start.x, 720.0f);
    }
  }
  const float loop_t = s.elapsed / s.duration;
  // Most tweens that come here are wheels starting their next turn.
  if (s.kind == Kind::Spin) {
    Turn(s, Progress(s, loop_t));
  } else {
    Apply(s, loop_t);
  }
  return true;
}

// CatchUp neither calls Begin nor counts a delay, and it divides by the duration, hence the
// demands on all three.
bool TweenEngine::MaySleep(const Slot& s) const {
  // Only endless ones: a tween that ends must end on its frame, and a custom setter may do
  // more than show a value.
  return s.loops < 0 && s.kind != Kind::Custom && s.started && s.delay <= 0 && s.duration > 0 && s.owner &&
         !s.owner->activeInHierarchy();
}

// Sleep and CatchUp must read the same clock, since the time slept is the difference of the two
// readings.
double TweenEngine::ClockOf(const Slot& s) const { return s.real_time ? real_clock_ : game_clock_; }

// Works out the missed time in one go instead of loop by loop. With a duration of 2, 0.5 elapsed
// and 7 seconds asleep, 7.5 makes 3 whole loops and leaves 1.5, three quarters into the next. The
// value is written at once, so the owner does not appear with an old one.
void TweenEngine::CatchUp(Slot& s) {
  s.sleeping = false;
  double elapsed = static_cast<double>(s.elapsed) + (ClockOf(s) - s.slept_at);
  const double duration = s.duration;
  if (elapsed >= duration) {
    const double loops = std::floor(elapsed / duration);
    elapsed -= loops * duration;
    // The remainder by an even number keeps odd loops odd, which a yoyo needs, and keeps the
    // converted number within int after a very long sleep.
    s.loops_done += static_cast<int>(std::fmod(loops, 1 << 30));
    if (s.loop_type == LoopType::Incremental && s.kind != Kind::Punch) {
      if (s.kind == Kind::Spin) {
        s.start.x = static_cast<float>(std::fmod(s.start.x + loops * s.change.x, 720.0));
      } else {
        s.start += s.change * static_cast<float>(loops);
      }
    }
  }
  s.elapsed = static_cast<float>(elapsed);
  Apply(s, s.elapsed / s.duration);
}

// Wakes the sleeping tweens whose owner is this very object; objects below it need a call of their
// own.
void TweenEngine::OwnerSwitchedOn(const GameObject& owner) {
  if (sleeping_.empty()) return;
  bool woke = false;
  for (Ordered& o : sleeping_) {
    if (!Current(o) || slots_[o.slot].owner != &owner) continue;
    CatchUp(slots_[o.slot]);
    // Update is walking the order by index, and an insertion would shift the entries under it, so
    // tweens woken meanwhile wait in a list until the walk is over.
    if (updating_) {
      woken_.push_back(o);
    } else {
      // Back to its place by age, so that a newer tween on the same value still writes after it.
      const auto at = std::lower_bound(order_.begin(), order_.end(), o.seq,
                                       [](const Ordered& a, std::uint64_t seq) { return a.seq < seq; });
      order_.insert(at, o);
    }
    o.generation = 0;  // no slot has generation 0: the entry is gone
    woke = true;
  }
  if (woke) std::erase_if(sleeping_, [](const Ordered& o) { return o.generation == 0; });
}

int TweenEngine::SleepingCount() const {
  int n = 0;
  for (const auto& s : slots_) n += s.live && s.sleeping ? 1 : 0;
  return n;
}

void TweenEngine::Finish(std::uint32_t index, bool call_back) {
  Slot& s = slots_[index];
  const std::uint32_t generation = s.generation;
  // A sleeping tween is killed where it would stand had it kept running.
  if (s.sleeping) CatchUp(s);
  if (call_back) {
    if (!s.started) Begin(s);
    if (s.kind == Kind::Punch) {
      s.set(s.target, s.start);
    } else {
      Apply(s, 1);
      // Its custom setter may have moved the slots, or ended it already.
      if (!Find(index, generation)) return;
    }
  }
  Slot& done = slots_[index];
  std::function<void()> callback = call_back ? std::move(done.on_complete) : nullptr;
  Release(done);
  free_.push_back(index);
  if (callback) callback();
}

// Drops the callbacks with whatever they captured, and all pointers. The generation stays for Make
// to count on from, and the caller must add the index to the free list.
void TweenEngine::Release(Slot& s) {
  order_stale_ = true;
  s.live = false;
  s.sleeping = false;
  s.on_complete = nullptr;
  s.custom = nullptr;
  s.owner = nullptr;
  s.key = nullptr;
  s.target = nullptr;
}

void TweenEngine::Update(float game_delta, float real_delta) {
  // In creation order, so that of two tweens on one value the later one has the last word;
  // tweens made during the update join the end and first move in the next one.
  updating_ = true;
  game_clock_ += game_delta;
  real_clock_ += real_delta;
  const std::size_t count = order_.size();
  for (std::size_t k = 0; k < count; ++k) {
    // An entry goes out of date only when its tween ends or sleeps, which marks the order
    // stale: on most frames none has, and every entry is current.
    if (order_stale_ && !Current(order_[k])) continue;
    const std::uint32_t i = order_[k].slot;
    Slot& slot = slots_[i];
    const float delta = slot.real_time ? real_delta : game_delta;
    // Most tweens are running, past any delay, and stay inside their loop this frame: for
    // them Advance comes down to this (the same sum, the same quotient).
    if (slot.path != Path::Slow && slot.elapsed + delta < slot.duration) {
      slot.elapsed += delta;
      const float loop_t = slot.elapsed / slot.duration;
      // Apply, with the spins and plain values in line.
      if (slot.path == Path::Spin) {
        Turn(slot, Progress(slot, loop_t));
      } else if (slot.path == Path::Value) {
        slot.set(slot.target, slot.start + slot.change * Progress(slot, loop_t));
      } else if (slot.kind == Kind::Custom) {
        // The setter may make tweens and move the slots; a custom tween never sleeps.
        Apply(slot, loop_t);
        continue;
      } else {
        Apply(slot, loop_t);
      }
      // What MaySleep asks of a tween that has begun, has no delay and has a duration.
      if (slot.may_sleep && !slot.owner->activeInHierarchy()) Sleep(k);
      continue;
    }
    const bool running = Advance(i, delta);
    // A custom setter may have ended its own tween, which freed the slot.
    if (!Current(order_[k])) continue;
    if (!running) {
      // The callback runs after the slot is free, so it may start a tween on the same value.
      std::function<void()> callback = std::move(slots_[i].on_complete);
      Release(slots_[i]);
      free_.push_back(i);
      if (callback) callback();
    } else if (MaySleep(slots_[i])) {
      Sleep(k);
    }
  }
  updating_ = false;
  if (order_stale_) CompactOrder();
  for (const Ordered& o : woken_) {
    if (!Current(o)) continue;
    const auto at = std::lower_bound(order_.begin(), order_.end(), o.seq,
                                     [](const Ordered& a, std::uint64_t seq) { return a.seq < seq; });
    order_.insert(at, o);
  }
  woken_.clear();
}

void TweenEngine::Sleep(std::size_t k) {
  Slot& s = slots_[order_[k].slot];
  s.sleeping = true;
  s.slept_at = ClockOf(s);
  // The copy is made before the generation is cleared below, because waking needs the real one.
  sleeping_.push_back(order_[k]);
  order_[k].generation = 0;  // out of the order until it wakes
  order_stale_ = true;
}

// Erasing keeps the remaining entries in sequence, so the order stays sorted.
void TweenEngine::CompactOrder() {
  order_stale_ = false;
  std::erase_if(order_, [this](const Ordered& o) { return !Current(o); });
  std::erase_if(sleeping_, [this](const Ordered& o) { return !Current(o); });
}

// An entry can outlive its tween, and the slot may since have gone to another one, so being live
// is not enough.
bool TweenEngine::Current(const Ordered& o) const {
  return slots_[o.slot].live && slots_[o.slot].generation == o.generation;
}

// Returns how many tweens it ended, those still in their delay or asleep included.
int TweenEngine::Kill(const void* key, bool complete) {
  int n = 0;
  for (std::uint32_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].live && slots_[i].key == key) {
      Finish(i, complete);
      ++n;
    }
  }
  return n;
}

bool TweenEngine::IsTweening(const void* key) const {
  for (const auto& s : slots_) {
    if (s.live && s.key == key) return true;
  }
  return false;
}

// Sleeping tweens count as active too.
int TweenEngine::ActiveCount() const {
  int n = 0;
  for (const auto& s : slots_) n += s.live ? 1 : 0;
  return n;
}

// Ends the owner's tweens without a last write, a catch-up or a callback, as each could touch an
// object that is going away. It compares owners and not keys, so colour, number and custom tweens
// go as well.
void TweenEngine::ForgetOwner(const GameObject& owner) {
  for (std::uint32_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].live && slots_[i].owner == &owner) {
      Release(slots_[i]);
      free_.push_back(i);
    }
  }
}

// Drops everything without callbacks. The slots themselves stay, so their generations go on and
// old handles remain dead.
void TweenEngine::Clear() {
  for (std::uint32_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].live) {
      Release(slots_[i]);
      free_.push_back(i);
    }
  }
  order_.clear();
  sleeping_.clear();
  woken_.clear();
}

}  // namespace parklot
