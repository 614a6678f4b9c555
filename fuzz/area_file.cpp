// The area loader and checker on any text. Whatever the text, they neither crash nor throw,
// and hand out either a whole area or problems that each name the file and a cause in
// UTF-8; an area they pass can be built: each piece of its ground triangulates whole.

#include "fuzz_check.h"

#include "platform/log.h"
#include "scenes/area_data.h"
#include "scenes/ground_geometry.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

bool IsUtf8(const std::string& text) {
  try {
    (void)nlohmann::json(text).dump();
    return true;
  } catch (const nlohmann::json::type_error&) {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace parklot;
  log::SetEcho(false);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const area::Loaded loaded = area::ParseArea(text, "fuzz.json");

  FUZZ_REQUIRE(loaded.area.has_value() == loaded.problems.empty());
  for (const area::Problem& problem : loaded.problems) {
    FUZZ_REQUIRE(problem.file == "fuzz.json");
    FUZZ_REQUIRE(!problem.cause.empty());
    FUZZ_REQUIRE(IsUtf8(area::Describe(problem)));
  }
  if (!loaded.area) return 0;

  const area::AreaData& area = *loaded.area;
  FUZZ_REQUIRE(area::CheckArea(area).empty());
  FUZZ_REQUIRE(area::CheckAreasTogether({area}).empty());
  for (const auto& piece : area.ground.drivable) {
    double covered = 0;
    for (const area::Triangle& t : area::Triangulate(piece)) {
      covered += std::abs(area::SignedArea({t[0], t[1], t[2]}));
    }
    const double whole = std::abs(area::SignedArea(piece));
    FUZZ_REQUIRE(std::abs(covered - whole) <= 1e-2 * std::max(whole, 1.0));
  }
  return 0;
}
