/*
 * Turns convex ground polygons, grouped in named areas, into a navigation mesh with Recast, and
 * answers nearest-point and path queries on it with Detour. A build checks the input, triangulates
 * it, turns it into a grid, cuts out obstacles and the agent's radius, and packs the remaining
 * polygons; a failure at any step leaves the mesh empty with an error text. An area's place in the
 * list becomes its id and then one bit of the polygon flags, which queries test against their area
 * mask. Nothing here locks, so a build must not overlap queries on the same mesh.
 */
#include "platform/navigation.h"

#include "platform/job_pool.h"

#include <atomic>
#include "platform/scene.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <DetourStatus.h>
#include <Recast.h>

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <set>

namespace parklot {
namespace {

// Recast's area 0 means "no ground", so area index i is stored as id i + 1.
constexpr unsigned char kFirstAreaId = 1;
// Detour's own limit for corners in a polygon; packing refuses a mesh with more.
constexpr int kMaxVertsPerPoly = 6;
constexpr int kSearchNodes = 4096;
// A corridor with more polygons than this is cut off, and the path then counts as partial.
constexpr int kMaxPathPolys = 1024;
constexpr int kMaxCorners = 256;
// Keeps the heightfield of one build within a few hundred megabytes at worst.
constexpr int kMaxGridSide = 4096;
// In square units, compared with half of what SignedAreaXZ returns.
constexpr float kMinPolygonArea = 1e-4f;

// Recast reports its failures through a log; keep the lines for the build error.
class BuildContext : public rcContext {
 public:
  BuildContext() : rcContext(true) { enableTimer(false); }
  std::string lines;

 protected:
  // Warnings are kept along with errors, but they are seen only if a step fails. A negative length
  // is taken as 0, since as a size_t it would become enormous.
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category == RC_LOG_PROGRESS) return;
    if (!lines.empty()) lines += "; ";
    lines.append(msg, static_cast<std::size_t>(std::max(len, 0)));
  }
};

