#pragma once
// Scene objects and their components.
//
// Lifecycle of a component, in order:
//   OnCreate      once, when its object is first active in the hierarchy (for objects built
//                 by a scene builder or a template: after the whole tree is built)
//   OnSwitchedOn  after OnCreate, and each time the object becomes active again
//   OnFirstFrame  once, in the first frame in which it is active and enabled, before OnFrame
//   OnFrame / OnPhysicsStep   every frame / every fixed physics step while active and enabled
//   OnTapped      when the player taps the object's collider
//   OnSwitchedOff each time the object stops being active in the hierarchy
//   OnDestroyed   once, at the end of the frame in which its object was destroyed (only for
//                 components that were created)

#include "platform/notification.h"
#include "platform/sequence.h"
#include "platform/small_blocks.h"
#include "platform/transform.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace parklot {

class Component;
class GameObject;
class Host;
class Scene;

// Numbers the changes made below objects, for watchers that keep what they worked out from a
// subtree (see GameObject::ChangedBelowSince). One for each scene.
struct ChangeMarks {
  std::uint64_t current = 1;  // the mark changes take now
  bool taken = false;         // some change took `current` since it last moved on
  // Every change made before this call has a mark no later than the one returned, and every
  // change made after it a later one.
  std::uint64_t Look() {
    if (taken) {
      ++current;
      taken = false;
    }
    return current - 1;
  }
};

class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component();

  // Payments, bursts and flights make and end components all the time: their memory is kept
  // for the next (the sized delete hears the size of the whole derived component).
  static void* operator new(std::size_t size) { return TakeSmallBlock(size); }
  static void operator delete(void* p, std::size_t size) noexcept { GiveBackSmallBlock(p, size); }
  static void* operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
  static void operator delete(void* p, std::size_t, std::align_val_t align) noexcept { ::operator delete(p, align); }

  GameObject& gameObject() const { return *object_; }
  Scene& scene() const;
  Host& host() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  inline bool isActiveAndEnabled() const;
  bool created() const { return created_; }

  // Timed sequences, by name. Starting runs the sequence at once up to its first wait.
  // Switching the object off or destroying it ends them. Starting a sequence on an object
  // that is not active does nothing and returns false.
  bool StartSequence(std::string name, Sequence sequence);
  void StopSequence(std::string_view name);
  void StopAllSequences();
  bool IsSequenceRunning(std::string_view name) const;

  // Delayed and repeating calls in game time, by name. Switching the object off does not
  // end them; destroying it does.
  void Invoke(std::string name, double delay, std::function<void()> call);
  void InvokeRepeating(std::string name, double delay, double interval, std::function<void()> call);
  void CancelInvoke(std::string_view name);
  bool IsInvoking(std::string_view name) const;

  // Joins a notification; the component leaves it by itself when destroyed.
  template <typename... A, typename F>
  void Listen(Notification<A...>& notification, F&& handler, int tag = 0) {
    notification.Join(this, std::forward<F>(handler), tag);
    leavers_.push_back({&notification, tag, [](void* n, const Component* self, int t) {
                          static_cast<Notification<A...>*>(n)->Leave(self, t);
                        }});
  }

 protected:
  virtual void OnCreate() {}
  virtual void OnSwitchedOn() {}
  virtual void OnFirstFrame() {}
  // The scene calls these only for components that override them: the base versions mark the
  // component as one that needs no such call. An override must not call them.
  virtual void OnFrame() { takes_frames_ = false; }
  virtual void OnPhysicsStep() { takes_physics_steps_ = false; }
  virtual void OnTapped() {}
  virtual void OnSwitchedOff() {}
  virtual void OnDestroyed() {}

 private:
  friend class GameObject;
  friend class Scene;
  friend class Host;

  GameObject* object_ = nullptr;
  std::uint64_t order_ = 0;  // creation order; every callback list runs in this order
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool destroyed_ = false;
  bool takes_frames_ = true;         // until the base OnFrame says otherwise
  bool takes_physics_steps_ = true;  // the same for OnPhysicsStep
  bool waiting_creation_ = false;    // in the scene's list of components to create
  std::uint64_t first_frame_order_ = 0;  // when it joined the components waiting for a first frame
  std::uint64_t index_slots_ = 0;        // the scene's type indexes that hold it (Scene::SlotBit)
  struct Leaver {
    void* notification;
    int tag;
    void (*leave)(void* notification, const Component* self, int tag);
  };
  SmallVector<Leaver> leavers_;
};

