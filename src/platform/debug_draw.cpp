/*
 * Keeps one picture per owner, found by comparing addresses; the owner is never dereferenced.
 */
#include "platform/debug_draw.h"

#include <algorithm>

namespace parklot {

void DebugDraw::Show(const void* owner, DebugPicture picture) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.owner == owner; });
  if (it == entries_.end()) {
    entries_.push_back(Entry{owner, std::move(picture)});
  } else {
    // Replaced in place, so the owner keeps its turn in the drawing order.
    it->picture = std::move(picture);
  }
}

void DebugDraw::Forget(const void* owner) {
  std::erase_if(entries_, [&](const Entry& e) { return e.owner == owner; });
}

// The pointer may dangle after the next Show or Forget, which can move the entries.
const DebugPicture* DebugDraw::PictureOf(const void* owner) const {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.owner == owner; });
  return it == entries_.end() ? nullptr : &it->picture;
}

}  // namespace parklot