// Recast's objects come from its own allocator and must go back through the matching free call;
// these deleters let every early return in Build release them.
struct HeightfieldDeleter {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDeleter {
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDeleter {
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Twice the signed area of the polygon seen from above, in (x, z).
float SignedAreaXZ(const std::vector<glm::vec3>& points) {
  // The unit square (0,0), (0,1), (1,1), (1,0) in (x, z) adds 0 - 1 - 1 + 0 = -2: twice its area,
  // negative for a clockwise turn.
  float sum = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const glm::vec3& a = points[i];
    const glm::vec3& b = points[(i + 1) % points.size()];
    sum += a.x * b.z - b.x * a.z;
  }
  return sum;
}

// Compares the turn at each corner with the sign of `winding`, the polygon's signed area, so
// either direction of listing the points is accepted. The turn is the product of both edge lengths
// and the sine of the angle between them, so a wrong turn counts only when that sine is above
// 1e-5.
bool ConvexXZ(const std::vector<glm::vec3>& points, float winding) {
  const std::size_t n = points.size();
  for (std::size_t i = 0; i < n; ++i) {
    const glm::vec3& a = points[i];
    const glm::vec3& b = points[(i + 1) % n];
    const glm::vec3& c = points[(i + 2) % n];
    const glm::vec2 ab(b.x - a.x, b.z - a.z);
    const glm::vec2 bc(c.x - b.x, c.z - b.z);
    const float turn = ab.x * bc.y - ab.y * bc.x;
    // Relative to the edge lengths, so points in a straight line pass at any scale.
    if (turn * winding < 0 && std::abs(turn) > 1e-5f * glm::length(ab) * glm::length(bc)) return false;
  }
  return true;
}

// The flat arrays Recast reads: three floats a point, three point indices a triangle, and one area
// id a triangle. The length of `areas` is therefore the triangle count.
struct GroundTriangles {
  std::vector<float> verts;
  std::vector<int> tris;
  std::vector<unsigned char> areas;
};

// Returns the first problem found, or an empty text. The cell sizes must be above zero because
// Build divides by them; radius, climb and end point search may be zero.
std::string CheckSettings(const NavMeshSettings& s) {
  auto positive = [](float v) { return std::isfinite(v) && v > 0; };
  if (!positive(s.cellSize)) return fmt::format("cell size {} is not a positive number", s.cellSize);
  if (!positive(s.cellHeight)) return fmt::format("cell height {} is not a positive number", s.cellHeight);
  if (!positive(s.agentHeight)) return fmt::format("agent height {} is not a positive number", s.agentHeight);
  if (!std::isfinite(s.agentRadius) || s.agentRadius < 0)
    return fmt::format("agent radius {} is negative or not a number", s.agentRadius);
  if (!std::isfinite(s.maxClimb) || s.maxClimb < 0)
    return fmt::format("maximum climb {} is negative or not a number", s.maxClimb);
  if (!std::isfinite(s.maxSlope) || s.maxSlope <= 0 || s.maxSlope >= 90)
    return fmt::format("maximum slope {} is not between 0 and 90 degrees", s.maxSlope);
  if (!std::isfinite(s.endpointSearch) || s.endpointSearch < 0)
    return fmt::format("end point search {} is negative or not a number", s.endpointSearch);
  return {};
}

// Checks the ground and turns it into upward-facing triangles; returns an error text or "".
std::string Triangulate(const std::vector<NavArea>& areas, GroundTriangles& out) {
  if (areas.empty()) return "the ground has no areas";
  // Each area later takes a bit of its own in the 16-bit polygon flags, so their number has to be
  // limited.
  if (areas.size() > static_cast<std::size_t>(NavMesh::kMaxAreas))
    return fmt::format("the ground has {} areas; at most {} can be told apart", areas.size(), NavMesh::kMaxAreas);
  std::set<std::string_view> names;
  for (std::size_t a = 0; a < areas.size(); ++a) {
    const NavArea& area = areas[a];
    if (area.name.empty()) return fmt::format("area {} has no name", a);
    // AreaIndex returns the first match, so a second area of the same name could never be looked
    // up.
    if (!names.insert(area.name).second) return fmt::format("area '{}' is listed twice", area.name);
    if (area.polygons.empty()) return fmt::format("area '{}' has no polygons", area.name);
    for (std::size_t p = 0; p < area.polygons.size(); ++p) {
      const auto& poly = area.polygons[p];
      const auto where = [&] { return fmt::format("polygon {} of area '{}'", p, area.name); };
      if (poly.size() < 3) return fmt::format("{} has {} points; it needs at least 3", where(), poly.size());
      if (!std::all_of(poly.begin(), poly.end(), Finite)) return fmt::format("{} has a point that is not a number", where());
      const float twice_area = SignedAreaXZ(poly);
      if (std::abs(twice_area) * 0.5f < kMinPolygonArea) return fmt::format("{} covers no ground (zero area)", where());
      if (!ConvexXZ(poly, twice_area)) return fmt::format("{} is not convex", where());

      // Recast counts a triangle as ground when it faces +y, which is a clockwise turn seen
      // from above (negative signed area in x, z); flip the other winding.
      const int base = static_cast<int>(out.verts.size() / 3);
      // Each polygon brings its own points, even where it shares an edge with a neighbour;
      // neighbouring ground is joined later, in the grid.
      for (const auto& v : poly) out.verts.insert(out.verts.end(), {v.x, v.y, v.z});
      const int n = static_cast<int>(poly.size());
      // A fan from the first point, which fits only convex polygons, hence the check above. Five
      // points give three triangles: (0,1,2), (0,2,3) and (0,3,4).
      for (int i = 1; i + 1 < n; ++i) {
        if (twice_area < 0) {
          out.tris.insert(out.tris.end(), {base, base + i, base + i + 1});
        } else {
          out.tris.insert(out.tris.end(), {base, base + i + 1, base + i});
        }
        out.areas.push_back(static_cast<unsigned char>(kFirstAreaId + a));
      }
    }
  }
  return {};
}

}  // namespace

// The y of `min` and `max` is the world's z. With `min` below `max` the corners run clockwise seen
// from above, the winding Triangulate keeps as it is.
NavArea& NavArea::AddRectangle(glm::vec2 min, glm::vec2 max, float y) {
  polygons.push_back({{min.x, y, min.y}, {min.x, y, max.y}, {max.x, y, max.y}, {max.x, y, min.y}});
  return *this;
}

void NavMesh::DetourMeshDeleter::operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }
void NavMesh::DetourQueryDeleter::operator()(dtNavMeshQuery* query) const { dtFreeNavMeshQuery(query); }

