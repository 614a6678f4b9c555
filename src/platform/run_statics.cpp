/*
 * Keeps one process-wide list of reset callbacks, built on first use so that registrations during
 * static initialisation find it ready.
 */
#include "platform/run_statics.h"

#include <vector>

namespace parklot {
namespace {

std::vector<std::function<void()>>& Resets() {
  static std::vector<std::function<void()>> resets;
  return resets;
}

}  // namespace

void RegisterRunStaticReset(std::function<void()> reset) { Resets().push_back(std::move(reset)); }

void ResetRunStatics() {
  for (auto& reset : Resets()) reset();
}

}  // namespace parklot
