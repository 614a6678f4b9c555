// The tuning file on any text. Whatever the text, reading it neither crashes nor throws; a key
// answers the file's value exactly when the file is one JSON object holding a value of the
// key's type (an int within range, or true/false) under it, and every other key its
// fallback; the file is silent only when every entry is such a value of a known key, and each
// line it gives names the file.

#include "fuzz_check.h"

#include "platform/data_file.h"
#include "platform/log.h"
#include "platform/services/remote_config_file.h"
#include "state/remote_variables.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace parklot;
  using nlohmann::json;
  log::SetEcho(false);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto keys = RemoteVariables::Keys();
  RemoteConfigFile config("fuzz.json", text, keys);
  const auto lines = log::TakeLines();
  for (const LogLine& line : lines) FUZZ_REQUIRE(line.text.find("fuzz.json") != std::string::npos);

  json document;
  JsonProblem problem;
  const bool object = ParseJsonDocument(text, document, problem) && document.is_object();
  std::size_t good = 0;
  for (const RemoteConfigKey& key : keys) {
    const json* value = nullptr;
    if (object && document.contains(key.name)) value = &document[key.name];
    if (key.type == RemoteValueType::Int) {
      const bool fits = value && value->is_number_integer() &&
                        (value->is_number_unsigned()
                             ? value->get<std::uint64_t>() <= std::uint64_t{std::numeric_limits<int>::max()}
                             : value->get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                   value->get<std::int64_t>() <= std::numeric_limits<int>::max());
      good += fits;
      // Two fallbacks: a key that answers both is not taking the file's value.
      const int a = config.GetInt(key.name, 7);
      const int b = config.GetInt(key.name, -7);
      if (fits) {
        FUZZ_REQUIRE(a == value->get<int>() && b == a);
      } else {
        FUZZ_REQUIRE(a == 7 && b == -7);
      }
    } else {
      const bool fits = value && value->is_boolean();
      good += fits;
      const bool a = config.GetBool(key.name, true);
      const bool b = config.GetBool(key.name, false);
      if (fits) {
        FUZZ_REQUIRE(a == value->get<bool>() && b == a);
      } else {
        FUZZ_REQUIRE(a && !b);
      }
    }
  }
  const bool clean = object && good == document.size();
  FUZZ_REQUIRE(clean == lines.empty());
  return 0;
}
