#pragma once
// The game's background track, made in code at start-up from a short written pattern: eight
// bars at 104 beats a minute, a pentatonic triangle lead over a bass, a soft pad and light
// percussion. It loops seamlessly: notes that ring past the end carry on at the start.

#include <vector>

namespace parklot::app {

inline constexpr float kMusicBpm = 104;
inline constexpr int kMusicBars = 8;
// The loudest the track gets, about 15 dB under the effects, so it never covers them.
inline constexpr float kMusicPeak = 0.075f;

// Mono samples at kSynthRate, one whole loop.
std::vector<float> MusicLoop();

}  // namespace parklot::app
