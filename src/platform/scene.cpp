/*
 * Runs the life of a scene's objects and components, from creation through the frame phases to
 * destruction. Register numbers each component and queues it; FlushCreation makes its creation
 * callbacks once no build batch is open, and RefreshCallbacks then sorts it into the callback
 * lists that the frame phases walk. Destroy only marks a tree, DestroyNow makes its last callbacks
 * and unlinks it, and SweepDoomed frees it when the outermost destroy ends. Stopped sequences and
 * cancelled invocations are likewise only flagged at first, so callbacks can end them while their
 * lists are being walked.
 */
#include "platform/scene.h"

#include "platform/host.h"

#include <algorithm>
#include <atomic>
#include <bit>

namespace parklot {
namespace {

// Relaxed order is enough, as only the uniqueness of the number matters. Counting starts at 1.
std::uint64_t NextSceneSerial() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

Scene::Scene(Host& host) : host_(&host), serial_(NextSceneSerial()) {}

Scene::~Scene() {
  // Sequences go first, so their coroutine frames end while the objects they belong to still
  // exist.
  for (auto& s : sequences_) s->stopped = true;
  sequences_.clear();
  // The extra level holds back the sweep of each root, so the whole scene is freed in one go and
  // the pointers from Roots() stay valid throughout the loop.
  ++destroy_depth_;
  for (auto* root : Roots()) DestroyNow(*root);
  if (--destroy_depth_ == 0) SweepDoomed();
  objects_.clear();
}

const Time& Scene::time() const { return host_->time(); }

GameObject& Scene::CreateObject(std::string name, GameObject* parent) {
  objects_.push_back(std::unique_ptr<GameObject>(new GameObject(*this, std::move(name), next_object_id_++)));
  GameObject& object = *objects_.back();
  if (parent) {
    object.parent_ = parent;
    parent->children_.push_back(&object);
    parent->MarkChangedBelow();
    // Copied without ObjectActivated, since a new object has no components to tell yet.
    object.active_in_hierarchy_ = parent->active_in_hierarchy_;
  }
  return object;
}

GameObject& Scene::Instantiate(const Template& recipe, GameObject* parent) {
  // Inside an outer batch this one ends without a flush, and the creation callbacks wait for the
  // outer one.
  BuildBatch batch(*this);
  GameObject& root = CreateObject(recipe.name, parent);
  if (recipe.build) recipe.build(root);
  return root;
}

// Slots are numbered across the whole process, not per scene. A scene first asked for slot 5 gets
// six entries, five of them null, so walks over type_index_ must check for null.
std::size_t Scene::NextTypeSlot() {
  static std::size_t next = 0;
  return next++;
}

// Walking components_ in creation order leaves the members sorted by order_, which the binary
// search in DestroyNow relies on. Each index lives on the heap, so the returned reference survives
// later growth of type_index_.
const Scene::TypeIndex& Scene::BuildIndex(std::size_t slot, bool (*matches)(const Component&)) const {
  if (type_index_.size() <= slot) type_index_.resize(slot + 1);
  auto index = std::make_unique<TypeIndex>();
  index->matches = matches;
  for (Component* c : components_) {
    if (!c->object_->removed_ && matches(*c)) {
      index->members.push_back(c);
      c->index_slots_ |= SlotBit(slot);
    }
  }
  type_index_[slot] = std::move(index);
  return *type_index_[slot];
}

void Scene::ListingChanged(const Component& component) const {
  // Each round clears the lowest set bit: 0b1010 visits slot 1, then slot 3. Slots 0 to 62 have a
  // bit of their own, set only once their index exists, hence no null check for them. The shared
  // bit may also move on an index that doesn't hold the component, which costs its callers no more
  // than a needless recomputation.
  for (std::uint64_t bits = component.index_slots_; bits != 0; bits &= bits - 1) {
    const auto slot = static_cast<std::size_t>(std::countr_zero(bits));
    if (slot < kSlotBits - 1) {
      ++type_index_[slot]->version;
      continue;
    }
    // The last bit is shared: every index from it on moves on.
    for (std::size_t s = slot; s < type_index_.size(); ++s) {
      if (type_index_[s]) ++type_index_[s]->version;
    }
  }
}

void Scene::ListingChanged(const GameObject& object) const {
  for (const auto& c : object.components_) ListingChanged(*c);
}

// The component must be fully constructed, because matches is a dynamic_cast on its final type.
// With no batch open, its creation callbacks run before this returns if its object is active.
void Scene::Register(Component& component) {
  component.order_ = next_component_order_++;
  components_.push_back(&component);
  for (std::size_t slot = 0; slot < type_index_.size(); ++slot) {
    TypeIndex* index = type_index_[slot].get();
    if (!index || !index->matches(component)) continue;
    index->members.push_back(&component);
    component.index_slots_ |= SlotBit(slot);
    ++index->version;
  }
  QueueCreation(component);
  if (batch_depth_ == 0) FlushCreation();
}

void Scene::QueueCreation(Component& component) {
  // The flag keeps a component from being queued twice. It stays set until FlushCreation reaches
  // the component, so a nested flush can't take one that an outer flush still holds.
  if (component.waiting_creation_) return;
  component.waiting_creation_ = true;
  creation_queue_.push_back(&component);
}

void Scene::FlushCreation() {
  if (batch_depth_ > 0 || creation_queue_.empty()) return;
  // Take the queue: callbacks that build or switch on more objects start a nested flush of
  // their own, on a list of their own.
  if (creation_batches_.size() <= static_cast<std::size_t>(flush_depth_)) creation_batches_.emplace_back();
  // This reference must survive nested flushes that append their own list, which a deque
  // guarantees and a vector would not.
  std::vector<Component*>& batch = creation_batches_[static_cast<std::size_t>(flush_depth_)];
  batch.swap(creation_queue_);
  // Switching on an old object can queue its components behind newer ones: orders 9, 4 run as 4,
  // 9.
  std::sort(batch.begin(), batch.end(), [](const Component* a, const Component* b) { return a->order_ < b->order_; });
  ++flush_depth_;
  for (auto* c : batch) {
    c->waiting_creation_ = false;
    // Checked per component, because an earlier callback of this batch may have destroyed it.
    // DestroyNow cleans creation_queue_ but not a running batch, so no object may be freed during
    // a flush.
    if (c->created_ || c->destroyed_ || c->object_->isDestroyed()) continue;
    // Still switched off: switching its object on queues it again.
    if (!c->object_->activeInHierarchy()) continue;
    // Set before the call, so that switching the object on from within OnCreate doesn't queue the
    // component again.
    c->created_ = true;
    c->OnCreate();
    if (!c->destroyed_ && c->object_->activeInHierarchy()) c->OnSwitchedOn();
    // Numbered after its callbacks, so components created by a nested flush inside them get lower
    // numbers and earlier first frames.
    c->first_frame_order_ = next_first_frame_order_++;
    RefreshCallbacks(*c);
  }
  --flush_depth_;
  batch.clear();
}

// Works from the component's flags alone, so it must be called after a flag changes, not before.
// started_ decides between the first-frame list and the other two, so a component is never due in
// both.
void Scene::RefreshCallbacks(Component& c) {
  const bool live = c.enabled_ && !c.destroyed_ && c.object_->activeInHierarchy();
  if (live && c.created_ && !c.started_) {
    first_frame_calls_.Insert(c.first_frame_order_, &c);
  } else if (c.first_frame_order_ != 0) {
    first_frame_calls_.Remove(c.first_frame_order_);
  }
  const bool running = live && c.started_;
  if (running && c.takes_frames_) {
    frame_calls_.Insert(c.order_, &c);
  } else {
    frame_calls_.Remove(c.order_);
  }
  if (running && c.takes_physics_steps_) {
    physics_calls_.Insert(c.order_, &c);
  } else {
    physics_calls_.Remove(c.order_);
  }
}

void Scene::ObjectActivated(GameObject& object) {
  host_->tweens().OwnerSwitchedOn(object);
  for (auto& c : object.components_) {
    if (c->destroyed_) continue;
    // Only queued here; OnCreate and OnSwitchedOn follow at the next flush.
    if (!c->created_) {
      QueueCreation(*c);
      continue;
    }
    RefreshCallbacks(*c);
    c->OnSwitchedOn();
  }
}

void Scene::ObjectDeactivated(GameObject& object) {
  for (auto& c : object.components_) {
    if (!c->created_ || c->destroyed_) continue;
    RefreshCallbacks(*c);
    // Stopped for good: switching the object on again doesn't resume them. Invocations are left
    // alone and still come due while the object is off.
    StopSequencesOf(*c);
    c->OnSwitchedOff();
  }
}

void Scene::Destroy(GameObject& object) {
  if (object.destroy_requested_) return;
  std::vector<GameObject*>& stack = destroy_walk_;
  stack.assign(1, &object);
  // The whole tree is marked at once, so look-ups skip the children too from now on. Only the top
  // object is queued, since DestroyNow goes through the children itself.
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    o->destroy_requested_ = true;
    ListingChanged(*o);
    stack.insert(stack.end(), o->children_.begin(), o->children_.end());
  }
  pending_destroy_.push_back(&object);
}

void Scene::DestroyNow(GameObject& object) {
  if (object.removed_) return;
  ++destroy_depth_;
  object.destroy_requested_ = true;
  ListingChanged(object);
  for (auto& c : object.components_) {
    if (c->destroyed_) continue;
    // Set before the callbacks, so RefreshCallbacks takes the component out of every list and
    // StartSequence and AddInvocation refuse it from here on.
    c->destroyed_ = true;
    RefreshCallbacks(*c);
    StopSequencesOf(*c);
    CancelInvocationsOf(*c);
    // Only a component that had its OnCreate gets an OnDestroyed.
    if (c->created_) c->OnDestroyed();
    for (const Component::Leaver& l : c->leavers_) l.leave(l.notification, c.get(), l.tag);
    c->leavers_.clear();
  }
  host_->tweens().ForgetOwner(object);
  // Children go first out of the lists, then the object itself.
  while (!object.children_.empty()) DestroyNow(*object.children_.back());
  if (object.parent_) {
    std::erase(object.parent_->children_, &object);
    object.parent_->MarkChangedBelow();
  }
  object.Moved();
  object.parent_ = nullptr;
  for (auto& c : object.components_) {
    if (c->waiting_creation_) std::erase(creation_queue_, c.get());
    for (std::size_t slot = 0; slot < type_index_.size(); ++slot) {
      // Only the indexes that hold it: its bits tell them, the last bit for all from it on.
      if (!(c->index_slots_ & SlotBit(slot))) continue;
      const auto& index = type_index_[slot];
      // Up to slot 62 the bit is proof enough; from 63 on it is shared, so the type has to be
      // checked again.
      if (!index || (slot >= kSlotBits - 1 && !index->matches(*c))) continue;
      auto& members = index->members;
      const auto at = std::lower_bound(members.begin(), members.end(), c.get(), [](const Component* a, const Component* b) {
        return a->order_ < b->order_;
      });
      if (at != members.end() && *at == c.get()) {
        members.erase(at);
        ++index->version;
      }
    }
  }
  // Also drops an object that was queued itself and then went with its parent. RunDestruction
  // depends on this to get to the end of its queue.
  std::erase(pending_destroy_, &object);
  object.removed_ = true;
  // The position in doomed_. For a parent with children A and B, B gets 0, A gets 1 and the parent
  // 2.
  object.doom_order_ = doomed_.size();
  doomed_.push_back(&object);
  if (--destroy_depth_ == 0) SweepDoomed();
}

void Scene::SweepDoomed() {
  // What an object's end destroys in turn waits for the next round, not for a sweep of its own.
  ++destroy_depth_;
  while (!doomed_.empty()) {
    // Must come before the objects are freed, because the test reads each component's object.
    std::erase_if(components_, [](const Component* c) { return c->object_->removed_; });
    // Kept for its capacity: a steady game destroys a coin or a burst now and then.
    std::vector<std::unique_ptr<GameObject>>& freed = freed_;
    freed.resize(doomed_.size());
    for (auto& o : objects_) {
      if (o && o->removed_) freed[o->doom_order_] = std::move(o);
    }
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return !o; });
    // Emptied before any object ends, so that whatever their destructors destroy is numbered from
    // 0 again for the next round.
    doomed_.clear();
    // Each object's end in the order it was destroyed, children before their parent.
    for (auto& o : freed) o.reset();
    freed.clear();
  }
  --destroy_depth_;
}

