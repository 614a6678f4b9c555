// The checks on an area that need the whole file read: cross-references, geometry, and the
// ids shared by all areas' purchase flags.

#include "scenes/area_data.h"
#include "scenes/ground_geometry.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <set>

namespace parklot::area {
namespace {

// Checks one area in a single pass and gathers every problem instead of stopping at the first. It
// keeps a reference to the area, which must outlive it and stay unchanged, because the indexes and
// the search in CheckReveals point into its lists.
class Checker {
 public:
  explicit Checker(const AreaData& area) : area_(area), file_(area.file.string()) {}

  // IndexIds must run first, since the chain, reveal and tutorial checks look ids up in its maps.
  // CheckGround must run before CheckPlaces, because it decides whether points can be tested
  // against the ground at all. The problems are moved out at the end, so a Checker serves for one
  // run.
  std::vector<Problem> Run() {
    IndexIds();
    CheckChains();
    CheckReveals();
    CheckOpenBay();
    CheckGround();
    CheckPlaces();
    CheckTutorial();
    return std::move(problems_);
  }

 private:
  void Add(std::string field, std::string cause) { problems_.push_back({file_, std::move(field), std::move(cause)}); }

  // The first user of an id keeps it in the map and each later one is reported against it. If
  // slots[0] and slots[2] both have id 7, the problem is on slots[2].id and chains to 7 lead to
  // slots[0].
  void IndexIds() {
    for (std::size_t i = 0; i < area_.slots.size(); ++i) {
      const int id = area_.slots[i].id;
      if (auto [it, fresh] = slots_.emplace(id, i); !fresh) {
        Add(fmt::format("slots[{}].id", i), fmt::format("slot id {} is already used by slots[{}]", id, it->second));
      }
    }
    for (std::size_t i = 0; i < area_.bays.size(); ++i) {
      const int line = area_.bays[i].lineId;
      if (auto [it, fresh] = bays_.emplace(line, i); !fresh) {
        Add(fmt::format("bays[{}].lineId", i), fmt::format("lineId {} is already used by bays[{}]", line, it->second));
      }
    }
    // Local, because names are needed here only to find repeats; CheckTutorial goes through the
    // places itself.
    std::map<std::string, std::size_t> names;
    for (std::size_t i = 0; i < area_.places.size(); ++i) {
      if (auto [it, fresh] = names.emplace(area_.places[i].name, i); !fresh) {
        Add(fmt::format("places[{}].name", i),
            fmt::format("place name \"{}\" is already used by places[{}]", area_.places[i].name, it->second));
      }
    }
  }

  bool Resolves(const ChainRef& ref) const {
    switch (ref.kind) {
      case ChainRef::Kind::Slot: return slots_.count(ref.id) > 0;
      case ChainRef::Kind::Bay: return bays_.count(ref.id) > 0;
      // A gate reference carries no id to look up, as an area has one gate at most.
      case ChainRef::Kind::Gate: return area_.gate.has_value();
    }
    return false;
  }

  std::string WhyUnresolved(const ChainRef& ref) const {
    switch (ref.kind) {
      case ChainRef::Kind::Slot: return fmt::format("unknown chain target \"{}\": no slot has id {}", ref.text, ref.id);
      case ChainRef::Kind::Bay: return fmt::format("unknown chain target \"{}\": no bay has lineId {}", ref.text, ref.id);
      case ChainRef::Kind::Gate: return "unknown chain target \"gate\": the area has no gate";
    }
    return {};
  }

  // Names the exact link, such as slots[2].chain[0], so the entry can be found in the area's data.
  void CheckChain(const std::vector<ChainRef>& chain, const std::string& owner) {
    for (std::size_t i = 0; i < chain.size(); ++i) {
      if (!Resolves(chain[i])) Add(fmt::format("{}.chain[{}]", owner, i), WhyUnresolved(chain[i]));
    }
  }

  void CheckChains() {
    for (std::size_t i = 0; i < area_.bays.size(); ++i) CheckChain(area_.bays[i].chain, fmt::format("bays[{}]", i));
    for (std::size_t i = 0; i < area_.slots.size(); ++i) CheckChain(area_.slots[i].chain, fmt::format("slots[{}]", i));
  }

