#pragma once
// Counts the process's calls of operator new, so a timing run can say how many allocations a
// drawn frame makes. Replacing the global operator new is the only way to see every one of
// them, the standard library's included; the count is one relaxed atomic add each.

#include <cstdint>

namespace parklot::app {

std::uint64_t AllocationsSoFar();

}  // namespace parklot::app
