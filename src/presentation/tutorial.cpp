#include "presentation/tutorial.h"

#include "platform/host.h"
#include "state/preference_keys.h"
#include "state/stored_values.h"

namespace parklot {
namespace {

namespace keys = preference_keys;

Preferences& Store() { return Host::Current().preferences(); }

}  // namespace

bool Tutorial::IsTutorialCompleted() { return ReadStoredFlag(Store(), keys::TutorialCompleted); }
void Tutorial::SetIsTutorialCompleted(bool value) { WriteStoredFlag(Store(), keys::TutorialCompleted, value); }

bool Tutorial::IsPurchaseTutorialCompleted() { return ReadStoredFlag(Store(), keys::PurchaseTutorialCompleted); }
void Tutorial::SetIsPurchaseTutorialCompleted(bool value) {
  WriteStoredFlag(Store(), keys::PurchaseTutorialCompleted, value);
}

}  // namespace parklot
