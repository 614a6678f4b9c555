#pragma once
// The one gateway to the player's persisted progress. Nothing is kept in memory: every read
// goes to the preferences store and every write goes straight to it, so progress survives
// the app ending at any moment and is shared by every area.
//
// Getters carry the progress names; setters are Set + the name.

#include "platform/notification.h"
#include "platform/object.h"

namespace parklot {

class GameManager : public Component {
 public:
  // The progress store of the current area, taken at creation.
  static inline GameManager* instance = nullptr;
  // Reaching this many areas starts the areas over.
  static constexpr int AreaCount = 6;

  // Raised after every write of Money / Experience, even when the value did not change.
  static inline Notification<> OnMoneyChanged;
  static inline Notification<> OnXpChanged;
  // Raised after a write of Level that changed it.
  static inline Notification<> OnLevelChanged;

  float baseXpRequirement = 100;
  float xpRequirementPerLevel = 20;

  float Money() const;
  void SetMoney(float value);

  static float Experience();
  static void SetExperience(float value);
  void AddExperience(float amount);

  // Experience over the requirement of the current level; not clamped, and experience
  // never turns into levels.
  float LevelProgress() const;

  static int Level();
  static void SetLevel(int value);
  static int Area();
  static void SetArea(int value);
  static int PlayedLevel();
  static void SetPlayedLevel(int value);
  static int UnlockedSlotCount();
  static void SetUnlockedSlotCount(int value);

  // Stored as 1 / 0; any other stored int reads false.
  static bool FirstOpen();
  static void SetFirstOpen(bool value);
  static bool CountdownActive();
  static void SetCountdownActive(bool value);

  // Both read the wall clock on each call, so a boost runs on while the app is closed.
  static bool IncomeBoostActive();
  // Whole seconds left; negative once the boost has run out (ask IncomeBoostActive first).
  static int IncomeBoostRemaining();
  // Stores now as the boost's start; tells nobody.
  void ActivateIncomeBoost();

 protected:
  void OnCreate() override;
  void OnFirstFrame() override;
  void OnDestroyed() override;
};

}  // namespace parklot
