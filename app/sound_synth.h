#pragma once
// The game's sounds, made in code at start-up: no sound files ship with the game.

#include <cstdint>
#include <string_view>
#include <vector>

namespace parklot::app {

inline constexpr int kSynthRate = 44100;

// Mono 16-bit samples at kSynthRate for a clip name of the game; empty for a name it does
// not know.
std::vector<std::int16_t> Synthesise(std::string_view clip);

// The samples as a complete WAV file in memory, for a mixer that loads files.
std::vector<std::uint8_t> WavFile(const std::vector<std::int16_t>& samples);

}  // namespace parklot::app
