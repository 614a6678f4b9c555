#include "services/interstitial_trigger_controller.h"
