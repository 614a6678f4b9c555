#pragma once
// Debug drawing: wire spheres and lines that components want shown over the scene while
// someone looks into their behaviour. A host service: the front end (or a test) provides it
// with `host.Provide<DebugDraw>(...)` and draws what it holds; without it nothing is kept.
// Each owner replaces its whole picture at once and forgets it when it is done.

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <vector>

namespace parklot {

struct DebugSphere {
  glm::vec3 center{0};
  float radius = 1;
  glm::vec4 colour{1, 1, 1, 1};
};

struct DebugLine {
  glm::vec3 from{0};
  glm::vec3 to{0};
  glm::vec4 colour{1, 1, 1, 1};
};

struct DebugPicture {
  std::vector<DebugSphere> spheres;
  std::vector<DebugLine> lines;
};

class DebugDraw {
 public:
  void Show(const void* owner, DebugPicture picture);
  void Forget(const void* owner);

  // Nullptr when the owner shows nothing.
  const DebugPicture* PictureOf(const void* owner) const;
  // Every picture, in the order their owners first showed one.
  template <typename F>
  void ForEach(F&& draw) const {
    for (const Entry& e : entries_) draw(e.picture);
  }

 private:
  struct Entry {
    const void* owner;
    DebugPicture picture;
  };
  std::vector<Entry> entries_;
};

}  // namespace parklot
