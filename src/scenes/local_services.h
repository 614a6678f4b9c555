#pragma once
// The local stand-ins of the outside services that every game shares, windowed or not: the
// build settings from the shipped file, the local ad layer (adverts a front end draws as cards,
// or nobody draws in a headless game), the event sinks and the tuning file in the save folder
// (in memory only without one) and a review flow that completes by itself. Audio and haptics
// are the caller's: the desktop game plays them, the headless one records them.

#include "platform/host.h"
#include "platform/services/local_ad_layer.h"

#include <memory>
#include <string>

namespace parklot {

// Returns the ad layer; `settings_error` says why the build settings could not be read (empty
// when they were). Without them the ad layer is never started.
std::shared_ptr<LocalAdLayer> ProvideLocalServices(Host& host, std::string& settings_error);

}  // namespace parklot
