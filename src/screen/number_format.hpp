#pragma once
// The printed form of a single-precision number: a sign place, up to seven significant
// digits, and one trailing space.

#include "base/text.hpp"

namespace doomtools::picbatch {

// " 12 ", "-.5 ", " 1E+07 ", " 2.5E-08 ": fixed notation while it needs at most seven digits,
// otherwise the exponent form.
Text formatNumber(float value);

}  // namespace doomtools::picbatch
