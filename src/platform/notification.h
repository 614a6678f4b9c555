#pragma once
// A static notification: listeners join and leave by handler and are called synchronously,
// in the order they joined. During a delivery, a listener that joins is first called by the
// next delivery, and one that leaves before its turn is not called.

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace parklot {

template <typename... Args>
class Notification {
 public:
  using Handler = std::function<void(Args...)>;

  // `owner` names the handler for Leave; one owner may join several times with tags.
  void Join(const void* owner, Handler handler, int tag = 0) {
    entries_.push_back({owner, tag, std::move(handler), true});
  }

  // Leaves every handler the owner joined with this tag.
  void Leave(const void* owner, int tag = 0) {
    for (auto& e : entries_) {
      if (e.live && e.owner == owner && e.tag == tag) e.live = false;
    }
    Compact();
  }

  void LeaveAll(const void* owner) {
    for (auto& e : entries_) {
      if (e.owner == owner) e.live = false;
    }
    Compact();
  }

  bool Has(const void* owner, int tag = 0) const {
    for (const auto& e : entries_) {
      if (e.live && e.owner == owner && e.tag == tag) return true;
    }
    return false;
  }

  std::size_t ListenerCount() const {
    std::size_t n = 0;
    for (const auto& e : entries_) n += e.live ? 1 : 0;
    return n;
  }

  void Raise(Args... args) {
    ++depth_;
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
      if (!entries_[i].live) continue;
      // Copy: the handler may make the vector grow and move its elements.
      Handler h = entries_[i].handler;
      h(args...);
    }
    --depth_;
    Compact();
  }

  void Clear() {
    for (auto& e : entries_) e.live = false;
    Compact();
  }

 private:
  struct Entry {
    const void* owner;
    int tag;
    Handler handler;
    bool live;
  };

  void Compact() {
    if (depth_ > 0) return;
    std::erase_if(entries_, [](const Entry& e) { return !e.live; });
  }

  std::vector<Entry> entries_;
  int depth_ = 0;
};

}  // namespace parklot