NavMesh::NavMesh() = default;
NavMesh::~NavMesh() = default;
// A move hands over the Detour mesh without changing its address, so queries set up on it stay
// valid. The moved-from object has no query left and answers as an unbuilt one.
NavMesh::NavMesh(NavMesh&&) noexcept = default;
NavMesh& NavMesh::operator=(NavMesh&&) noexcept = default;

void NavMesh::Clear() {
  // The query points into the mesh, so it goes first.
  query_.reset();
  mesh_.reset();
  area_names_.clear();
  polygon_count_ = 0;
}

// The previous mesh is dropped before anything is checked, so a failed build does not fall back on
// it. Obstacles are cut out of the ground after it is in the grid; the settings are kept because
// path queries read them later.
bool NavMesh::Build(const std::vector<NavArea>& areas, const NavMeshSettings& settings,
                    const std::vector<std::vector<glm::vec3>>& obstacles) {
  Clear();
  settings_ = settings;
  build_error_.clear();
  const auto fail = [this](std::string why) {
    Clear();
    build_error_ = "navigation mesh: " + std::move(why);
    return false;
  };

  if (std::string why = CheckSettings(settings); !why.empty()) return fail(why);
  GroundTriangles ground;
  if (std::string why = Triangulate(areas, ground); !why.empty()) return fail(why);

  const int nverts = static_cast<int>(ground.verts.size() / 3);
  const int ntris = static_cast<int>(ground.areas.size());
  rcConfig cfg{};
  cfg.cs = settings.cellSize;
  cfg.ch = settings.cellHeight;
  cfg.walkableSlopeAngle = settings.maxSlope;
  // Recast wants these in whole cells, and each is rounded to the cautious side: height and radius
  // up, climb down. With cells of 0.25 a radius of 0.6 becomes ceil(2.4) = 3 cells, or 0.75 units;
  // with a cell height of 0.2 a climb of 0.5 becomes floor(2.5) = 2 cells.
  cfg.walkableHeight = static_cast<int>(std::ceil(settings.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(settings.maxClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(settings.agentRadius / cfg.cs));
  // Outline edges longer than 12 units are split; at a cell size of 0.25 that is 48 cells.
  cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
  // Outlines keep within a cell of the eroded ground. Looser, whether the rounded clearance
  // round a kerb's corner kept its middle or was cut straight across hung on how the regions
  // fell elsewhere in the lot, and lanes round an island's end came a tenth of a unit nearer
  // its kerb after a change across the lot.
  cfg.maxSimplificationError = 1.0f;
  // Small pieces of ground still count: a single parking place is only a few cells wide.
  cfg.minRegionArea = 4;
  // Counted in cells: regions smaller than this, such as a patch of 20 by 20, are joined to a
  // neighbour where possible.
  cfg.mergeRegionArea = 400;
  cfg.maxVertsPerPoly = kMaxVertsPerPoly;
  cfg.detailSampleDist = cfg.cs * 6;
  cfg.detailSampleMaxError = cfg.ch;
  rcCalcBounds(ground.verts.data(), nverts, cfg.bmin, cfg.bmax);
  // Recast puts the surface on the top of the grid cell that holds the ground, up to one cell
  // height above it. Starting the grid just under one cell below the lowest ground puts that
  // top a hair above the ground, for it and for any ground a whole number of cells higher.
  cfg.bmin[1] -= cfg.ch * 0.99f;
  cfg.bmax[1] += settings.agentHeight;
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  // Stops before the grid is allocated, as its memory grows with width times height. At a cell
  // size of 0.25 the limit is 1024 units a side.
  if (cfg.width > kMaxGridSide || cfg.height > kMaxGridSide) {
    return fail(fmt::format("the ground spans {} x {} cells of {} units; at most {} cells a side",
                            cfg.width, cfg.height, cfg.cs, kMaxGridSide));
  }

  BuildContext ctx;
  const auto recast_fail = [&](const char* step) {
    return fail(ctx.lines.empty() ? fmt::format("{} failed", step) : fmt::format("{} failed: {}", step, ctx.lines));
  };

  std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return recast_fail("making the height field");
  // Keeps each triangle's own area; only clears the ones too steep to drive on.
  rcClearUnwalkableTriangles(&ctx, cfg.walkableSlopeAngle, ground.verts.data(), nverts, ground.tris.data(), ntris,
                             ground.areas.data());
  if (!rcRasterizeTriangles(&ctx, ground.verts.data(), nverts, ground.tris.data(), ground.areas.data(), ntris, *solid,
                            cfg.walkableClimb))
    return recast_fail("rasterising the ground");
  // The order matters. This first filter makes a low step above walkable ground walkable too; the
  // second then removes places with less than the agent's height overhead. The other way round,
  // the first could bring back places the second had removed.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  std::unique_ptr<rcCompactHeightfield, CompactDeleter> compact(rcAllocCompactHeightfield());
  if (!compact || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *compact))
    return recast_fail("compacting the height field");
  // The compact field holds all that later steps need, so the larger one is freed early.
  solid.reset();
  for (std::size_t i = 0; i < obstacles.size(); ++i) {
    const auto& poly = obstacles[i];
    // Obstacles may be listed in either winding. Their heights must be finite but are otherwise
    // unused: the marking below spans the whole height of the grid, so an obstacle cuts through
    // every level of ground under or over it.
    if (poly.size() < 3 || !std::all_of(poly.begin(), poly.end(), Finite) || !ConvexXZ(poly, SignedAreaXZ(poly)))
      return fail(fmt::format("obstacle {} is not a convex polygon of 3 or more points", i));
    std::vector<float> verts;
    for (const auto& v : poly) verts.insert(verts.end(), {v.x, v.y, v.z});
    // Before the erosion, so the radius is kept from the obstacle too.
    rcMarkConvexPolyArea(&ctx, verts.data(), static_cast<int>(poly.size()), cfg.bmin[1], cfg.bmax[1], RC_NULL_AREA,
                         *compact);
  }
  // With a radius of zero there is nothing to erode, and the ground reaches right to its edges.
  if (cfg.walkableRadius > 0 && !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *compact))
    return recast_fail("keeping the agent radius from the edges");
  // The regions are grown from this distance field, so it has to be built first.
  if (!rcBuildDistanceField(&ctx, *compact)) return recast_fail("building the distance field");
  if (!rcBuildRegions(&ctx, *compact, 0, cfg.minRegionArea, cfg.mergeRegionArea))
    return recast_fail("building the regions");

  std::unique_ptr<rcContourSet, ContourDeleter> contours(rcAllocContourSet());
  if (!contours ||
      !rcBuildContours(&ctx, *compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours, RC_CONTOUR_TESS_WALL_EDGES))
    return recast_fail("tracing the outlines");
  std::unique_ptr<rcPolyMesh, PolyMeshDeleter> polys(rcAllocPolyMesh());
  if (!polys || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *polys)) return recast_fail("building polygons");
  // Recast reports success even when no polygon is left, so this case needs its own test; packing
  // would fail on it with a less useful message.
  if (polys->npolys == 0) {
    return fail(fmt::format("no drivable ground is left once {} units are kept from the edges (is the ground "
                            "narrower than the agent?)",
                            settings.agentRadius));
  }
  std::unique_ptr<rcPolyMeshDetail, DetailDeleter> detail(rcAllocPolyMeshDetail());
  if (!detail ||
      !rcBuildPolyMeshDetail(&ctx, *polys, *compact, cfg.detailSampleDist, cfg.detailSampleMaxError, *detail))
    return recast_fail("building the height detail");

  // The path filter works on flags: each polygon carries the bit of its area.
  for (int i = 0; i < polys->npolys; ++i) {
    // Area 0 has id 1 and gets flag 1; area 3 has id 4 and gets flag 1 << 3 = 8. A polygon without
    // an area gets no bit, so no mask can match it.
    const unsigned char id = polys->areas[i];
    polys->flags[i] = id >= kFirstAreaId ? static_cast<unsigned short>(1u << (id - kFirstAreaId)) : 0;
  }

  // The parameters only point into `polys` and `detail`, so both must stay alive until the data is
  // packed.
  dtNavMeshCreateParams params{};
  params.verts = polys->verts;
  params.vertCount = polys->nverts;
  params.polys = polys->polys;
  params.polyAreas = polys->areas;
  params.polyFlags = polys->flags;
  params.polyCount = polys->npolys;
  params.nvp = polys->nvp;
  params.detailMeshes = detail->meshes;
  params.detailVerts = detail->verts;
  params.detailVertsCount = detail->nverts;
  params.detailTris = detail->tris;
  params.detailTriCount = detail->ntris;
  // These three are in world units, unlike the cell counts in `cfg`.
  params.walkableHeight = settings.agentHeight;
  params.walkableRadius = settings.agentRadius;
  params.walkableClimb = settings.maxClimb;
  rcVcopy(params.bmin, polys->bmin);
  rcVcopy(params.bmax, polys->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;

  unsigned char* data = nullptr;
  int data_size = 0;
  if (!dtCreateNavMeshData(&params, &data, &data_size)) {
    return fail(fmt::format("packing {} polygons with {} corners failed (too many corners for one mesh?)",
                            polys->npolys, polys->nverts));
  }
  std::unique_ptr<dtNavMesh, DetourMeshDeleter> mesh(dtAllocNavMesh());
  // Until the mesh takes the data over it belongs to this function, so this path has to free it by
  // hand.
  if (!mesh) {
    dtFree(data);
    return fail("out of memory for the mesh");
  }
  // With DT_TILE_FREE_DATA the mesh frees the data, also when init fails.
  if (dtStatusFailed(mesh->init(data, data_size, DT_TILE_FREE_DATA))) return fail("loading the packed mesh failed");
  std::unique_ptr<dtNavMeshQuery, DetourQueryDeleter> query(dtAllocNavMeshQuery());
  if (!query || dtStatusFailed(query->init(mesh.get(), kSearchNodes))) return fail("setting up path queries failed");

  // Everything that can fail is behind us, so the members are filled only from here on. The names
  // keep the order of `areas`, which makes a name's index the same as its flag bit.
  polygon_count_ = polys->npolys;
  for (const NavArea& area : areas) area_names_.push_back(area.name);
  mesh_ = std::move(mesh);
  query_ = std::move(query);
  // One counter serves all meshes, so no two builds get the same number. It starts at 1 because 0
  // marks an empty per-thread query in Query.
  static std::atomic<std::uint64_t> next_serial{1};
  serial_ = next_serial.fetch_add(1, std::memory_order_relaxed);
  return true;
}

