/*
 * Does the tree work of game objects and passes their components' requests on to the scene. A
 * change of activity or parent runs down the subtree through RefreshActive, while change marks run
 * up the parents through MarkChangedBelow. World matrices and their inverses are worked out on a
 * read and kept until Moved() drops them; the world setters convert into the parent's space and
 * use the local setters. SetActive and SetParent flush creation last, once the whole subtree has
 * its new activity.
 */
#include "platform/object.h"

#include "platform/host.h"
#include "platform/scene.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace parklot {

Component::~Component() = default;

Scene& Component::scene() const { return object_->scene(); }
Host& Component::host() const { return object_->scene().host(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // A component not yet attached has no scene to tell; Attach registers it later with the flag as
  // set here.
  if (!object_) return;
  object_->scene().RefreshCallbacks(*this);
  object_->scene().ListingChanged(*this);
}

bool Component::StartSequence(std::string name, Sequence sequence) {
  return scene().StartSequence(*this, std::move(name), std::move(sequence));
}
void Component::StopSequence(std::string_view name) { scene().StopSequence(*this, name); }
void Component::StopAllSequences() { scene().StopSequencesOf(*this); }
bool Component::IsSequenceRunning(std::string_view name) const { return scene().IsSequenceRunning(*this, name); }

void Component::Invoke(std::string name, double delay, std::function<void()> call) {
  scene().AddInvocation(*this, std::move(name), delay, -1, std::move(call));
}
void Component::InvokeRepeating(std::string name, double delay, double interval, std::function<void()> call) {
  scene().AddInvocation(*this, std::move(name), delay, interval, std::move(call));
}
void Component::CancelInvoke(std::string_view name) { scene().CancelInvoke(*this, name); }
bool Component::IsInvoking(std::string_view name) const { return scene().IsInvoking(*this, name); }

GameObject::GameObject(Scene& scene, std::string name, std::uint64_t id)
    : scene_(&scene), name_(std::move(name)), id_(id), marks_(&scene.change_marks_) {}

GameObject::~GameObject() = default;

void GameObject::Attach(std::unique_ptr<Component> component) {
  component->object_ = this;
  Component& ref = *component;
  components_.push_back(std::move(component));
  ChangedForParent();
  // A kept null answer would hide the new component from GetComponent.
  found_.fill({});
  found_next_ = 0;
  scene_->Register(ref);
}

void GameObject::SetTag(std::string tag) {
  tag_ = std::move(tag);
  // Looks for the tagged camera keep their answer until a tag changes.
  scene_->ListingChanged(*this);
}

void GameObject::SetActive(bool active) {
  if (active_self_ == active) return;
  active_self_ = active;
  RefreshActive(parent_ ? parent_->active_in_hierarchy_ : true);
  // Components that waited for their object to become active get created now.
  scene_->FlushCreation();
}

// Activity is the object's own flag and its parent's together, so switching a child under an
// inactive parent changes only the flag and tells the scene nothing.
void GameObject::RefreshActive(bool parent_active) {
  const bool now = active_self_ && parent_active;
  const bool was = active_in_hierarchy_;
  active_in_hierarchy_ = now;
  if (now != was) {
    ChangedForParent();
    scene_->ListingChanged(*this);
  }
  if (now && !was) scene_->ObjectActivated(*this);
  if (!now && was) scene_->ObjectDeactivated(*this);
  for (auto* child : children_) child->RefreshActive(now);
}

void GameObject::KeepAcrossScenes() {
  if (parent_) SetParent(nullptr, true);
  kept_ = true;
}

void GameObject::SetParent(GameObject* parent, bool keep_world) {
  if (parent == parent_ || parent == this) return;
  for (GameObject* p = parent; p; p = p->parent_) {
    if (p == this) return;  // would make a loop
  }
  // Read before the unlinking, while the old parents still define the world pose.
  const glm::vec3 world_position = position();
  const glm::quat world_rotation = rotation();
  const glm::vec3 world_scale = lossyScale();
  if (parent_) {
    std::erase(parent_->children_, this);
    parent_->MarkChangedBelow();
  }
  // Drops matrices built on the old parent. A new parent that keeps no matrix would stop its own
  // Moved() walk before reaching this subtree.
  Moved();
  parent_ = parent;
  if (parent_) {
    parent_->children_.push_back(this);
    parent_->MarkChangedBelow();
  }
  if (keep_world) {
    SetPosition(world_position);
    SetRotation(world_rotation);
    const glm::vec3 parent_scale = parent_ ? parent_->lossyScale() : glm::vec3(1);
    // World scale 2 under a parent scale of 4 gives local 0.5; the floor keeps a zero parent scale
    // from dividing by zero.
    SetLocalScale(world_scale / glm::max(parent_scale, glm::vec3(1e-6f)));
  }
  RefreshActive(parent_ ? parent_->active_in_hierarchy_ : true);
  scene_->FlushCreation();
}

GameObject* GameObject::FindChild(std::string_view name) const {
  for (auto* child : children_) {
    if (child->name_ == name) return child;
  }
  return nullptr;
}

GameObject* GameObject::FindDescendant(std::string_view name) const {
  for (auto* child : children_) {
    if (child->name_ == name) return child;
    if (auto* found = child->FindDescendant(name)) return found;
  }
  return nullptr;
}

void GameObject::MarkChangedBelow() {
  const std::uint64_t mark = marks_->current;
  // Makes the next Look() move on: a change marked 1 has Look() return 1, and a later change takes
  // 2, which ChangedBelowSince(1) reports.
  marks_->taken = true;
  for (GameObject* o = this; o && o->changed_below_ != mark; o = o->parent_) o->changed_below_ = mark;
}

void GameObject::SettleTurn() const {
  local_rotation_ = turn_.from * glm::angleAxis(glm::radians(turn_.degrees), turn_.axis);
  turn_pending_ = false;
}

void GameObject::StampPose() const {
  // Keeps the matrices above, so that a move of any object above reaches this one through
  // Moved(); and settles a pending turn, which a later SetLocalRotation could otherwise drop
  // without a move.
  if (parent_) (void)parent_->localToWorld();
  if (turn_pending_) SettleTurn();
  // Moved() clears only the flag, so several moves between two reads raise the number once.
  ++pose_stamp_;
  pose_stamped_ = true;
}

glm::mat4 GameObject::localToWorld() const {
  if (world_kept_) return world_;
  if (turn_pending_) SettleTurn();
  glm::mat4 local = glm::translate(glm::mat4(1), local_position_) * glm::mat4_cast(local_rotation_) *
                    glm::scale(glm::mat4(1), local_scale_);
  // Asking the parent makes it keep its matrix too, which Moved() relies on to reach this object.
  world_ = parent_ ? parent_->localToWorld() * local : local;
  world_kept_ = true;
  return world_;
}

glm::vec3 GameObject::position() const {
  return parent_ ? parent_->TransformPoint(local_position_) : local_position_;
}

glm::quat GameObject::rotation() const {
  const glm::quat& local = localRotation();
  return parent_ ? parent_->rotation() * local : local;
}

// Multiplies axis by axis and ignores rotations, so under a rotated, unevenly scaled parent it
// only approximates the matrix.
glm::vec3 GameObject::lossyScale() const { return parent_ ? parent_->lossyScale() * local_scale_ : local_scale_; }

void GameObject::SetPosition(const glm::vec3& world) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(world) : world);
}

void GameObject::SetRotation(const glm::quat& world) {
  // Solves rotation() = parent rotation * local for the local part.
  SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * world : world);
}

glm::vec3 GameObject::TransformPoint(const glm::vec3& local) const {
  return glm::vec3(localToWorld() * glm::vec4(local, 1));
}

glm::vec3 GameObject::InverseTransformPoint(const glm::vec3& world) const {
  // Must come before the inverse is kept: Moved() returns early when no matrix is kept and would
  // leave a stale inverse behind.
  const glm::mat4 to_world = localToWorld();
  if (!inverse_kept_) {
    inverse_ = glm::inverse(to_world);
    inverse_kept_ = true;
  }
  return glm::vec3(inverse_ * glm::vec4(world, 1));
}

}  // namespace parklot
