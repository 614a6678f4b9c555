#pragma once
// An area as its data file describes it: everything the game's rules leave to the scene
// (prices, ids, chains, places, exits, cool-down, car templates, ground, camera).
//
// Ground points are (x, z) pairs on the ground plane; headings are degrees about y, 0 facing
// +z and positive turning clockwise seen from above. Chains name what they reveal by id:
// "slot:<id>", "bay:<lineId>" or "gate".
//
// LoadArea checks the whole file before handing anything out, so a scene is never built from
// half an area: the result holds either the area or every problem found, each naming the
// file, the field and the cause.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace parklot::area {

struct Problem {
  std::string file;
  std::string field;  // e.g. "slots[2].place.side"; empty for the file as a whole
  std::string cause;
};

// "file: field: cause", the one line the game prints for a problem.
std::string Describe(const Problem& problem);

enum class PlaceSide { Left, Right };

struct PlaceData {
  std::string name;  // free places are named so the tutorial can point at one
  PlaceSide side = PlaceSide::Left;
  int placeId = 0;
  bool ForDisabled = false;
  bool ForElectric = false;
  bool ForGas = false;
  bool pathfindToExit = true;
  glm::vec2 position{0};  // centre of the stall
  float heading = 0;      // the way a parked car faces
  glm::vec2 size{2.6f, 5};  // stall width across the heading and depth along it
  glm::vec2 parkTarget{0};  // where the car stops; the stall centre unless given
};

struct ChainRef {
  enum class Kind { Slot, Bay, Gate };
  Kind kind = Kind::Slot;
  int id = 0;  // slot id or bay lineId; unused for the gate
  std::string text;  // as written in the file, for messages
};

struct BayData {
  int lineId = 0;
  float price = 0;
  bool hideOnAwake = true;
  glm::vec2 position{0};
  float heading = 0;
  std::vector<ChainRef> chain;
};

enum class Marker { Disabled, Electric, Gas };

struct SlotData {
  int id = 0;
  float price = 0;
  int addLevelOnPurchase = 0;
  bool hideOnAwake = true;
  std::vector<ChainRef> chain;
  std::vector<Marker> markers{Marker::Disabled, Marker::Electric, Marker::Gas};
  glm::vec2 position{0};  // centre of the slot's drawn parking area
  float heading = 0;
  glm::vec2 size{3, 5.4f};
  PlaceData place;
};

struct GateData {
  float price = 0;
  bool hideOnAwake = true;
  glm::vec2 position{0};
  float heading = 0;
  float width = 6;
};

struct ExitData {
  std::string name;
  glm::vec2 position{0};
  // The way cars leave through it, as a place's heading; without one a car reaches the exit
  // facing however its drive arrives.
  std::optional<float> heading;
};

struct DispatcherData {
  glm::vec2 position{0};
  float carSpawnCD = 0;
};

enum class Shape { Box, Cylinder, Wedge };

struct CarPartData {
  std::string name;
  Shape shape = Shape::Box;
  glm::vec3 position{0};
  glm::vec3 size{1};
  glm::vec4 colour{1};
  bool paint = false;  // tinted per car (random, or the VIP paint)
};

struct WheelsData {
  float radius = 0.35f;
  float width = 0.25f;
  glm::vec3 frontLeft{0};
  glm::vec3 frontRight{0};
  glm::vec3 rearLeft{0};
  glm::vec3 rearRight{0};
};

struct CarTemplateData {
  std::string name;
  float parkPrice = 50;
  float defaultSpeed = 4;
  glm::vec3 colliderCenter{0, 0.7f, 0};
  glm::vec3 colliderSize{2, 1.4f, 4};
  std::vector<CarPartData> parts;
  WheelsData wheels;
  std::vector<glm::vec3> lights;  // head and tail lights, flashed by the horn
  std::vector<glm::vec4> vipPaints;
};

struct PropData {
  Shape shape = Shape::Box;
  glm::vec3 position{0};
  glm::vec3 size{1};
  float heading = 0;
  glm::vec4 colour{1};
};

struct LineData {
  glm::vec2 from{0};
  glm::vec2 to{0};
  float width = 0.15f;
  glm::vec4 colour{1, 1, 1, 1};
};

// Far above what an area needs (the shipped ones have 12), low enough to check fast.
inline constexpr std::size_t kMaxGroundCorners = 1024;

struct GroundData {
  glm::vec4 colour{0.3f, 0.31f, 0.34f, 1};
  // Each piece is a simple polygon of ground points, counter-clockwise or clockwise;
  // rectangles in the file arrive here as four corners.
  std::vector<std::vector<glm::vec2>> drivable;
};

struct CameraData {
  glm::vec3 position{0, 20, -10};
  glm::vec3 rotation{60, 0, 0};  // euler degrees
  float fieldOfView = 50;
  glm::vec4 background{0.35f, 0.6f, 0.4f, 1};
};

struct TutorialData {
  std::string place;  // "place:<name>" or "slot:<id>"
  int slot = 0;
};

struct AreaData {
  std::string name;
  std::filesystem::path file;
  CameraData camera;
  GroundData ground;
  std::vector<LineData> lines;
  std::vector<PropData> props;
  DispatcherData dispatcher;
  std::vector<ExitData> exits;
  std::vector<BayData> bays;
  std::vector<PlaceData> places;  // free places, outside any slot
  std::vector<SlotData> slots;
  std::optional<GateData> gate;
  std::vector<CarTemplateData> carTemplates;
  int amountOfEach = 3;
  std::optional<TutorialData> tutorial;
};

struct Loaded {
  std::optional<AreaData> area;  // present only when problems is empty
  std::vector<Problem> problems;
};

// Reads and checks one area file.
Loaded LoadArea(const std::filesystem::path& file);
// Checks an area file's text; `file` names it in the problems.
Loaded ParseArea(std::string_view text, const std::filesystem::path& file);

// Checks that only make sense over all areas together (slot ids and priced bays' lineIds,
// which name purchase flags shared by every area).
std::vector<Problem> CheckAreasTogether(const std::vector<AreaData>& areas);

struct LoadedFolder {
  std::map<int, AreaData> areas;  // by area number, 1 to 6 (area1.json is area 1)
  std::vector<Problem> problems;
};

inline constexpr int kAreaFiles = 6;

// Loads area1.json to area6.json, those present, and checks them together. A folder without
// area1.json is a problem: the game has nowhere to start.
LoadedFolder LoadAreaFolder(const std::filesystem::path& folder);

// Semantic checks on a parsed area (chains, tutorial, places inside their slots, hidden
// objects that nothing reveals); LoadArea runs them. Exposed for tests of the model itself.
std::vector<Problem> CheckArea(const AreaData& area);

}  // namespace parklot::area
