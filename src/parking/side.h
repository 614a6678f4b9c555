#pragma once
// The side of the lot a place is on; a car's side order uses `none` when it asks for no side.

#include <string_view>

namespace parklot {

enum class Side { LEFT = 0, RIGHT = 1, none = 2 };

// The name the player sees.
constexpr std::string_view SideName(Side side) {
  switch (side) {
    case Side::LEFT:
      return "LEFT";
    case Side::RIGHT:
      return "RIGHT";
    case Side::none:
      return "none";
  }
  return "unknown";
}

}  // namespace parklot
