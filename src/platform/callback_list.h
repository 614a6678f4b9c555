#pragma once
// The components that take one kind of callback, kept in a fixed order by a key, so that a
// frame phase calls only those instead of walking every component of the scene.
//
// A walk may change the list under it (a callback switches objects on or off); it goes on with
// the first component after the last one called, which is what a walk over all components in
// the same order would have reached.

#include <algorithm>
#include <cstdint>
#include <vector>

namespace parklot {

class Component;

class CallbackList {
 public:
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }

  void Insert(std::uint64_t key, Component* component) {
    auto it = Find(key);
    if (it != entries_.end() && it->key == key) {
      if (!it->component) ++size_;
      it->component = component;
      return;
    }
    entries_.insert(it, Entry{key, component});
    ++size_;
    ++version_;
  }

  void Remove(std::uint64_t key) {
    auto it = Find(key);
    if (it == entries_.end() || it->key != key) return;
    if (it->component) --size_;
    entries_.erase(it);
    ++version_;
  }

  // Calls `call(component)` in key order; a call that returns false drops its component.
  template <typename F>
  void Walk(F&& call) {
    bool dropped = false;
    std::size_t i = 0;
    while (i < entries_.size()) {
      const Entry entry = entries_[i];
      if (!entry.component) {
        ++i;
        continue;
      }
      const std::uint64_t version = version_;
      const bool keep = call(entry.component);
      if (version == version_) {
        if (!keep) {
          // Left as a gap and closed after the walk: dropping many in one walk stays linear.
          entries_[i].component = nullptr;
          --size_;
          dropped = true;
        }
        ++i;
      } else {
        if (!keep) Remove(entry.key);
        i = static_cast<std::size_t>(
            std::upper_bound(entries_.begin(), entries_.end(), entry.key,
                             [](std::uint64_t key, const Entry& e) { return key < e.key; }) -
            entries_.begin());
      }
    }
    if (dropped) std::erase_if(entries_, [](const Entry& e) { return e.component == nullptr; });
  }

 private:
  struct Entry {
    std::uint64_t key;
    Component* component;  // null: dropped during the walk that is running
  };

  std::vector<Entry>::iterator Find(std::uint64_t key) {
    return std::lower_bound(entries_.begin(), entries_.end(), key,
                            [](const Entry& e, std::uint64_t k) { return e.key < k; });
  }

  std::vector<Entry> entries_;
  std::size_t size_ = 0;
  std::uint64_t version_ = 0;
};

}  // namespace parklot
