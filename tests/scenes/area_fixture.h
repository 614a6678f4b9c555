/*
 * Each call of MinimalArea parses a new json value, so a test may change or erase fields freely
 * and hand the result to TempFolder::Write, which returns the path to load. The folder must
 * outlive the loading, since its destructor deletes the files.
 */
#pragma once
// A small valid area as JSON, for tests that break one thing at a time, and a temporary
// folder to write area files into.

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

namespace parklot::testing {

// Tests count on the details: slot 901 reveals slot 902, whose chain leads to the gate, and nine
// VIP paints are just enough, so erasing one gets the area refused. A value changed here can upset
// expectations in several tests.
inline nlohmann::json MinimalArea() {
  return nlohmann::json::parse(R"({
    "name": "Test area",
    "camera": {"position": [0, 30, -10], "rotation": [60, 0, 0]},
    "ground": {"drivable": [{"rect": [-10, -12, 10, 20]}]},
    "dispatcher": {"position": [0, 15], "carSpawnCD": 2},
    "exits": [{"name": "north", "position": [0, 18]}],
    "bays": [{"lineId": 0, "price": 0, "hideOnAwake": false, "position": [0, -2]}],
    "places": [{"name": "A", "side": "LEFT", "placeId": 0, "position": [-6, 3], "heading": -90}],
    "slots": [
      {"id": 901, "price": 50, "hideOnAwake": false, "chain": ["slot:902"], "position": [6, 3], "heading": 90,
       "place": {"side": "RIGHT", "placeId": 0, "ForGas": true, "position": [6, 3], "heading": 90}},
      {"id": 902, "price": 80, "chain": ["gate"], "position": [6, 6], "heading": 90,
       "place": {"side": "RIGHT", "placeId": 1, "position": [6, 6], "heading": 90}}
    ],
    "gate": {"price": 500, "position": [0, 19]},
    "carTemplates": [{
      "name": "Box car", "parkPrice": 50, "defaultSpeed": 4,
      "collider": {"center": [0, 0.7, 0], "size": [2, 1.4, 4]},
      "parts": [{"name": "Body", "position": [0, 0.6, 0], "size": [1.8, 0.6, 3.6], "colour": [1, 0, 0], "paint": true}],
      "wheels": {"radius": 0.35, "width": 0.25, "frontLeft": [-0.9, 0.35, 1.2], "frontRight": [0.9, 0.35, 1.2],
                 "rearLeft": [-0.9, 0.35, -1.2], "rearRight": [0.9, 0.35, -1.2]},
      "vipPaints": [[1,0,0],[0,1,0],[0,0,1],[1,1,0],[0,1,1],[1,0,1],[1,1,1],[0,0,0],[0.5,0.5,0.5]]
    }],
    "tutorial": {"place": "place:A", "slot": 901}
  })");
}

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  // Copying is deleted because two objects with one path would both remove the folder.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path Write(const std::string& name, const std::string& text) const;
  std::filesystem::path Write(const std::string& name, const nlohmann::json& area) const {
    return Write(name, area.dump(2));
  }

 private:
  std::filesystem::path path_;
};

}  // namespace parklot::testing
