#pragma once
// An area's navigation mesh, built on a thread of its own while the area before it is played,
// so the load that needs it finds it ready: a mesh takes some milliseconds to build, and the
// load would spend them before the area's first frame.

#include "platform/navigation.h"
#include "scenes/area_data.h"

#include <future>
#include <memory>
#include <optional>

namespace parklot::area {

// The cars' navigation of an area: its mesh, or why it could not be built (mesh.BuildError()).
struct AreaNavigation {
  NavMesh mesh;
  bool built = false;
};

// Built from the area's data alone: the same mesh on any thread, at any time.
AreaNavigation BuildNavigation(const AreaData& area);

class NavigationAhead {
 public:
  NavigationAhead();
  ~NavigationAhead();
  NavigationAhead(const NavigationAhead&) = delete;
  NavigationAhead& operator=(const NavigationAhead&) = delete;

  // Starts building area `number`'s mesh unless it is on its way already; one on its way for
  // another area is let finish and dropped. Does nothing where the game keeps to one thread
  // (PARKLOT_JOBS=1).
  void Start(int number, std::shared_ptr<const AreaData> area);
  // The mesh started for area `number`, waited for if it is not done; nothing when none was.
  std::optional<AreaNavigation> Take(int number);

 private:
  // In a child forked while a build was on its way, the thread is not there to wait for.
  bool Forked() const;

  int owner_ = 0;  // the process that started the builds
  int number_ = 0;
  std::future<AreaNavigation> ahead_;
};

}  // namespace parklot::area