  // An object hidden at start is only ever shown by the chain of something shown, so follow
  // the chains from what is visible at start; whatever stays unreached can never be bought.
  void CheckReveals() {
    // The kind is part of the key because a slot and a bay may have the same number.
    std::set<std::pair<int, int>> reached;  // (kind, id)
    std::deque<const std::vector<ChainRef>*> open;
    auto key = [](ChainRef::Kind kind, int id) { return std::make_pair(static_cast<int>(kind), id); };
    for (const auto& bay : area_.bays) {
      // An object is queued only when it is newly reached, here and in the loop below. This lets
      // chains that lead back to each other come to an end.
      if (!bay.hideOnAwake && reached.insert(key(ChainRef::Kind::Bay, bay.lineId)).second) open.push_back(&bay.chain);
    }
    for (const auto& slot : area_.slots) {
      if (!slot.hideOnAwake && reached.insert(key(ChainRef::Kind::Slot, slot.id)).second) open.push_back(&slot.chain);
    }
    // The gate has no chain to follow, so it is marked but not queued; 0 stands in for its id.
    if (area_.gate && !area_.gate->hideOnAwake) reached.insert(key(ChainRef::Kind::Gate, 0));
    while (!open.empty()) {
      const auto* chain = open.front();
      open.pop_front();
      for (const auto& ref : *chain) {
        // Unresolved references are skipped first, as `at` below would throw on them; CheckChains
        // has already reported them. For example, a shown bay whose chain names slot 5 reaches
        // slot 5, and then whatever slot 5's chain names.
        if (!Resolves(ref) || !reached.insert(key(ref.kind, ref.kind == ChainRef::Kind::Gate ? 0 : ref.id)).second) {
          continue;
        }
        if (ref.kind == ChainRef::Kind::Slot) open.push_back(&area_.slots[slots_.at(ref.id)].chain);
        if (ref.kind == ChainRef::Kind::Bay) open.push_back(&area_.bays[bays_.at(ref.id)].chain);
      }
    }
    const char* why = "is hidden on awake, but no chain of a shown or revealed object reveals it";
    for (std::size_t i = 0; i < area_.slots.size(); ++i) {
      if (!reached.count(key(ChainRef::Kind::Slot, area_.slots[i].id))) Add(fmt::format("slots[{}]", i), why);
    }
    for (std::size_t i = 0; i < area_.bays.size(); ++i) {
      if (!reached.count(key(ChainRef::Kind::Bay, area_.bays[i].lineId))) Add(fmt::format("bays[{}]", i), why);
    }
    if (area_.gate && !reached.count(key(ChainRef::Kind::Gate, 0))) Add("gate", why);
  }

  // One such bay is enough. An area with no bays is reported too.
  void CheckOpenBay() {
    for (const auto& bay : area_.bays) {
      if (!bay.hideOnAwake && bay.price == 0) return;
    }
    Add("bays", "no bay is open from the start (shown and priced 0), so no car would ever come");
  }

  // The pieces count together as one ground: a point needs to lie in just one of them. Pieces with
  // fewer than three points are passed over.
  bool OnGround(glm::vec2 point) const {
    for (const auto& piece : area_.ground.drivable) {
      if (piece.size() >= 3 && PolygonContains(piece, point)) return true;
    }
    return false;
  }

  // Stays quiet once any piece of ground is found broken, so that one bad polygon does not also
  // produce a complaint for each point on it. With no pieces at all the ground still counts as
  // sound, and every point is reported.
  void RequireOnGround(glm::vec2 point, const std::string& field, std::string_view what) {
    if (!ground_ok_ || OnGround(point)) return;
    Add(field, fmt::format("{} ({}, {}) is not on the drivable ground", what, point.x, point.y));
  }

  // All pieces are examined before the first exit or bay, so `ground_ok_` is settled by the time
  // points are tested.
  void CheckGround() {
    for (std::size_t i = 0; i < area_.ground.drivable.size(); ++i) {
      const auto& piece = area_.ground.drivable[i];
      const std::string field = fmt::format("ground.drivable[{}]", i);
      // The tests run from the most basic up and a piece gets one problem at most.
      if (piece.size() < 3) {
        Add(field, fmt::format("a polygon needs at least 3 points, has {}", piece.size()));
        ground_ok_ = false;
      } else if (SelfIntersects(piece)) {
        Add(field, "the polygon's edges cross each other");
        ground_ok_ = false;
      } else if (std::abs(SignedArea(piece)) < 1e-4f) {
        // The sign of the area depends on which way round the points run, so only its size is
        // compared.
        Add(field, "the polygon has no area");
        ground_ok_ = false;
      }
    }
    for (std::size_t i = 0; i < area_.exits.size(); ++i) {
      RequireOnGround(area_.exits[i].position, fmt::format("exits[{}].position", i), "the exit");
    }
    for (std::size_t i = 0; i < area_.bays.size(); ++i) {
      RequireOnGround(area_.bays[i].position, fmt::format("bays[{}].position", i), "the bay");
    }
  }

  // The two tests are independent: a target can be inside its stall and still off the drivable
  // ground, or the reverse.
  void CheckStall(const PlaceData& place, const std::string& field) {
    const GroundRect stall{place.position, place.heading, place.size};
    if (!stall.Contains(place.parkTarget)) {
      Add(field + ".parkTarget",
          fmt::format("park target ({}, {}) is outside the place's stall", place.parkTarget.x, place.parkTarget.y));
    }
    RequireOnGround(place.parkTarget, field + ".parkTarget", "the park target");
  }