// A Detour query holds the working memory of its search, so two threads must not use one at once.
// Outside a pool job the mesh's own query is returned, which callers there have to use one at a
// time; inside a job each thread keeps a query of its own. Null means there is no mesh or the
// setup failed.
dtNavMeshQuery* NavMesh::Query() const {
  if (!query_) return nullptr;
  if (!JobPool::InJob()) return query_.get();
  thread_local struct {
    std::uint64_t serial = 0;
    std::unique_ptr<dtNavMeshQuery, DetourQueryDeleter> query;
  } kept;
  // The serial is compared rather than the address, because a new mesh can land where an old one
  // was. A thread keeps one query only, so switching between two meshes sets it up again each
  // time.
  if (kept.serial != serial_ || !kept.query) {
    // Cleared first, so that a failed setup is not taken for a ready query on the next call.
    kept.serial = 0;
    kept.query.reset(dtAllocNavMeshQuery());
    if (!kept.query || dtStatusFailed(kept.query->init(mesh_.get(), kSearchNodes))) {
      kept.query.reset();
      return nullptr;
    }
    kept.serial = serial_;
  }
  return kept.query.get();
}

// The index is also the area's bit in a mask: index 2 is selected by 1 << 2 = 4. Check for -1
// before shifting by it.
int NavMesh::AreaIndex(std::string_view name) const {
  const auto it = std::find(area_names_.begin(), area_names_.end(), name);
  return it == area_names_.end() ? -1 : static_cast<int>(it - area_names_.begin());
}

