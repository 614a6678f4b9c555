/*
 * Makes the game's sounds by arithmetic and packs them as WAV files. Synthesise picks a builder by
 * clip name; an effect's builder lists voices, which are functions from time in seconds to a
 * sample value, and Render sums them into 16-bit samples. The music skips Render and comes ready
 * mixed from MusicLoop. WavFile puts a header before either kind of samples.
 */
#include "sound_synth.h"

#include "music_synth.h"
#include "scenes/sound_clips.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace parklot::app {
namespace {

constexpr float kTau = glm::two_pi<float>();

using Voice = std::function<float(float t)>;

// Sums voices over a length of time and scales the mix to a comfortable peak.
std::vector<std::int16_t> Render(float seconds, const std::vector<Voice>& voices, float peak = 0.6f) {
  const auto count = static_cast<std::size_t>(seconds * kSynthRate);
  std::vector<float> mix(count, 0);
  for (std::size_t i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) / kSynthRate;
    for (const auto& voice : voices) mix[i] += voice(t);
  }
  // The tiny floor keeps a silent mix from dividing by zero.
  float loudest = 1e-6f;
  for (float s : mix) loudest = std::max(loudest, std::abs(s));
  std::vector<std::int16_t> out(count);
  for (std::size_t i = 0; i < count; ++i) {
    // A few milliseconds of fade at both ends keep the clip from clicking.
    const float edge = std::min({1.0f, static_cast<float>(i) / 64.0f, static_cast<float>(count - i) / 256.0f});
    // The loudest sample is scaled to peak, so a voice's level counts only against the others in
    // its clip. The default 0.6 allows at most about 19660; a peak above 1 could overflow 16 bits.
    out[i] = static_cast<std::int16_t>(std::lround(mix[i] / loudest * peak * edge * 32767.0f));
  }
  return out;
}

// Jumps to 1 at start, then falls exponentially: a rate of 5 leaves about 0.37 after 0.2 seconds.
float Decay(float t, float start, float rate) { return t < start ? 0 : std::exp(-(t - start) * rate); }

// A bell: a few inharmonic partials, each fading at its own pace.
Voice Bell(float frequency, float start, float rate) {
  return [=](float t) {
    if (t < start) return 0.0f;
    const float u = t - start;
    // The highest partial has an extra decay of 12, so the strike is bright and the ring that
    // follows is mellow.
    return Decay(t, start, rate) * (std::sin(kTau * frequency * u) + 0.5f * std::sin(kTau * frequency * 2.76f * u) +
                                    0.25f * std::sin(kTau * frequency * 5.4f * u) * std::exp(-u * 12));
  };
}

// A sine with an 8 ms rise and a 30 ms fall, silent outside its time. At length 0.06 it is at full
// level from 8 to 30 ms.
Voice Tone(float frequency, float start, float length, float level = 1) {
  return [=](float t) {
    if (t < start || t > start + length) return 0.0f;
    const float u = t - start;
    const float envelope = std::min(1.0f, u / 0.008f) * std::min(1.0f, (start + length - t) / 0.03f);
    return level * envelope * std::sin(kTau * frequency * u);
  };
}

Voice Sweep(float from, float to, float start, float length) {
  return [=](float t) {
    if (t < start || t > start + length) return 0.0f;
    const float u = (t - start) / length;
    // Phase is the integral of the moving frequency. Multiplying the current frequency by time
    // instead would overshoot: a sweep from 620 to 980 would end at 1340.
    const float phase = kTau * length * (from * u + (to - from) * u * u * 0.5f);
    return std::sin(u * glm::pi<float>()) * std::sin(phase);
  };
}

// A noise burst from a fixed little generator, so every start makes the same sound.
Voice Click(float start, float length) {
  return [=](float t) {
    if (t < start || t > start + length) return 0.0f;
    // The sample's index is scrambled by a wrapping 32-bit multiply and a shift, so the noise
    // depends on time alone and needs no stored state.
    auto n = static_cast<std::uint32_t>((t - start) * kSynthRate) * 2654435761u;
    n ^= n >> 13;
    // The low 16 bits map to -1 up to just under 1.
    return (static_cast<float>(n & 0xFFFF) / 32768.0f - 1.0f) * Decay(t, start, 60);
  };
}

// A major triad rolled upward over the register's click, ringing on as a chord.
std::vector<std::int16_t> CashRegister() {
  return Render(0.9f, {Click(0, 0.05f), Bell(1046.5f, 0.02f, 5), Bell(1318.5f, 0.09f, 5), Bell(1568.0f, 0.16f, 4.5f)});
}

// Two soft blips a fifth apart.
std::vector<std::int16_t> Coin() {
  return Render(0.14f, {Tone(1318.5f, 0, 0.06f), Tone(1975.5f, 0.06f, 0.07f)}, 0.45f);
}

// The coin's blips, then a sparkle of bells climbing an octave: louder and longer than a coin.
std::vector<std::int16_t> VipReward() {
  // The two tones repeat Coin's, so a change there has to be made here too.
  return Render(0.8f, {Tone(1318.5f, 0, 0.06f), Tone(1975.5f, 0.06f, 0.07f), Bell(1568.0f, 0.14f, 6),
                       Bell(1975.5f, 0.2f, 6), Bell(2349.3f, 0.26f, 5), Bell(2637.0f, 0.32f, 4)},
                0.68f);
}

