#pragma once
// The names of the game's sound clips: the scene gives them to the objects that play them,
// and the front end turns each into a sound.

#include <array>
#include <string_view>

namespace parklot::area::clips {

inline constexpr std::string_view kCashRegister = "cash_register";
inline constexpr std::string_view kCarParked = "car_parked";
inline constexpr std::string_view kCarSelect = "car_select";
inline constexpr std::string_view kParkSelect = "park_select";
inline constexpr std::string_view kParkSelectWrong = "park_select_wrong";
inline constexpr std::string_view kHorn = "horn";
inline constexpr std::string_view kCoin = "coin";
inline constexpr std::string_view kVipReward = "vip_reward";
inline constexpr std::string_view kLevelUp = "level_up";

// The effects; the music is a track of its own, played on a loop.
inline constexpr std::array<std::string_view, 9> kAll{kCashRegister, kCarParked, kCarSelect, kParkSelect, kParkSelectWrong,
                                                      kHorn,         kCoin,      kVipReward, kLevelUp};
inline constexpr std::string_view kMusic = "music";

}  // namespace parklot::area::clips