void Scene::RunDestruction() {
  if (pending_destroy_.empty()) return PruneSequences();
  ++destroy_depth_;
  // Objects that OnDestroyed callbacks pass to Destroy join this queue and go in the same frame.
  while (!pending_destroy_.empty()) {
    GameObject* object = pending_destroy_.front();
    DestroyNow(*object);
  }
  if (--destroy_depth_ == 0) SweepDoomed();
  PruneSequences();
}

void Scene::Replace(int build_index, const std::function<void(Scene&)>& builder) {
  // One sweep of the scene's lists for the whole old scene.
  ++destroy_depth_;
  for (auto* root : Roots()) {
    // Only a root's own flag counts: a kept root keeps its whole tree, and a flag on a child
    // doesn't save it.
    if (!root->kept_) DestroyNow(*root);
  }
  if (--destroy_depth_ == 0) SweepDoomed();
  PruneSequences();
  build_index_ = build_index;
  BuildBatch batch(*this);
  if (builder) builder(*this);
}

// A linear search in creation order, so the oldest of several objects with the same name wins.
GameObject* Scene::FindObject(std::string_view name, bool include_inactive) const {
  for (const auto& o : objects_) {
    if (o->destroy_requested_) continue;
    if (!include_inactive && !o->activeInHierarchy()) continue;
    if (o->name_ == name) return o.get();
  }
  return nullptr;
}