class GameObject {
 public:
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  // Made and ended all the time, like components.
  static void* operator new(std::size_t size) { return TakeSmallBlock(size); }
  static void operator delete(void* p, std::size_t size) noexcept { GiveBackSmallBlock(p, size); }

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag);
  std::uint64_t id() const { return id_; }
  Scene& scene() const { return *scene_; }

  bool activeSelf() const { return active_self_; }
  bool activeInHierarchy() const { return active_in_hierarchy_; }
  void SetActive(bool active);

  bool isDestroyed() const { return destroy_requested_; }
  bool keptAcrossScenes() const { return kept_; }
  // Keeps the object (made a root if it was not one) through scene loads.
  void KeepAcrossScenes();

  GameObject* parent() const { return parent_; }
  const SmallVector<GameObject*>& children() const { return children_; }
  // With keep_world the object stays where it is in the world.
  void SetParent(GameObject* parent, bool keep_world = false);
  GameObject* FindChild(std::string_view name) const;
  // Searches the whole subtree, depth first.
  GameObject* FindDescendant(std::string_view name) const;

  // Local transform.
  const glm::vec3& localPosition() const { return local_position_; }
  const glm::quat& localRotation() const {
    if (turn_pending_) SettleTurn();
    return local_rotation_;
  }
  const glm::vec3& localScale() const { return local_scale_; }
  glm::vec3 localEulerAngles() const { return EulerFromQuat(localRotation()); }
  // Setting the value an object already has keeps its world matrices: many objects are put
  // back where they stand every frame.
  void SetLocalPosition(const glm::vec3& p) {
    if (SameBits(local_position_, p)) return;
    local_position_ = p;
    Moved();
    ChangedForParent();
  }
  void SetLocalRotation(const glm::quat& q) {
    // A turn still pending has kept nothing below it, so a same-bits skip stays right (and the
    // turn itself was marked as a change when it was set).
    turn_pending_ = false;
    if (SameBits(local_rotation_, q)) return;
    local_rotation_ = q;
    Moved();
    ChangedForParent();
  }
  // Sets the local rotation to `from` turned by `degrees` about `axis` (a unit vector), worked
  // out only once something reads the rotation: a wheel that spins where nothing looks at it
  // costs no trigonometry. The value read is the one SetLocalRotation would have set.
  void SetLocalRotationTurned(const glm::quat& from, const glm::vec3& axis, float degrees) {
    turn_ = {from, axis, degrees};
    turn_pending_ = true;
    Moved();
    ChangedForParent();
  }
  void SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(QuatFromEuler(degrees)); }
  void SetLocalScale(const glm::vec3& s) {
    if (SameBits(local_scale_, s)) return;
    local_scale_ = s;
    Moved();
    ChangedForParent();
  }

  // World transform, derived from the parents.
  glm::mat4 localToWorld() const;
  glm::vec3 position() const;
  glm::quat rotation() const;
  glm::vec3 lossyScale() const;
  void SetPosition(const glm::vec3& world);
  void SetRotation(const glm::quat& world);
  glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
  glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
  glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
  glm::vec3 TransformPoint(const glm::vec3& local) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
  // A number that stays the same while position() and rotation() do, and changes when either
  // may have: a watcher that kept what it worked out from them compares this one number
  // instead of walking the parents. (A change can come back to the same values under a new
  // number; a watcher that cares compares the values then.)
  std::uint64_t poseStamp() const {
    if (!pose_stamped_) StampPose();
    return pose_stamp_;
  }

  // For watchers that keep what they worked out from the subtree below an object, such as
  // where its elements stand: whether anything below the object changed after the watcher's
  // last WatchBelow, which returned `seen`. The changes are those of the local transforms of
  // the objects below it, of which of them are active, of which components they have, and of
  // the children of the object or of any object below it. The object's own transform and
  // activity are not among them: a watcher compares those, and what lies above, itself.
  bool ChangedBelowSince(std::uint64_t seen) const { return changed_below_ > seen; }
  // What a watcher keeps to ask ChangedBelowSince later.
  std::uint64_t WatchBelow() const { return marks_->Look(); }

  template <typename T, typename... Args>
  T& AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    Attach(std::move(owned));
    return ref;
  }

  // The first component of type T (or derived from it). The last few answers are kept until a
  // component is added: the every-frame code asks the same objects the same questions, and a
  // cast down a class hierarchy costs a string comparison per level.
  template <typename T>
  T* GetComponent() const {
    const void* type = &kTypeKey<T>;
    for (const FoundComponent& found : found_) {
      if (found.type == type) return static_cast<T*>(const_cast<void*>(found.component));
    }
    T* match = nullptr;
    for (const auto& c : components_) {
      if ((match = dynamic_cast<T*>(c.get()))) break;
    }
    // In place, oldest first out: a drawn frame must not allocate.
    found_[found_next_] = {type, match};
    found_next_ = (found_next_ + 1) % kFoundKept;
    return match;
  }

  template <typename T>
  T* GetComponentInChildren(bool include_inactive = false) const {
    if (!include_inactive && !active_in_hierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto* child : children_) {
      if (auto* t = child->GetComponentInChildren<T>(include_inactive)) return t;
    }
    return nullptr;
  }

  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool include_inactive = false) const {
    std::vector<T*> out;
    CollectInChildren(out, include_inactive);
    return out;
  }

  template <typename T>
  T* GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_) {
      if (auto* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
  }

  const SmallVector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class Scene;
  GameObject(Scene& scene, std::string name, std::uint64_t id);

  void Attach(std::unique_ptr<Component> component);
  void SettleTurn() const;
  void StampPose() const;
  // Bit for bit: -0 == 0, yet the two can lead to different matrices.
  template <typename V>
  static bool SameBits(const V& a, const V& b) {
    return std::memcmp(&a, &b, sizeof(V)) == 0;
  }
  void RefreshActive(bool parent_active);
  // This object changed in a way the watchers of its parent's subtree care for.
  void ChangedForParent() {
    if (parent_ && parent_->changed_below_ != marks_->current) parent_->MarkChangedBelow();
  }
  // Something below this object changed: marks it and the objects above it. A mark is never
  // later than its parent's, so the walk stops at the first object that has the current one.
  void MarkChangedBelow();
  // The object or a parent moved: the kept world matrices and pose stamps of the subtree are
  // out of date. A kept or stamped child always has a kept parent (both ask for the parent's
  // matrix), so the walk stops where no matrix is kept.
  void Moved() {
    pose_stamped_ = false;
    if (!world_kept_) return;
    world_kept_ = false;
    inverse_kept_ = false;
    for (GameObject* child : children_) child->Moved();
  }

  template <typename T>
  void CollectInChildren(std::vector<T*>& out, bool include_inactive) const {
    if (!include_inactive && !active_in_hierarchy_) return;
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    for (auto* child : children_) child->CollectInChildren(out, include_inactive);
  }

  // One object per type, so its address names the type.
  template <typename T>
  static constexpr char kTypeKey = 0;
  struct FoundComponent {
    const void* type = nullptr;
    const void* component = nullptr;  // a T* of that type, or null
  };
  static constexpr std::size_t kFoundKept = 8;

  Scene* scene_;
  std::string name_;
  std::string tag_;
  std::uint64_t id_;
  GameObject* parent_ = nullptr;
  SmallVector<GameObject*> children_;
  SmallVector<std::unique_ptr<Component>> components_;
  mutable std::array<FoundComponent, kFoundKept> found_{};  // GetComponent's answers since the last Attach
  mutable std::size_t found_next_ = 0;
  glm::vec3 local_position_{0};
  mutable glm::quat local_rotation_{1, 0, 0, 0};  // mutable: a pending turn settles on a read
  struct Turn {
    glm::quat from;
    glm::vec3 axis;
    float degrees;
  };
  mutable Turn turn_{};
  mutable bool turn_pending_ = false;
  glm::vec3 local_scale_{1};
  // localToWorld as last worked out: most objects are read far more often than they move.
  mutable glm::mat4 world_{1};
  mutable bool world_kept_ = false;
  // Its inverse, kept only while the matrix is (the HUD measures elements against a root).
  mutable glm::mat4 inverse_{1};
  mutable bool inverse_kept_ = false;
  // poseStamp(): the number, and whether it still holds (Moved() drops it).
  mutable bool pose_stamped_ = false;
  mutable std::uint64_t pose_stamp_ = 0;
  ChangeMarks* marks_;                // the scene's
  std::uint64_t changed_below_ = 0;  // the mark of the last change below this object
  bool active_self_ = true;
  bool active_in_hierarchy_ = true;
  bool destroy_requested_ = false;
  // Destroyed and out of every list but the scene's own, which drops it at the end of the
  // outermost destroy under way (Scene::DestroyNow); its place there among the doomed.
  bool removed_ = false;
  std::size_t doom_order_ = 0;
  bool kept_ = false;
};

// Inline: the frame phases and tap delivery ask it of every component they visit.
inline bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyed_ && object_->activeInHierarchy();
}

}  // namespace parklot