namespace {

// A polygon passes when it shares at least one bit with the mask: 5 admits areas 0 and 2, -1
// admits every area, and 0 admits none. Area costs stay at Detour's default of 1, so no area is
// preferred over another.
dtQueryFilter FilterFor(int area_mask) {
  dtQueryFilter filter;
  filter.setIncludeFlags(static_cast<unsigned short>(static_cast<std::uint32_t>(area_mask) & 0xFFFFu));
  filter.setExcludeFlags(0);
  return filter;
}

}  // namespace

std::optional<glm::vec3> NavMesh::SamplePosition(glm::vec3 point, float maxDistance, int areaMask) const {
  // NaN needs its own test, since it is not below zero either. An infinite distance is accepted
  // and capped below.
  if (!query_ || !Finite(point) || std::isnan(maxDistance) || maxDistance < 0) return std::nullopt;
  dtNavMeshQuery* const query = Query();
  if (!query) return std::nullopt;
  const dtQueryFilter filter = FilterFor(areaMask);
  // A search box far beyond the mesh finds nothing more; the cap keeps the box arithmetic finite.
  const float reach = std::min(maxDistance, 1e6f);
  const float extents[3] = {reach, reach, reach};
  dtPolyRef ref = 0;
  glm::vec3 nearest = point;
  // Finding nothing is not a failure to Detour: the call succeeds and leaves the reference at 0,
  // so both are tested.
  if (dtStatusFailed(query->findNearestPoly(&point.x, extents, &filter, &ref, &nearest.x)) || ref == 0)
    return std::nullopt;
  // The search used a box, whose corners lie farther off than its sides. With a distance of 1, a
  // point 0.9 away along both x and z is in the box but about 1.27 away, and is refused.
  if (glm::distance(point, nearest) > maxDistance) return std::nullopt;
  return nearest;
}