std::vector<GameObject*> Scene::Roots() const {
  std::vector<GameObject*> roots;
  for (const auto& o : objects_) {
    if (!o->parent_ && !o->removed_) roots.push_back(o.get());
  }
  return roots;
}

void Scene::RunPhysicsStep() {
  physics_calls_.Walk([](Component* c) {
    // Destroy leaves components in the callback lists until the frame's end, so this check is what
    // silences an object marked earlier in the same walk.
    if (c->started_ && c->isActiveAndEnabled() && !c->object_->destroy_requested_) c->OnPhysicsStep();
    return c->takes_physics_steps_;
  });
}

void Scene::RunFirstFrames() {
  // Objects revealed by a first frame get theirs in the same pass: they join after it.
  first_frame_calls_.Walk([this](Component* c) {
    if (c->started_ || !c->isActiveAndEnabled() || c->object_->destroy_requested_) return !c->started_;
    // Set before the call, so a refresh during OnFirstFrame doesn't list it for a first frame
    // again. The refresh afterwards admits it to the frame list in time for this frame's RunFrame,
    // while its first physics step waits for the next one.
    c->started_ = true;
    c->OnFirstFrame();
    RefreshCallbacks(*c);
    return false;
  });
}

void Scene::RunFrame() {
  frame_calls_.Walk([](Component* c) {
    if (c->started_ && c->isActiveAndEnabled() && !c->object_->destroy_requested_) c->OnFrame();
    return c->takes_frames_;
  });
}

