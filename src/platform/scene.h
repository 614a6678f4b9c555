#pragma once
// A scene owns its objects and runs their callbacks.
//
// Creation order: components get OnCreate in the order they were added. A scene builder or a
// template builds its whole tree first; the callbacks run when it returns, so every object of
// a loaded scene is created before any object's first frame.

#include "platform/callback_list.h"
#include "platform/object.h"
#include "platform/sequence.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace parklot {

class Host;
struct Time;

// A recipe for a fresh object tree; a copy from a template runs the recipe on a new root.
struct Template {
  std::string name;
  std::function<void(GameObject& root)> build;
};

class Scene {
 public:
  explicit Scene(Host& host);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Host& host() const { return *host_; }
  // Different for every scene made in the process, unlike its address.
  std::uint64_t serial() const { return serial_; }
  int buildIndex() const { return build_index_; }

  GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
  // Builds a copy from the template; its creation callbacks run before this returns.
  GameObject& Instantiate(const Template& recipe, GameObject* parent = nullptr);
  // Destruction happens at the end of the frame; until then the object is marked destroyed.
  void Destroy(GameObject& object);

  // Holds creation callbacks back while a tree is being built by hand.
  class BuildBatch {
   public:
    explicit BuildBatch(Scene& scene) : scene_(scene) { ++scene_.batch_depth_; }
    ~BuildBatch() {
      if (--scene_.batch_depth_ == 0) scene_.FlushCreation();
    }
    BuildBatch(const BuildBatch&) = delete;
    BuildBatch& operator=(const BuildBatch&) = delete;

   private:
    Scene& scene_;
  };

  // The components of type T (or derived from it), in creation order. The first ask for a type
  // builds its index; from then on the scene keeps it up to date, so a look-up costs only the
  // matches it walks.
  template <typename T>
  class Components {
   public:
    class iterator {
     public:
      T* operator*() const { return static_cast<T*>((*list_)[i_]); }
      iterator& operator++() {
        ++i_;
        Skip();
        return *this;
      }
      bool operator!=(const iterator& other) const { return i_ != other.i_; }

     private:
      friend class Components;
      iterator(const std::vector<Component*>* list, std::size_t i, bool include_inactive)
          : list_(list), i_(i), include_inactive_(include_inactive) {
        Skip();
      }
      void Skip() {
        while (i_ < list_->size() && !Scene::Listed(*(*list_)[i_], include_inactive_)) ++i_;
      }
      const std::vector<Component*>* list_;
      std::size_t i_;
      bool include_inactive_;
    };

    iterator begin() const { return iterator(list_, 0, include_inactive_); }
    iterator end() const { return iterator(list_, list_->size(), include_inactive_); }

   private:
    friend class Scene;
    Components(const std::vector<Component*>* list, bool include_inactive)
        : list_(list), include_inactive_(include_inactive) {}
    const std::vector<Component*>* list_;
    bool include_inactive_;
  };

  // Walking these must not add components of type T; destruction waits for the frame's end.
  template <typename T>
  Components<T> Each(bool include_inactive = true) const {
    return Components<T>(&IndexOf<T>().members, include_inactive);
  }

  // A number that moves on whenever what Each<T> walks may have changed: a component of type T
  // was added or destroyed, its object was switched on or off, marked destroyed or re-tagged,
  // or it was enabled or disabled. With serial() it names one listing, for callers that keep
  // what they worked out from it.
  template <typename T>
  std::uint64_t ListingVersion() const {
    return IndexOf<T>().version;
  }

  template <typename T>
  std::vector<T*> FindAll(bool include_inactive = true) const {
    std::vector<T*> out;
    for (T* t : Each<T>(include_inactive)) out.push_back(t);
    return out;
  }

  template <typename T>
  T* FindFirst(bool include_inactive = false) const {
    for (T* t : Each<T>(include_inactive)) return t;
    return nullptr;
  }

  // The first, in creation order, for which `accept` holds.
  template <typename T, typename P>
  T* FindFirst(P&& accept, bool include_inactive = false) const {
    for (T* t : Each<T>(include_inactive)) {
      if (accept(*t)) return t;
    }
    return nullptr;
  }

  GameObject* FindObject(std::string_view name, bool include_inactive = false) const;
  std::vector<GameObject*> Roots() const;
  // The roots in the order Roots() gives them, without building a list: for every frame.
  template <typename F>
  void ForEachRoot(F&& visit) const {
    for (const auto& o : objects_) {
      if (!o->parent_ && !o->removed_) visit(*o);
    }
  }
  std::size_t ObjectCount() const { return objects_.size() - doomed_.size(); }

  // Frame phases, run by the host in this order.
  void RunPhysicsStep();
  void RunFirstFrames();
  void RunFrame();
  void RunSequencesAndInvocations();
  void RunDestruction();

  // True while creation callbacks run; a scene must not be replaced then.
  bool runningCreation() const { return flush_depth_ > 0; }