  void CheckPlaces() {
    // Collected over free places and slots alike, so a missing exit is reported once for the area
    // and not once per place.
    bool any_to_exit = false;
    for (std::size_t i = 0; i < area_.places.size(); ++i) {
      CheckStall(area_.places[i], fmt::format("places[{}]", i));
      any_to_exit = any_to_exit || area_.places[i].pathfindToExit;
    }
    for (std::size_t i = 0; i < area_.slots.size(); ++i) {
      const SlotData& slot = area_.slots[i];
      const std::string field = fmt::format("slots[{}].place", i);
      CheckStall(slot.place, field);
      any_to_exit = any_to_exit || slot.place.pathfindToExit;
      const GroundRect area{slot.position, slot.heading, slot.size};
      for (const glm::vec2 corner : GroundRect{slot.place.position, slot.place.heading, slot.place.size}.Corners()) {
        // The tolerance of 0.01 lets a stall exactly as large as its slot pass despite rounding in
        // the turned corners.
        if (!area.Contains(corner, 0.01f)) {
          Add(field + ".position", fmt::format("the place's stall reaches outside its slot (corner at ({:.2f}, {:.2f}))",
                                               corner.x, corner.y));
          // One corner outside is enough to report the slot; the others would only repeat it.
          break;
        }
      }
      CheckMarkers(slot, fmt::format("slots[{}].markers", i));
    }
    if (any_to_exit && area_.exits.empty()) {
      Add("exits", "places send their cars to the closest exit, but the area has no exit");
    }
  }

  // Works in one direction only: a restricted place needs its marker, while a marker without the
  // matching restriction is not reported.
  void CheckMarkers(const SlotData& slot, const std::string& field) {
    auto has = [&](Marker m) { return std::find(slot.markers.begin(), slot.markers.end(), m) != slot.markers.end(); };
    if (slot.place.ForDisabled && !has(Marker::Disabled)) Add(field, "the place is ForDisabled, but the slot has no disabled marker");
    if (slot.place.ForElectric && !has(Marker::Electric)) Add(field, "the place is ForElectric, but the slot has no electric marker");
    if (slot.place.ForGas && !has(Marker::Gas)) Add(field, "the place is ForGas, but the slot has no gas marker");
  }

  void CheckTutorial() {
    if (!area_.tutorial) return;
    const TutorialData& t = *area_.tutorial;
    if (!slots_.count(t.slot)) Add("tutorial.slot", fmt::format("no slot has id {}", t.slot));
    const bool found = [&] {
      // `rfind` with position 0 tests for the prefix alone, and 6 is the length of "place:".
      if (t.place.rfind("place:", 0) == 0) {
        const std::string name = t.place.substr(6);
        for (const auto& p : area_.places) {
          if (p.name == name) return true;
        }
        return false;
      }
      if (t.place.rfind("slot:", 0) == 0) {
        for (const auto& [id, index] : slots_) {
          // Each known id is written out and compared as text, so nothing has to be parsed and
          // malformed numbers simply do not match: with slot 7 present, "slot:7" is found and
          // "slot:07" is not.
          if (fmt::format("slot:{}", id) == t.place) return true;
        }
      }
      return false;
    }();
    if (!found) {
      Add("tutorial.place", fmt::format("\"{}\" names no place: expected \"place:<name>\" of a free place or \"slot:<id>\"",
                                        t.place));
    }
  }

  const AreaData& area_;
  std::string file_;
  std::vector<Problem> problems_;
  std::map<int, std::size_t> slots_;  // id -> index
  std::map<int, std::size_t> bays_;   // lineId -> index
  // Cleared by CheckGround and read by RequireOnGround; it is not set back to true.
  bool ground_ok_ = true;
};

}  // namespace

std::vector<Problem> CheckArea(const AreaData& area) { return Checker(area).Run(); }

std::vector<Problem> CheckAreasTogether(const std::vector<AreaData>& areas) {
  // Purchase flags are keyed by slot id and bay lineId alone, so a repeat in another area
  // would hand out a purchase made elsewhere. A bay priced 0 is bought anyway and may repeat.
  std::vector<Problem> problems;
  std::map<int, std::string> slot_owner;
  std::map<int, std::string> bay_owner;
  for (const auto& area : areas) {
    const std::string file = area.file.string();
    for (std::size_t i = 0; i < area.slots.size(); ++i) {
      const int id = area.slots[i].id;
      auto [it, fresh] = slot_owner.emplace(id, file);
      // Repeats inside one file are left to CheckArea, which reports them itself. The first area
      // in the list stays the owner: if three files use id 7, the second and the third are each
      // reported against the first.
      if (!fresh && it->second != file) {
        problems.push_back({file, fmt::format("slots[{}].id", i),
                            fmt::format("slot id {} is also used in {}; ids name purchase flags shared by all areas", id,
                                        it->second)});
      }
    }
    for (std::size_t i = 0; i < area.bays.size(); ++i) {
      if (area.bays[i].price == 0) continue;
      const int line = area.bays[i].lineId;
      auto [it, fresh] = bay_owner.emplace(line, file);
      if (!fresh && it->second != file) {
        problems.push_back({file, fmt::format("bays[{}].lineId", i),
                            fmt::format("priced bay lineId {} is also used in {}; lineIds name purchase flags shared "
                                        "by all areas",
                                        line, it->second)});
      }
    }
  }
  return problems;
}

}  // namespace parklot::area