// Runs the sequence up to its first wait before returning. A sequence that finishes in that
// stretch still gives true; false means it was never started.
bool Scene::StartSequence(Component& owner, std::string name, Sequence sequence) {
  if (!sequence.valid() || owner.destroyed_ || !owner.object_->activeInHierarchy()) return false;
  std::unique_ptr<RunningSequence> entry;
  if (spare_sequences_.empty()) {
    entry = std::make_unique<RunningSequence>();
    entry->state = std::make_unique<SequenceState>();
  } else {
    entry = std::move(spare_sequences_.back());
    spare_sequences_.pop_back();
    *entry->state = SequenceState{};
    entry->stopped = false;
    entry->running = false;
  }
  entry->owner = &owner;
  entry->name = std::move(name);
  entry->state->time = &time();
  entry->root = std::move(sequence);
  entry->root.Bind(entry->state.get());
  // The entry itself stays put on the heap, while sequences_ may grow if the sequence starts
  // another one.
  RunningSequence& e = *entry;
  sequences_.push_back(std::move(entry));
  // Keeps PruneSequences from destroying a coroutine frame that is still executing.
  e.running = true;
  e.state->current.resume();
  e.running = false;
  return true;
}

void Scene::StopSequence(const Component& owner, std::string_view name) {
  for (auto& s : sequences_) {
    // Stops every sequence of that name. One that stops itself runs on to its next wait and is not
    // resumed after it.
    if (s->owner == &owner && s->name == name) s->stopped = true;
  }
}

void Scene::StopSequencesOf(const Component& owner) {
  for (auto& s : sequences_) {
    if (s->owner == &owner) s->stopped = true;
  }
}