  // How many components the every-frame and physics phases call, and how many wait for a
  // first frame: only active, enabled components that override the callback count.
  std::size_t frameCallbackCount() const { return frame_calls_.size(); }
  std::size_t physicsCallbackCount() const { return physics_calls_.size(); }
  std::size_t firstFrameCount() const { return first_frame_calls_.size(); }

  // Removes every object that is not kept across scenes, then builds the new scene.
  void Replace(int build_index, const std::function<void(Scene&)>& builder);

 private:
  friend class Component;
  friend class GameObject;

  struct RunningSequence {
    Component* owner;
    std::string name;
    Sequence root;
    std::unique_ptr<SequenceState> state;
    bool stopped = false;
    bool running = false;
  };

  struct Invocation {
    Component* owner;
    std::string name;
    double at;
    double interval;  // negative for a single call
    std::function<void()> call;
    bool cancelled = false;
  };

  struct TypeIndex {
    bool (*matches)(const Component&);
    std::vector<Component*> members;  // in creation order
    std::uint64_t version = 0;        // see ListingVersion
  };
  // The bit of Component::index_slots_ for a slot; the last stands for every slot from it on.
  static constexpr std::size_t kSlotBits = 64;
  static std::uint64_t SlotBit(std::size_t slot) { return std::uint64_t{1} << std::min(slot, kSlotBits - 1); }
  // Moves on the ListingVersion of every index that holds the component, or each component of
  // the object.
  void ListingChanged(const Component& component) const;
  void ListingChanged(const GameObject& object) const;

  template <typename T>
  static bool IsA(const Component& c) {
    return dynamic_cast<const T*>(&c) != nullptr;
  }
  static std::size_t NextTypeSlot();
  template <typename T>
  static std::size_t TypeSlot() {
    static const std::size_t slot = NextTypeSlot();
    return slot;
  }
  template <typename T>
  const TypeIndex& IndexOf() const {
    const std::size_t slot = TypeSlot<T>();
    if (slot < type_index_.size() && type_index_[slot]) return *type_index_[slot];
    return BuildIndex(slot, &IsA<T>);
  }
  const TypeIndex& BuildIndex(std::size_t slot, bool (*matches)(const Component&)) const;
  static bool Listed(const Component& c, bool include_inactive) {
    return !c.destroyed_ && !c.object_->isDestroyed() && (include_inactive || c.object_->activeInHierarchy());
  }

  void Register(Component& component);
  void QueueCreation(Component& component);
  void FlushCreation();
  // Puts the component into or takes it out of each callback list, from its state now.
  void RefreshCallbacks(Component& component);
  void ObjectActivated(GameObject& object);
  void ObjectDeactivated(GameObject& object);
  void StopSequencesOf(const Component& owner);
  void CancelInvocationsOf(const Component& owner);
  void DestroyNow(GameObject& object);
  void PruneSequences();

  bool StartSequence(Component& owner, std::string name, Sequence sequence);
  void StopSequence(const Component& owner, std::string_view name);
  bool IsSequenceRunning(const Component& owner, std::string_view name) const;
  void AddInvocation(Component& owner, std::string name, double delay, double interval, std::function<void()> call);
  void CancelInvoke(const Component& owner, std::string_view name);
  bool IsInvoking(const Component& owner, std::string_view name) const;

  const Time& time() const;

  Host* host_;
  std::uint64_t serial_;
  ChangeMarks change_marks_;  // for every object's ChangedBelowSince
  int build_index_ = -1;
  std::uint64_t next_object_id_ = 1;
  std::uint64_t next_component_order_ = 1;
  int batch_depth_ = 0;
  int flush_depth_ = 0;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> components_;  // every live component, in creation order
  // Components that may be created at the next flush: just added, or on an object that was
  // switched on. Those still inactive at the flush drop out until their object is switched on.
  std::vector<Component*> creation_queue_;
  std::deque<std::vector<Component*>> creation_batches_;  // one per nested flush, kept for reuse
  std::uint64_t next_first_frame_order_ = 1;
  CallbackList first_frame_calls_;  // created, active and enabled, first frame not yet run
  CallbackList frame_calls_;
  CallbackList physics_calls_;
  mutable std::vector<std::unique_ptr<TypeIndex>> type_index_;  // by TypeSlot
  std::vector<GameObject*> pending_destroy_;
  // Objects destroyed while a destroy is under way, in the order they were destroyed: taken
  // out of `objects_` and `components_` in one pass each at the end of the outermost destroy,
  // not one pass per object, and freed in that order.
  int destroy_depth_ = 0;
  std::vector<GameObject*> doomed_;
  std::vector<std::unique_ptr<GameObject>> freed_;  // only within SweepDoomed
  void SweepDoomed();
  std::vector<GameObject*> destroy_walk_;  // only within Destroy, kept for its capacity
  std::vector<std::unique_ptr<RunningSequence>> sequences_;
  // Ended entries, kept for the next sequences started: a steady game starts them all the time.
  std::vector<std::unique_ptr<RunningSequence>> spare_sequences_;
  std::vector<std::unique_ptr<RunningSequence>> ended_sequences_;  // only within PruneSequences
  std::deque<Invocation> invocations_;  // a deque keeps each call in place while others are added
};

}  // namespace parklot