// A rising arpeggio that lands on a held major chord.
std::vector<std::int16_t> LevelUp() {
  std::vector<Voice> voices;
  const float notes[] = {523.3f, 659.3f, 784.0f, 1046.5f, 1318.5f};
  // Notes start 90 ms apart and last 140, so each overlaps the next; the last ends at 0.5 s, just
  // after the chord enters at 0.47.
  for (int i = 0; i < 5; ++i) voices.push_back(Tone(notes[i], 0.09f * static_cast<float>(i), 0.14f, 0.8f));
  for (float f : {523.3f, 659.3f, 784.0f, 1046.5f}) voices.push_back(Bell(f, 0.47f, 2.6f));
  return Render(1.3f, voices);
}

// A 95 Hz thump that dies away quickly, under two falling tones; the second starts at 0.2 s, 20 ms
// before the first ends.
std::vector<std::int16_t> CarParked() {
  return Render(0.55f, {[](float t) { return 1.2f * Decay(t, 0, 30) * std::sin(kTau * 95 * t); }, Tone(880, 0.06f, 0.16f, 0.5f),
                        Tone(659.3f, 0.2f, 0.3f, 0.5f)});
}

std::vector<std::int16_t> CarSelect() { return Render(0.12f, {Sweep(620, 980, 0, 0.11f)}, 0.5f); }

// Two tones rising by a fifth, 660 to 990, with a 10 ms overlap.
std::vector<std::int16_t> ParkSelect() {
  return Render(0.3f, {Tone(660, 0, 0.12f), Tone(990, 0.11f, 0.18f)}, 0.5f);
}

// Two 150 Hz buzzes with a 50 ms gap. The sign of a sine makes the square wave, whose hard edges
// give the rasp.
std::vector<std::int16_t> ParkSelectWrong() {
  auto buzz = [](float start, float length) -> Voice {
    return [=](float t) {
      if (t < start || t > start + length) return 0.0f;
      const float u = t - start;
      const float square = std::sin(kTau * 150 * u) > 0 ? 1.0f : -1.0f;
      return 0.6f * square * std::min(1.0f, (start + length - t) / 0.02f);
    };
  };
  return Render(0.36f, {buzz(0, 0.14f), buzz(0.19f, 0.16f)}, 0.45f);
}

std::vector<std::int16_t> Horn() {
  auto reed = [](float frequency) -> Voice {
    return [=](float t) {
      // The 0.42 has to match the length given to Render below: in a longer clip this factor would
      // go negative and grow loud again.
      const float envelope = std::min(1.0f, t / 0.02f) * std::min(1.0f, (0.42f - t) / 0.05f);
      float s = 0;
      for (int k = 1; k <= 6; ++k) s += std::sin(kTau * frequency * static_cast<float>(k) * t) / static_cast<float>(k);
      // The envelope lies outside the tanh, so the fades change the loudness and not the tone.
      return envelope * std::tanh(2.2f * s);
    };
  };
  return Render(0.42f, {reed(392), reed(494)}, 0.55f);
}

// Render's edge fades would leave a dip at the loop's seam, so samples are only converted here.
// They must lie within -1 to 1 to fit 16 bits.
std::vector<std::int16_t> Music() {
  std::vector<float> loop = MusicLoop();
  std::vector<std::int16_t> out(loop.size());
  for (std::size_t i = 0; i < loop.size(); ++i) out[i] = static_cast<std::int16_t>(std::lround(loop[i] * 32767.0f));
  return out;
}

// Low byte first, as WAV requires, whatever the machine's own order: 0x1234 is written as 34 12.
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
  Put16(out, static_cast<std::uint16_t>(v >> 16));
}

}  // namespace

// An unknown name gives no samples, which WavFile turns into a bare 44-byte header.
std::vector<std::int16_t> Synthesise(std::string_view clip) {
  namespace c = area::clips;
  if (clip == c::kCashRegister) return CashRegister();
  if (clip == c::kCarParked) return CarParked();
  if (clip == c::kCarSelect) return CarSelect();
  if (clip == c::kParkSelect) return ParkSelect();
  if (clip == c::kParkSelectWrong) return ParkSelectWrong();
  if (clip == c::kHorn) return Horn();
  if (clip == c::kCoin) return Coin();
  if (clip == c::kVipReward) return VipReward();
  if (clip == c::kLevelUp) return LevelUp();
  if (clip == c::kMusic) return Music();
  return {};
}

std::vector<std::uint8_t> WavFile(const std::vector<std::int16_t>& samples) {
  const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::vector<std::uint8_t> out;
  out.reserve(44 + data_bytes);
  for (char c : {'R', 'I', 'F', 'F'}) out.push_back(static_cast<std::uint8_t>(c));
  // The RIFF size leaves out its own first 8 bytes: 100 samples make 200 data bytes, a size of 236
  // and a file of 244.
  Put32(out, 36 + data_bytes);
  for (char c : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}) out.push_back(static_cast<std::uint8_t>(c));
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, 1);  // mono
  Put32(out, kSynthRate);
  // Bytes per second, then bytes per sample frame and bits per sample; all three follow from
  // 16-bit mono and must change together.
  Put32(out, kSynthRate * 2);
  Put16(out, 2);
  Put16(out, 16);
  for (char c : {'d', 'a', 't', 'a'}) out.push_back(static_cast<std::uint8_t>(c));
  Put32(out, data_bytes);
  // The cast keeps the two's complement bits, so -1 is written as FF FF.
  for (std::int16_t s : samples) Put16(out, static_cast<std::uint16_t>(s));
  return out;
}

}  // namespace parklot::app
