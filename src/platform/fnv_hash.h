#pragma once
// FNV-1a over bytes: the state hashes of runs and the checks of recordings. Not for anything
// an adversary chooses; it finds changes, it does not withstand them.

#include <cstdint>
#include <string_view>

namespace parklot {

inline constexpr std::uint64_t kFnv64Start = 0xcbf29ce484222325ULL;
inline constexpr std::uint32_t kFnv32Start = 0x811c9dc5U;

constexpr std::uint64_t Fnv1a64(std::string_view bytes, std::uint64_t hash = kFnv64Start) {
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

constexpr std::uint32_t Fnv1a32(std::string_view bytes, std::uint32_t hash = kFnv32Start) {
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x01000193U;
  }
  return hash;
}

}  // namespace parklot
