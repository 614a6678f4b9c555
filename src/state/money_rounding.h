#pragma once
// Money and prices are floats but the player only ever sees whole numbers. Every display
// rounds the same way, to the nearest whole number with exact halves going to the even
// neighbour, so a price and the money counter never disagree about the same value.

#include <cstdint>
#include <string>

namespace parklot {

// Nearest whole number, halves to even (12.5 gives 12, 13.5 gives 14). Values beyond the
// 64-bit range give its nearest end; NaN gives 0, so a broken value never shows as garbage.
std::int64_t RoundMoney(double value);

// The rounded value as plain decimal digits: no grouping, no decimals, no currency sign.
std::string FormatMoney(double value);

}  // namespace parklot
