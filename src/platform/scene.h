#pragma once
// A scene owns its objects and runs their callbacks.
//
// Creation order: components get OnCreate in the order they were added. A scene builder or a
// template builds its whole tree first; the callbacks run when it returns, so every object of
// a loaded scene is created before any object's first frame.

#include "platform/object.h"
#include "platform/sequence.h"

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

  template <typename T>
  std::vector<T*> FindAll(bool include_inactive = true) const {
    std::vector<T*> out;
    for (auto* c : components_) {
      if (c->destroyed_ || c->object_->isDestroyed()) continue;
      if (!include_inactive && !c->object_->activeInHierarchy()) continue;
      if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    }
    return out;
  }

  template <typename T>
  T* FindFirst(bool include_inactive = false) const {
    return FindFirst<T>([](const T&) { return true; }, include_inactive);
  }

  // The first, in creation order, for which `accept` holds.
  template <typename T, typename P>
  T* FindFirst(P&& accept, bool include_inactive = false) const {
    for (auto* c : components_) {
      if (c->destroyed_ || c->object_->isDestroyed()) continue;
      if (!include_inactive && !c->object_->activeInHierarchy()) continue;
      if (auto* t = dynamic_cast<T*>(c); t && accept(*t)) return t;
    }
    return nullptr;
  }

  GameObject* FindObject(std::string_view name, bool include_inactive = false) const;
  std::vector<GameObject*> Roots() const;
  // The roots in the order Roots() gives them, without building a list: for every frame.
  template <typename F>
  void ForEachRoot(F&& visit) const {
    for (const auto& o : objects_) {
      if (!o->parent_) visit(*o);
    }
  }
  std::size_t ObjectCount() const { return objects_.size(); }

  // Frame phases, run by the host in this order.
  void RunPhysicsStep();
  void RunFirstFrames();
  void RunFrame();
  void RunSequencesAndInvocations();
  void RunDestruction();

  // True while creation callbacks run; a scene must not be replaced then.
  bool runningCreation() const { return flush_depth_ > 0; }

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

  void Register(Component& component);
  void FlushCreation();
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
  int build_index_ = -1;
  std::uint64_t next_object_id_ = 1;
  std::uint64_t next_component_order_ = 1;
  int batch_depth_ = 0;
  int flush_depth_ = 0;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> components_;          // every live component, in creation order
  std::vector<Component*> pending_creation_;    // added, not yet created
  std::vector<Component*> pending_first_frame_; // created, first frame not yet run
  std::vector<GameObject*> pending_destroy_;
  std::vector<std::unique_ptr<RunningSequence>> sequences_;
  std::deque<Invocation> invocations_;  // a deque keeps each call in place while others are added
};

}  // namespace parklot
