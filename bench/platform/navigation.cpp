// Path queries on a lot the size of the game's areas: 100 x 60 units, a ring road, four
// aisles, 180 parking places and grass strips, built at the default cell size.

#include "platform/navigation.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace parklot {
namespace {

struct Lot {
  std::vector<NavArea> areas;
  std::vector<glm::vec3> places;  // the centre of every parking place
};

Lot MakeLot() {
  Lot lot;
  lot.areas.resize(3);
  NavArea& road = lot.areas[0];
  NavArea& places = lot.areas[1];
  NavArea& grass = lot.areas[2];
  road.name = "road";
  places.name = "places";
  grass.name = "grass";
  road.AddRectangle({0, 0}, {100, 6}).AddRectangle({0, 54}, {100, 60});
  road.AddRectangle({0, 6}, {6, 54}).AddRectangle({94, 6}, {100, 54});
  for (float x : {20.0f, 40.0f, 60.0f, 80.0f}) road.AddRectangle({x, 6}, {x + 6, 54});

  // Between the aisles: a row of places on each side of a grass strip.
  const auto row = [&](float x0, float x1) {
    for (float z = 6; z + 2.4f <= 54.01f; z += 2.4f) {
      places.AddRectangle({x0, z}, {x1, z + 2.4f});
      lot.places.push_back({(x0 + x1) / 2, 0, z + 1.2f});
    }
  };
  for (float x : {6.0f, 26.0f, 46.0f, 66.0f}) {
    row(x, x + 5);
    grass.AddRectangle({x + 5, 6}, {x + 9, 54});
    row(x + 9, x + 14);
  }
  row(86, 91);
  grass.AddRectangle({91, 6}, {94, 54});
  return lot;
}

const Lot& TheLot() {
  static const Lot lot = MakeLot();
  return lot;
}

const NavMesh& TheMesh() {
  static const NavMesh mesh = [] {
    NavMesh built;
    if (!built.Build(TheLot().areas)) std::abort();
    return built;
  }();
  return mesh;
}

void BM_BuildLotMesh(benchmark::State& state) {
  const Lot& lot = TheLot();
  int polygons = 0;
  for (auto _ : state) {
    NavMesh mesh;
    benchmark::DoNotOptimize(mesh.Build(lot.areas));
    polygons = mesh.polygonCount();
  }
  state.counters["polygons"] = polygons;
}
BENCHMARK(BM_BuildLotMesh)->Unit(benchmark::kMillisecond);

// From the entrance corner to each place in turn, the way a car is sent to its place.
void BM_PathEntranceToPlace(benchmark::State& state) {
  const NavMesh& mesh = TheMesh();
  const auto& places = TheLot().places;
  const int mask = static_cast<int>(state.range(0));
  std::size_t i = 0;
  double corners = 0;
  long failed = 0;
  long queries = 0;
  for (auto _ : state) {
    const NavPath path = mesh.CalculatePath({3, 0, 3}, places[i], mask);
    corners += static_cast<double>(path.corners.size());
    failed += path.status == NavPathStatus::Complete ? 0 : 1;
    ++queries;
    i = (i + 1) % places.size();
  }
  state.counters["corners"] = corners / static_cast<double>(queries);
  state.counters["not_complete"] = static_cast<double>(failed);
}
// Every area, and road and places only (no cutting across the grass).
BENCHMARK(BM_PathEntranceToPlace)->Arg(-1)->Arg(0b011)->Unit(benchmark::kMicrosecond);

// From one place to the place farthest along the list: across the whole lot.
void BM_PathPlaceToPlace(benchmark::State& state) {
  const NavMesh& mesh = TheMesh();
  const auto& places = TheLot().places;
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(mesh.CalculatePath(places[i], places[places.size() - 1 - i], 0b011));
    i = (i + 1) % places.size();
  }
}
BENCHMARK(BM_PathPlaceToPlace)->Unit(benchmark::kMicrosecond);

void BM_SamplePosition(benchmark::State& state) {
  const NavMesh& mesh = TheMesh();
  const auto& places = TheLot().places;
  std::size_t i = 0;
  for (auto _ : state) {
    const glm::vec3 off = places[i] + glm::vec3(0.7f, 1.0f, -0.4f);
    benchmark::DoNotOptimize(mesh.SamplePosition(off, 3, NavMesh::kAllAreas));
    i = (i + 1) % places.size();
  }
}
BENCHMARK(BM_SamplePosition)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace parklot
