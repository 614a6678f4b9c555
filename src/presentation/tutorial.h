#pragma once
// The first-time guidance. Its two persisted completion flags live here because the parking
// flow reads the purchase flag: until it is set, cars carry no demands and cost the flat
// tutorial price. The flags read and write the preferences store on every access.

#include "platform/object.h"

namespace parklot {

class Tutorial : public Component {
 public:
  // The car and place steps are done. Stored as 1 / 0; any other stored int reads false.
  static bool IsTutorialCompleted();
  static void SetIsTutorialCompleted(bool value);

  // The purchase step is done.
  static bool IsPurchaseTutorialCompleted();
  static void SetIsPurchaseTutorialCompleted(bool value);
};

}  // namespace parklot