NavPath NavMesh::CalculatePath(glm::vec3 from, glm::vec3 to, int areaMask) const {
  NavPath path;
  path.status = CalculatePath(from, to, areaMask, path.corners);
  return path;
}

// `out` is emptied but keeps its storage, so a caller can reuse one vector over many calls. It is
// filled only at the end and so stays empty whenever Failed is returned.
NavPathStatus NavMesh::CalculatePath(glm::vec3 from, glm::vec3 to, int areaMask, std::vector<glm::vec3>& out) const {
  out.clear();
  if (!query_ || !Finite(from) || !Finite(to)) return NavPathStatus::Failed;
  dtNavMeshQuery* const query = Query();
  if (!query) return NavPathStatus::Failed;
  const dtQueryFilter filter = FilterFor(areaMask);
  // Half sizes of the search box: the end point search to each side, and the agent's height up and
  // down, which limits snapping to ground on another level.
  const float extents[3] = {settings_.endpointSearch, settings_.agentHeight, settings_.endpointSearch};
  dtPolyRef start_ref = 0;
  dtPolyRef end_ref = 0;
  glm::vec3 start = from;
  glm::vec3 end = to;
  if (dtStatusFailed(query->findNearestPoly(&from.x, extents, &filter, &start_ref, &start.x)) || start_ref == 0)
    return NavPathStatus::Failed;
  if (dtStatusFailed(query->findNearestPoly(&to.x, extents, &filter, &end_ref, &end.x)) || end_ref == 0) {
    return NavPathStatus::Failed;
  }

  std::array<dtPolyRef, kMaxPathPolys> corridor{};
  int corridor_size = 0;
  const dtStatus found =
      query->findPath(start_ref, end_ref, &start.x, &end.x, &filter, corridor.data(), &corridor_size, kMaxPathPolys);
  if (dtStatusFailed(found) || corridor_size == 0) return NavPathStatus::Failed;
  // An unreachable goal still yields a corridor, leading to the polygon that came nearest.
  // Comparing the last polygon also catches a corridor cut off by the size of the array.
  const bool partial = corridor[corridor_size - 1] != end_ref || dtStatusDetail(found, DT_PARTIAL_RESULT);
  if (partial) {
    // Leads to the point nearest the goal on the last polygon reached.
    query->closestPointOnPoly(corridor[corridor_size - 1], &to.x, &end.x, nullptr);
  }

  std::array<float, kMaxCorners * 3> corners{};
  int corner_count = 0;
  // Pulls the corridor tight into the corners where the path bends. The first corner is the start
  // moved onto the mesh, which may differ from `from`.
  const dtStatus straight = query->findStraightPath(&start.x, &end.x, corridor.data(), corridor_size, corners.data(),
                                                     nullptr, nullptr, &corner_count, kMaxCorners);
  if (dtStatusFailed(straight) || corner_count == 0) return NavPathStatus::Failed;
  out.reserve(static_cast<std::size_t>(corner_count));
  for (int i = 0; i < corner_count; ++i) out.emplace_back(corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]);
  // With the corner array full Detour still reports success and keeps the first part of the path,
  // so it is passed on as partial.
  const bool cut_short = dtStatusDetail(straight, DT_BUFFER_TOO_SMALL);
  return partial || cut_short ? NavPathStatus::Partial : NavPathStatus::Complete;
}