bool Scene::IsSequenceRunning(const Component& owner, std::string_view name) const {
  for (const auto& s : sequences_) {
    if (s->owner == &owner && s->name == name && !s->stopped && !s->state->done) return true;
  }
  return false;
}

void Scene::PruneSequences() {
  // Runs after every frame, in which a sequence seldom ends.
  const auto ended = [](const std::unique_ptr<RunningSequence>& s) { return (s->stopped || s->state->done) && !s->running; };
  if (std::none_of(sequences_.begin(), sequences_.end(), ended)) return;
  // Those left keep their order: it is the order they run in.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < sequences_.size(); ++i) {
    std::unique_ptr<RunningSequence>& s = sequences_[i];
    if (ended(s)) {
      ended_sequences_.push_back(std::move(s));
    } else {
      // With A, B, C and B ended, C moves from index 2 to 1 and the list shrinks to two.
      if (kept != i) sequences_[kept] = std::move(s);
      ++kept;
    }
  }
  sequences_.resize(kept);
  // The frames end only now, with the list whole again, in case what they hold starts another.
  for (std::unique_ptr<RunningSequence>& s : ended_sequences_) {
    // Destroys the coroutine frame; the entry and its state are kept for StartSequence to reuse.
    s->root = Sequence();
    s->owner = nullptr;
    spare_sequences_.push_back(std::move(s));
  }
  ended_sequences_.clear();
}

void Scene::AddInvocation(Component& owner, std::string name, double delay, double interval,
                          std::function<void()> call) {
  if (owner.destroyed_) return;
  // A negative delay counts as 0. Even then the call waits for RunSequencesAndInvocations and is
  // never made from here.
  invocations_.push_back(Invocation{&owner, std::move(name), time().gameTime + std::max(0.0, delay), interval,
                                    std::move(call)});
}

void Scene::CancelInvoke(const Component& owner, std::string_view name) {
  for (auto& inv : invocations_) {
    if (inv.owner == &owner && inv.name == name) inv.cancelled = true;
  }
}

void Scene::CancelInvocationsOf(const Component& owner) {
  for (auto& inv : invocations_) {
    if (inv.owner == &owner) inv.cancelled = true;
  }
}

bool Scene::IsInvoking(const Component& owner, std::string_view name) const {
  for (const auto& inv : invocations_) {
    if (inv.owner == &owner && inv.name == name && !inv.cancelled) return true;
  }
  return false;
}

void Scene::RunSequencesAndInvocations() {
  // Sequences started during this pass have already run their first stretch, so they are left for
  // the next frame.
  const std::size_t sequence_count = sequences_.size();
  for (std::size_t i = 0; i < sequence_count; ++i) {
    RunningSequence& s = *sequences_[i];
    if (s.stopped || s.state->done || s.running || !s.state->Ready()) continue;
    // Reset before resuming, since the sequence sets its next wait while it runs.
    s.state->wake = SequenceState::Wake::Now;
    s.running = true;
    s.state->current.resume();
    s.running = false;
  }
  PruneSequences();

  const double now = time().gameTime;
  // Calls added by a sequence above can run in this frame; those added by another call wait for
  // the next.
  const std::size_t invocation_count = invocations_.size();
  for (std::size_t i = 0; i < invocation_count; ++i) {
    if (invocations_[i].cancelled || now < invocations_[i].at) continue;
    if (invocations_[i].interval < 0) {
      // Marked before the call is made, so IsInvoking is already false inside it and the call can
      // add itself again under the same name.
      invocations_[i].cancelled = true;
    } else {
      // Counts from the due time, not from now, so late frames don't add up: due at 2.0 with
      // interval 0.5 and run at 2.1, it is next due at 2.5. Run at 5.0 instead, 2.5 is raised to
      // 5.0, so the next frame calls once more and the other missed calls are dropped. The minimum
      // keeps an interval of 0 moving forward.
      invocations_[i].at += std::max(invocations_[i].interval, 1e-9);
      if (invocations_[i].at < now) invocations_[i].at = now;
    }
    invocations_[i].call();
  }
  // Most frames have no calls waiting at all.
  if (!invocations_.empty()) std::erase_if(invocations_, [](const Invocation& inv) { return inv.cancelled; });
}

}  // namespace parklot
