/*
 * Writes areas into a temporary folder and runs LoadAreaFolder over it, to check what holds
 * between files: which names are read, that area 1 must be present, and which ids may not repeat.
 * Each area is valid alone unless its test spoils it, so the problem counts can be exact.
 */
#include "scenes/area_data.h"
#include "scenes/area_fixture.h"

#include <gtest/gtest.h>

namespace parklot::area {
namespace {

using nlohmann::json;
using testing::MinimalArea;
using testing::TempFolder;

// The minimal area with its slot ids and priced bay moved out of the way of another area's.
json OtherArea(int slot_base) {
  json area = MinimalArea();
  area["slots"][0]["id"] = slot_base + 1;
  // The chain and the tutorial name slots by id, so they must move along with the ids: a base of
  // 300 gives slots 301 and 302, the chain slot:302 and the tutorial slot 301.
  area["slots"][0]["chain"] = {"slot:" + std::to_string(slot_base + 2)};
  area["slots"][1]["id"] = slot_base + 2;
  area["tutorial"]["slot"] = slot_base + 1;
  return area;
}

TEST(AreaFolder, LoadsTheAreasThatArePresentByNumber) {
  TempFolder folder;
  folder.Write("area1.json", OtherArea(100));
  folder.Write("area3.json", OtherArea(300));
  // Were this file read as an area, its text would be reported as invalid JSON.
  folder.Write("notes.json", std::string("not an area, and not looked at"));
  const LoadedFolder loaded = LoadAreaFolder(folder.path());
  ASSERT_TRUE(loaded.problems.empty()) << Describe(loaded.problems.front());
  ASSERT_EQ(loaded.areas.size(), 2u);
  EXPECT_EQ(loaded.areas.count(1), 1u);
  EXPECT_EQ(loaded.areas.count(3), 1u);
  EXPECT_EQ(loaded.areas.at(3).slots[0].id, 301);
}

TEST(AreaFolder, WithoutTheFirstAreaThereIsNowhereToStart) {
  TempFolder folder;
  folder.Write("area2.json", OtherArea(200));
  const LoadedFolder loaded = LoadAreaFolder(folder.path());
  ASSERT_EQ(loaded.problems.size(), 1u);
  EXPECT_NE(loaded.problems[0].file.find("area1.json"), std::string::npos);
  EXPECT_NE(loaded.problems[0].cause.find("is missing"), std::string::npos);
  // Area 2 is valid by itself, yet it is withheld as well.
  EXPECT_TRUE(loaded.areas.empty());
}

TEST(AreaFolder, ASlotIdUsedInTwoAreasIsRefused) {
  TempFolder folder;
  folder.Write("area1.json", OtherArea(100));
  json second = OtherArea(200);
  second["slots"][1]["id"] = 101;
  // Keeps area 2 consistent in itself, so the clash with slot 101 of area 1 is the single problem.
  second["slots"][0]["chain"] = {"slot:101"};
  const auto file = folder.Write("area2.json", second);
  const LoadedFolder loaded = LoadAreaFolder(folder.path());
  ASSERT_EQ(loaded.problems.size(), 1u) << Describe(loaded.problems.front());
  EXPECT_EQ(loaded.problems[0].file, file.string());
  EXPECT_EQ(loaded.problems[0].field, "slots[1].id");
  EXPECT_NE(loaded.problems[0].cause.find("slot id 101 is also used in"), std::string::npos) << loaded.problems[0].cause;
  EXPECT_NE(loaded.problems[0].cause.find("area1.json"), std::string::npos);
  EXPECT_TRUE(loaded.areas.empty()) << "the game never starts on a half-checked set of areas";
}

TEST(AreaFolder, PricedBaysNeedTheirOwnLineIdAcrossAreasFreeOnesMayShare) {
  auto with_priced_bay = [](json area, int line) {
    area["bays"].push_back({{"lineId", line}, {"price", 40}, {"position", {3, -2}}});
    // The bay sets no hideOnAwake, so the chain entry gives it a way to be revealed; the area must
    // stay valid alone for the problem counts below to hold.
    area["slots"][0]["chain"].push_back("bay:" + std::to_string(line));
    return area;
  };
  {
    TempFolder folder;
    folder.Write("area1.json", with_priced_bay(OtherArea(100), 7));
    folder.Write("area2.json", with_priced_bay(OtherArea(200), 7));
    const LoadedFolder loaded = LoadAreaFolder(folder.path());
    ASSERT_EQ(loaded.problems.size(), 1u);
    // Index 1, because the priced bay was added behind the free bay 0, which both files share
    // without a complaint.
    EXPECT_EQ(loaded.problems[0].field, "bays[1].lineId");
    EXPECT_NE(loaded.problems[0].cause.find("priced bay lineId 7 is also used in"), std::string::npos);
  }
  {
    // Both areas also have a free bay 0: a bay priced 0 is bought whatever its flag says.
    TempFolder folder;
    folder.Write("area1.json", with_priced_bay(OtherArea(100), 7));
    folder.Write("area2.json", with_priced_bay(OtherArea(200), 8));
    EXPECT_TRUE(LoadAreaFolder(folder.path()).problems.empty());
  }
}

TEST(AreaFolder, ProblemsOfSeveralFilesAreAllReported) {
  TempFolder folder;
  json first = OtherArea(100);
  first["slots"][1]["price"] = -1;
  json second = OtherArea(200);
  second["gate"]["price"] = "lots";
  folder.Write("area1.json", first);
  folder.Write("area2.json", second);
  const LoadedFolder loaded = LoadAreaFolder(folder.path());
  // One problem per file, in order of area number: a fault in area 1 does not keep area 2 from
  // being read.
  ASSERT_EQ(loaded.problems.size(), 2u);
  EXPECT_NE(loaded.problems[0].file.find("area1.json"), std::string::npos);
  EXPECT_EQ(loaded.problems[0].field, "slots[1].price");
  EXPECT_NE(loaded.problems[1].file.find("area2.json"), std::string::npos);
  EXPECT_EQ(loaded.problems[1].field, "gate.price");
}

}  // namespace
}  // namespace parklot::area
