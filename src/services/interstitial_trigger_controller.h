#pragma once
// A component the scenes carry without behaviour of its own.

#include "platform/object.h"

namespace parklot {

class InterstitialTriggerController : public Component {};

}  // namespace parklot