// Gives one outline for each mesh polygon, not one round the whole ground, so shared edges appear
// twice. The heights are those of the polygon corners, without the finer height detail.
std::vector<std::vector<glm::vec3>> NavMesh::Outlines() const {
  std::vector<std::vector<glm::vec3>> out;
  if (!mesh_) return out;
  const dtNavMesh& mesh = *mesh_;
  for (int t = 0; t < mesh.getMaxTiles(); ++t) {
    const dtMeshTile* tile = mesh.getTile(t);
    // Tile slots can be empty, and such a slot has no header.
    if (!tile || !tile->header) continue;
    for (int p = 0; p < tile->header->polyCount; ++p) {
      const dtPoly& poly = tile->polys[p];
      std::vector<glm::vec3>& outline = out.emplace_back();
      for (int v = 0; v < poly.vertCount; ++v) {
        const float* at = &tile->verts[poly.verts[v] * 3];
        outline.emplace_back(at[0], at[1], at[2]);
      }
    }
  }
  return out;
}

// Only the component FindFirst returns is considered: if its mesh is not built the result is null,
// even if another one has a mesh. The pointer leads into that component and must not outlive it.
NavMesh* FindNavMesh(Scene& scene) {
  auto* navigation = scene.FindFirst<Navigation>();
  return navigation && navigation->mesh.built() ? &navigation->mesh : nullptr;
}

}  // namespace parklot
