#pragma once
// The colour numbers the screens use, named as they show.

namespace picbatch::colours {

inline constexpr int black = 0;
inline constexpr int lightBlue = 9;
inline constexpr int lightRed = 12;
inline constexpr int lightMagenta = 13;
inline constexpr int yellow = 14;
inline constexpr int brightWhite = 15;
inline constexpr int blinkingYellow = 30;  // yellow with the blink value 16 added

}  // namespace picbatch::colours
