#pragma once
// Frame time as the host passes it in. Game time is real time times the time scale; a time
// scale of 0 stops game time while real time runs on.

#include <cstdint>

namespace parklot {

struct Time {
  static constexpr float kPhysicsStep = 0.02f;

  double gameTime = 0;       // seconds of game time since the host started
  double realTime = 0;       // seconds of real time since the host started
  float deltaTime = 0;       // game time of the current frame
  float realDeltaTime = 0;   // real time of the current frame
  float timeScale = 1;       // never negative
  // The player's pause: game time stands still whatever the time scale says, and the scale
  // the game set is kept for when the pause ends.
  bool paused = false;
  std::int64_t frameCount = 0;

  void SetTimeScale(float scale) { timeScale = scale < 0 ? 0 : scale; }
};

}  // namespace parklot
