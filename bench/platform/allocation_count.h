#pragma once
// Heap allocations (operator new) made by this benchmark program so far, on every thread.

namespace parklot::bench {

long AllocationsSoFar();

}  // namespace parklot::bench
