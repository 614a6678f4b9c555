#include "music_synth.h"

#include "sound_synth.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace parklot::app {
namespace {

constexpr float kTau = glm::two_pi<float>();
constexpr float kEighth = 60.0f / kMusicBpm / 2;

// The lead, one bar a line, one eighth a step: a note name with its octave, "-" holds the
// note before, "." rests.
constexpr std::array<std::string_view, kMusicBars> kLead{
    "E5 G5 A5 G5 E5 -  D5 C5", "D5 -  E5 -  A4 -  .  . ", "C5 D5 E5 G5 A5 -  G5 E5", "D5 -  -  -  .  .  G4 A4",
    "E5 G5 A5 C6 A5 -  G5 E5", "G5 -  E5 D5 E5 -  .  . ", "A4 C5 D5 E5 G5 -  E5 D5", "D5 -  C5 -  -  -  .  . ",
};

// One chord a bar, as its root and the two notes above it (semitones from C4).
struct Chord {
  int root, third, fifth;
};
constexpr std::array<Chord, kMusicBars> kChords{{
    {0, 4, 7}, {-3, 0, 4}, {-7, -3, 0}, {-5, -1, 2}, {0, 4, 7}, {-3, 0, 4}, {-7, -3, 0}, {-5, -1, 2},
}};

float Frequency(int semitonesFromC4) { return 261.63f * std::exp2(static_cast<float>(semitonesFromC4) / 12.0f); }

// "A4" to semitones from C4; the pattern only uses the pentatonic notes and C.
int Semitones(std::string_view name) {
  constexpr std::string_view kLetters = "C D EF G A B";
  const int letter = static_cast<int>(kLetters.find(name[0]));
  return letter + 12 * (name[1] - '4');
}

enum class Wave { Sine, Triangle, Bass };

float Oscillator(Wave wave, float phase) {
  switch (wave) {
    case Wave::Sine: return std::sin(kTau * phase);
    case Wave::Triangle: {
      const float p = phase - std::floor(phase);
      return 4.0f * std::abs(p - 0.5f) - 1.0f;
    }
    case Wave::Bass: return std::sin(kTau * phase) + 0.3f * std::sin(2 * kTau * phase);
  }
  return 0;
}

class Track {
 public:
  Track() : mix_(static_cast<std::size_t>(std::lround(kMusicBars * 8 * kEighth * kSynthRate)), 0.0f) {}

  // A note with a soft attack, a slow fall while held and a short release.
  void Note(float start, float length, float frequency, Wave wave, float level, float attack = 0.01f) {
    const float release = 0.08f;
    const auto first = static_cast<std::size_t>(start * kSynthRate);
    const auto count = static_cast<std::size_t>((length + release) * kSynthRate);
    for (std::size_t i = 0; i < count; ++i) {
      const float t = static_cast<float>(i) / kSynthRate;
      float envelope = std::min(1.0f, t / attack) * (0.75f + 0.25f * std::exp(-t * 4));
      if (t > length) envelope *= 1.0f - (t - length) / release;
      Add(first + i, level * envelope * Oscillator(wave, frequency * t));
    }
  }

  // A kick: a sine falling in pitch.
  void Kick(float start, float level) {
    const auto first = static_cast<std::size_t>(start * kSynthRate);
    float phase = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(0.16f * kSynthRate); ++i) {
      const float t = static_cast<float>(i) / kSynthRate;
      phase += (45.0f + 75.0f * std::exp(-t * 30)) / kSynthRate;
      Add(first + i, level * std::exp(-t * 22) * std::min(1.0f, t / 0.003f) * std::sin(kTau * phase));
    }
  }

  // A closed hat: differenced noise (so mostly highs) that dies within a few milliseconds.
  void Hat(float start, float level) {
    const auto first = static_cast<std::size_t>(start * kSynthRate);
    float previous = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(0.05f * kSynthRate); ++i) {
      auto n = static_cast<std::uint32_t>(first + i) * 2654435761u;
      n ^= n >> 15;
      const float noise = static_cast<float>(n & 0xFFFF) / 32768.0f - 1.0f;
      const float t = static_cast<float>(i) / kSynthRate;
      Add(first + i, level * std::exp(-t * 90) * (noise - previous) * 0.5f);
      previous = noise;
    }
  }

  std::vector<float> Finish() {
    float loudest = 1e-6f;
    for (float s : mix_) loudest = std::max(loudest, std::abs(s));
    for (float& s : mix_) s *= kMusicPeak / loudest;
    return std::move(mix_);
  }

 private:
  // Past the end wraps to the start, so the loop has no seam.
  void Add(std::size_t at, float value) { mix_[at % mix_.size()] += value; }

  std::vector<float> mix_;
};

}  // namespace

std::vector<float> MusicLoop() {
  Track track;
  for (int bar = 0; bar < kMusicBars; ++bar) {
    const float at = static_cast<float>(bar) * 8 * kEighth;
    const Chord chord = kChords[static_cast<std::size_t>(bar)];

    // Lead: each note lasts until the next note or rest.
    const std::string_view line = kLead[static_cast<std::size_t>(bar)];
    for (int step = 0; step < 8; ++step) {
      const std::string_view cell = line.substr(static_cast<std::size_t>(step) * 3, 2);
      if (cell[0] == '-' || cell[0] == '.') continue;
      int held = 1;
      while (step + held < 8 && line[static_cast<std::size_t>(step + held) * 3] == '-') ++held;
      track.Note(at + static_cast<float>(step) * kEighth, static_cast<float>(held) * kEighth * 0.9f,
                 Frequency(Semitones(cell)), Wave::Triangle, 0.55f);
    }

    // Bass: the root on the beat, the fifth to lead into the next beat.
    const float root = Frequency(chord.root - 24);
    const float fifth = Frequency(chord.fifth - 24);
    track.Note(at, 2 * kEighth * 0.8f, root, Wave::Bass, 0.5f);
    track.Note(at + 3 * kEighth, kEighth * 0.8f, fifth, Wave::Bass, 0.35f);
    track.Note(at + 4 * kEighth, 2 * kEighth * 0.8f, root, Wave::Bass, 0.5f);
    track.Note(at + 7 * kEighth, kEighth * 0.8f, fifth, Wave::Bass, 0.35f);

    // Pad: the chord held softly through the bar.
    for (int note : {chord.root, chord.third, chord.fifth}) {
      track.Note(at, 8 * kEighth * 0.95f, Frequency(note), Wave::Sine, 0.09f, 0.12f);
    }

    // Percussion: kick on 1 and 3, a hat on every off-beat.
    track.Kick(at, 0.6f);
    track.Kick(at + 4 * kEighth, 0.5f);
    for (int step = 1; step < 8; step += 2) track.Hat(at + static_cast<float>(step) * kEighth, 0.25f);
  }
  return track.Finish();
}

}  // namespace parklot::app
