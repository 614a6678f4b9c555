#pragma once
// Statics that outlive scenes (tuned values, kept instances, static notifications) register a
// reset here. Tests call ResetRunStatics() between cases; the game itself never does.

#include <functional>

namespace parklot {

void RegisterRunStaticReset(std::function<void()> reset);
void ResetRunStatics();

// Registers at static initialisation: `static RunStaticReset reset_x([] { ... });`
struct RunStaticReset {
  explicit RunStaticReset(std::function<void()> reset) { RegisterRunStaticReset(std::move(reset)); }
};

}  // namespace parklot
