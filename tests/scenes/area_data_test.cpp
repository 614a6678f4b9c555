/*
 * Writes JSON areas to a temporary folder, loads them with LoadArea and checks either the values
 * that come back or the problems reported. The central table takes a fresh MinimalArea for each
 * row, spoils it with a small edit and looks for one field path together with a piece of the
 * cause. Further tests cover several faults at once, files that are no areas at all, and the text
 * form of a problem.
 */
#include "scenes/area_data.h"
#include "scenes/area_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace parklot::area {
namespace {

using nlohmann::json;
using testing::MinimalArea;
using testing::TempFolder;

std::string Listing(const std::vector<Problem>& problems) {
  std::string out;
  for (const auto& p : problems) out += "  " + Describe(p) + "\n";
  return out;
}

// The field path must match exactly, while the cause need only contain the given text. Other
// problems in the list do not matter here: a single edit may bring about more than one.
bool Has(const std::vector<Problem>& problems, const std::string& field, const std::string& cause) {
  for (const auto& p : problems) {
    if (p.field == field && p.cause.find(cause) != std::string::npos) return true;
  }
  return false;
}

TEST(AreaLoad, MinimalAreaLoadsWithItsValues) {
  TempFolder folder;
  const Loaded loaded = LoadArea(folder.Write("area1.json", MinimalArea()));
  ASSERT_TRUE(loaded.problems.empty()) << Listing(loaded.problems);
  ASSERT_TRUE(loaded.area);
  const AreaData& area = *loaded.area;
  EXPECT_EQ(area.name, "Test area");
  ASSERT_EQ(area.slots.size(), 2u);
  EXPECT_EQ(area.slots[0].id, 901);
  EXPECT_FLOAT_EQ(area.slots[0].price, 50);
  EXPECT_FALSE(area.slots[0].hideOnAwake);
  EXPECT_TRUE(area.slots[1].hideOnAwake) << "hideOnAwake is true unless the file says otherwise";
  // Slot 901 lists no markers and is still accepted with a ForGas place; the MarkerMissingForOffer
  // row is refused because it lists markers without the gas one.
  EXPECT_TRUE(area.slots[0].place.ForGas);
  EXPECT_EQ(area.slots[0].place.side, PlaceSide::Right);
  EXPECT_EQ(area.slots[0].place.parkTarget, area.slots[0].place.position) << "the park target defaults to the stall";
  ASSERT_EQ(area.slots[0].chain.size(), 1u);
  EXPECT_EQ(area.slots[0].chain[0].kind, ChainRef::Kind::Slot);
  EXPECT_EQ(area.slots[0].chain[0].id, 902);
  EXPECT_EQ(area.slots[1].chain[0].kind, ChainRef::Kind::Gate);
  ASSERT_EQ(area.ground.drivable.size(), 1u);
  EXPECT_EQ(area.ground.drivable[0].size(), 4u) << "a rect arrives as its four corners";
  EXPECT_FLOAT_EQ(area.dispatcher.carSpawnCD, 2);
  EXPECT_EQ(area.carTemplates.at(0).vipPaints.size(), 9u);
  EXPECT_FLOAT_EQ(area.carTemplates[0].vipPaints[0].a, 1) << "alpha defaults to 1";
  // MinimalArea does not set amountOfEach, so 3 is the loader's default.
  EXPECT_EQ(area.amountOfEach, 3);
  ASSERT_TRUE(area.tutorial);
  EXPECT_EQ(area.tutorial->slot, 901);
}

// A row of the table: breakIt edits the area in place, and the name becomes part of the test's
// name.
struct BrokenCase {
  const char* name;
  std::function<void(json&)> breakIt;
  const char* field;
  const char* cause;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failing row would be shown as raw bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class BrokenArea : public ::testing::TestWithParam<BrokenCase> {};

// Passes when the area is withheld, the expected problem is among those reported, and each problem
// names the file, even one that the row does not expect.
TEST_P(BrokenArea, IsRefusedWithTheFieldAndTheCause) {
  const BrokenCase& c = GetParam();
  json area = MinimalArea();
  c.breakIt(area);
  TempFolder folder;
  const auto file = folder.Write("area1.json", area);
  const Loaded loaded = LoadArea(file);
  EXPECT_FALSE(loaded.area) << "a broken area is never handed out";
  EXPECT_TRUE(Has(loaded.problems, c.field, c.cause))
      << "expected " << c.field << ": ..." << c.cause << "... among:\n" << Listing(loaded.problems);
  for (const auto& p : loaded.problems) EXPECT_EQ(p.file, file.string());
}

// The numbers make sense only against MinimalArea. ParkTargetOffTheGround starts the ground at z
// 4, which leaves out place A, whose target defaults to its position at z 3.
// HiddenAndNeverRevealed empties the chain of slot 901, the only one that names slot 902, which is
// hidden by default. TooFewVipPaints drops one of nine paints. IdBeyond64Bits uses 2 to the 64th
// minus 1, which does not fit a signed 64-bit number.
const BrokenCase kBroken[] = {
    {"UnknownChainSlot", [](json& a) { a["slots"][0]["chain"] = {"slot:99"}; }, "slots[0].chain[0]",
     "unknown chain target \"slot:99\": no slot has id 99"},
    {"UnknownChainBay", [](json& a) { a["slots"][1]["chain"].push_back("bay:7"); }, "slots[1].chain[1]",
     "no bay has lineId 7"},
    {"MissingGate", [](json& a) { a.erase("gate"); }, "gate", "missing field"},
    {"MalformedChainEntry", [](json& a) { a["slots"][0]["chain"] = {"slots:902"}; }, "slots[0].chain[0]",
     "expected \"slot:<id>\", \"bay:<lineId>\" or \"gate\", got \"slots:902\""},
    {"ChainIdNotANumber", [](json& a) { a["slots"][0]["chain"] = {"slot:9x"}; }, "slots[0].chain[0]",
     "got \"slot:9x\""},
    {"PlaceOutsideItsSlot", [](json& a) { a["slots"][0]["place"]["position"] = {6, 9}; }, "slots[0].place.position",
     "the place's stall reaches outside its slot"},
    {"ParkTargetOutsideStall", [](json& a) { a["places"][0]["parkTarget"] = {0, 3}; }, "places[0].parkTarget",
     "park target (0, 3) is outside the place's stall"},
    {"ParkTargetOffTheGround", [](json& a) { a["ground"]["drivable"][0]["rect"] = {-10, 4, 10, 20}; },
     "places[0].parkTarget", "is not on the drivable ground"},
    {"NegativeSlotPrice", [](json& a) { a["slots"][1]["price"] = -5; }, "slots[1].price", "price -5 is negative"},
    {"NegativeBayPrice", [](json& a) { a["bays"][0]["price"] = -1; }, "bays[0].price", "price -1 is negative"},
    {"NegativeGatePrice", [](json& a) { a["gate"]["price"] = -100; }, "gate.price", "negative"},
    {"NegativeCoolDown", [](json& a) { a["dispatcher"]["carSpawnCD"] = -2; }, "dispatcher.carSpawnCD",
     "cool-down -2 is negative"},
    {"NoCarTemplates", [](json& a) { a.erase("carTemplates"); }, "carTemplates", "missing field"},
    {"EmptyCarTemplates", [](json& a) { a["carTemplates"] = json::array(); }, "carTemplates",
     "the car pool needs at least one car template"},
    {"TooFewVipPaints", [](json& a) { a["carTemplates"][0]["vipPaints"].erase(0); }, "carTemplates[0].vipPaints",
     "needs at least 9 VIP paints, has 8"},
    {"CarWithoutParts", [](json& a) { a["carTemplates"][0]["parts"] = json::array(); }, "carTemplates[0].parts",
     "at least one body part"},
    {"WrongTypeInt", [](json& a) { a["bays"][0]["lineId"] = "zero"; }, "bays[0].lineId",
     "expected a whole number, got string \"zero\""},
    {"FractionForInt", [](json& a) { a["slots"][0]["id"] = 901.5; }, "slots[0].id", "expected a whole number"},
    {"WrongTypeBool", [](json& a) { a["slots"][0]["place"]["ForGas"] = 1; }, "slots[0].place.ForGas",
     "expected true or false, got number 1"},
    {"WrongTypeObject", [](json& a) { a["camera"] = 5; }, "camera", "expected an object, got number 5"},
    {"WrongTypeArray", [](json& a) { a["slots"] = json::object(); }, "slots", "expected an array"},
    {"ShortVector", [](json& a) { a["bays"][0]["position"] = {1}; }, "bays[0].position",
     "expected an array of 2 numbers"},
    {"ColourOutOfRange", [](json& a) { a["carTemplates"][0]["parts"][0]["colour"] = {2, 0, 0}; },
     "carTemplates[0].parts[0].colour[0]", "colour component 2 is outside 0 to 1"},
    {"MissingSlotId", [](json& a) { a["slots"][0].erase("id"); }, "slots[0].id", "missing field"},
    {"MissingPlace", [](json& a) { a["slots"][1].erase("place"); }, "slots[1].place", "missing field"},
    {"MissingSide", [](json& a) { a["places"][0].erase("side"); }, "places[0].side", "missing field"},
    {"UnknownSide", [](json& a) { a["places"][0]["side"] = "UP"; }, "places[0].side",
     "expected \"LEFT\" or \"RIGHT\", got \"UP\""},
    {"NegativeRow", [](json& a) { a["places"][0]["placeId"] = -1; }, "places[0].placeId", "-1 is negative"},
    {"MisspeltField", [](json& a) { a["bays"][0]["hideOnAwak"] = true; }, "bays[0].hideOnAwak", "unknown field"},
    {"DuplicateSlotId", [](json& a) { a["slots"][1]["id"] = 901; }, "slots[1].id",
     "slot id 901 is already used by slots[0]"},
    {"DuplicateBayLine",
     [](json& a) {
       a["bays"].push_back({{"lineId", 0}, {"price", 10}, {"position", {3, -2}}});
       a["slots"][0]["chain"].push_back("bay:0");
     },
     "bays[1].lineId", "lineId 0 is already used by bays[0]"},
    {"HiddenAndNeverRevealed", [](json& a) { a["slots"][0]["chain"] = json::array(); }, "slots[1]",
     "no chain of a shown or revealed object reveals it"},
    {"NoBayOpenAtStart", [](json& a) { a["bays"][0]["price"] = 10; }, "bays", "no bay is open from the start"},
    {"TutorialPlaceUnknown", [](json& a) { a["tutorial"]["place"] = "place:Z"; }, "tutorial.place",
     "\"place:Z\" names no place"},
    {"TutorialSlotUnknown", [](json& a) { a["tutorial"]["slot"] = 5; }, "tutorial.slot", "no slot has id 5"},
    {"SelfCrossingGround",
     [](json& a) { a["ground"]["drivable"].push_back({{"polygon", {{0, 0}, {4, 4}, {4, 0}, {0, 4}}}}); },
     "ground.drivable[1]", "the polygon's edges cross each other"},
    {"GroundWithoutArea", [](json& a) { a["ground"]["drivable"].push_back({{"polygon", {{0, 0}, {2, 0}, {4, 0}}}}); },
     "ground.drivable[1]", "the polygon has no area"},
    {"GroundTooFewPoints", [](json& a) { a["ground"]["drivable"][0] = {{"polygon", {{0, 0}, {4, 4}}}}; },
     "ground.drivable[0]", "a polygon needs at least 3 points, has 2"},
    {"GroundBothShapes",
     [](json& a) { a["ground"]["drivable"][0]["polygon"] = {{0, 0}, {4, 0}, {4, 4}}; },
     "ground.drivable[0]", "expected exactly one of"},
    {"MarkerMissingForOffer", [](json& a) { a["slots"][0]["markers"] = {"disabled"}; }, "slots[0].markers",
     "the place is ForGas, but the slot has no gas marker"},
    {"NoExitForPathfinding", [](json& a) { a["exits"] = json::array(); }, "exits",
     "places send their cars to the closest exit, but the area has no exit"},
    {"GroundOfTooManyCorners",
     [](json& a) {
       json circle = json::array();
       // One corner more than the 1024 allowed. The corners lie in order round a circle of radius
       // 10, so the edges do not cross and the polygon has an area.
       for (int i = 0; i < 1025; ++i) {
         // Dividing by 1025 with i up to 1024 stops one step short of a full turn, so the last
         // corner does not repeat the first at (10, 0).
         const double turn = 6.283185307179586 * i / 1025;
         circle.push_back({10 * std::cos(turn), 10 * std::sin(turn)});
       }
       // Replaces the whole entry, rect included; a polygon added beside the rect would be the
       // fault of GroundBothShapes instead.
       a["ground"]["drivable"][0] = {{"polygon", circle}};
     },
     "ground.drivable", "the ground has 1025 corners in all, more than the 1024 an area may have"},
    {"IdBeyond64Bits", [](json& a) { a["slots"][0]["id"] = 18446744073709551615u; }, "slots[0].id",
     "number 18446744073709551615 is out of range"},
    {"IdJustBeyondTheRange", [](json& a) { a["slots"][0]["id"] = -1000000001; }, "slots[0].id",
     "number -1000000001 is out of range"},
    {"FieldOfViewOutOfRange", [](json& a) { a["camera"]["fieldOfView"] = 0; }, "camera.fieldOfView",
     "is not between 1 and 179 degrees"},
};

// The generator names each test after its row, as in
// Table/BrokenArea.IsRefusedWithTheFieldAndTheCause/NegativeGatePrice. GoogleTest accepts only
// letters, digits and underscores in such a name, and no two rows may share one.
INSTANTIATE_TEST_SUITE_P(Table, BrokenArea, ::testing::ValuesIn(kBroken),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AreaLoad, ReportsEveryProblemOfAFileAtOnce) {
  json area = MinimalArea();
  area["slots"][1]["price"] = -5;
  area["bays"][0]["lineId"] = "zero";
  area["carTemplates"][0]["vipPaints"] = json::array();
  // The outer braces are the array, the next its single object and the inner ones key and value,
  // since nlohmann::json reads a list of pairs that each start with a string as an object.
  area["lines"] = {{{"from", {0, 0}}, {"to", {1, 1}}, {"width", 0}}};
  TempFolder folder;
  const Loaded loaded = LoadArea(folder.Write("area1.json", area));
  EXPECT_TRUE(Has(loaded.problems, "slots[1].price", "negative")) << Listing(loaded.problems);
  EXPECT_TRUE(Has(loaded.problems, "bays[0].lineId", "whole number")) << Listing(loaded.problems);
  EXPECT_TRUE(Has(loaded.problems, "carTemplates[0].vipPaints", "has 0")) << Listing(loaded.problems);
  EXPECT_TRUE(Has(loaded.problems, "lines[0].width", "must be above 0")) << Listing(loaded.problems);
  // Exactly the four faults put in: the text in lineId counts once and brings no follow-up problem
  // with it.
  EXPECT_EQ(loaded.problems.size(), 4u) << Listing(loaded.problems);
}

TEST(AreaLoad, WrongValuesStillLetTheCrossChecksRun) {
  // A wrong value leaves the model whole, so the chain is still checked; a wrong type would
  // leave a hole, and checks across it would only repeat the same fault.
  json area = MinimalArea();
  area["slots"][0]["price"] = -1;
  // One edit, two problems: no slot has id 77, and slot 902 loses the only chain that named it.
  area["slots"][0]["chain"] = {"slot:77"};
  area["carTemplates"][0]["vipPaints"].erase(0);
  TempFolder folder;
  const Loaded loaded = LoadArea(folder.Write("area1.json", area));
  EXPECT_TRUE(Has(loaded.problems, "slots[0].price", "negative")) << Listing(loaded.problems);
  EXPECT_TRUE(Has(loaded.problems, "slots[0].chain[0]", "unknown chain target")) << Listing(loaded.problems);
  EXPECT_TRUE(Has(loaded.problems, "carTemplates[0].vipPaints", "has 8")) << Listing(loaded.problems);
  EXPECT_TRUE(Has(loaded.problems, "slots[1]", "no chain of a shown or revealed object reveals it"))
      << Listing(loaded.problems);

  area["bays"][0]["lineId"] = "zero";
  const Loaded shape = LoadArea(folder.Write("area1.json", area));
  // The chain still names slot 77, but the wrong type in bays[0] stops the cross-checks, so this
  // goes unreported until the type is put right.
  EXPECT_FALSE(Has(shape.problems, "slots[0].chain[0]", "unknown chain target")) << Listing(shape.problems);
  EXPECT_TRUE(Has(shape.problems, "bays[0].lineId", "whole number")) << Listing(shape.problems);
}

TEST(AreaLoad, FilesThatAreNotAreasNameTheCause) {
  TempFolder folder;
  // The explicit std::string picks the overload that writes text as it stands; a plain literal
  // converts to both std::string and json, so the call would be ambiguous. The text breaks off
  // with its object still open.
  const Loaded not_json = LoadArea(folder.Write("area1.json", std::string("{\"name\": \"x\",")));
  ASSERT_EQ(not_json.problems.size(), 1u);
  EXPECT_NE(not_json.problems[0].cause.find("is not valid JSON"), std::string::npos) << not_json.problems[0].cause;
  // Messages of nlohmann::json begin with a tag such as [json.exception.parse_error.101], which
  // must be cut off before the text becomes a cause.
  EXPECT_EQ(not_json.problems[0].cause.find("[json.exception"), std::string::npos) << "the library's tag is noise";

  const Loaded missing = LoadArea(folder.path() / "nowhere.json");
  ASSERT_EQ(missing.problems.size(), 1u);
  EXPECT_NE(missing.problems[0].cause.find("cannot be read"), std::string::npos);

  const Loaded array = LoadArea(folder.Write("area2.json", std::string("[1, 2]")));
  ASSERT_EQ(array.problems.size(), 1u);
  // Valid JSON of the wrong kind. The value is printed compactly, without the blank that the file
  // has after the comma.
  EXPECT_EQ(array.problems[0].cause, "expected an object, got array [1,2]");
}

TEST(AreaLoad, DescribeNamesFileFieldAndCause) {
  EXPECT_EQ(Describe({"a.json", "slots[1].price", "price -5 is negative"}), "a.json: slots[1].price: price -5 is negative");
  // An empty field, for a problem of the whole file, leaves out its separator too, so there is no
  // doubled colon.
  EXPECT_EQ(Describe({"a.json", "", "cannot be read"}), "a.json: cannot be read");
}

}  // namespace
}  // namespace parklot::area
