#include "screen/number_format.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace doomtools::picbatch {
namespace {

constexpr int shownDigits = 7;

// A positive value as its seven significant digits (trailing zeros dropped) and the power of
// ten of the first one.
struct Digits {
    std::string significant;
    int exponent = 0;
};

Digits roundedDigits(double magnitude) {
    // A float's exact decimal expansion has at most 112 significant digits, so asking for 120
    // makes printf give it unrounded; the rounding at the eighth digit is then our own.
    char expansion[160];
    std::snprintf(expansion, sizeof expansion, "%.119e", magnitude);
    // "d.ddd...e+XX": the first digit, the point, then the rest.
    std::string digits(1, expansion[0]);
    digits.append(expansion + 2, shownDigits - 1);
    bool roundUp = expansion[shownDigits + 1] >= '5';  // the eighth digit, half up
    int exponent = std::atoi(std::strchr(expansion, 'e') + 1);

    long value = std::stol(digits);
    if (roundUp && ++value == 10'000'000) {
        value = 1'000'000;
        ++exponent;
    }
    std::string significant = std::to_string(value);
    significant.erase(significant.find_last_not_of('0') + 1);
    return {significant, exponent};
}

// Digits the fixed form needs: zeros that stand for dropped digits before the point and zeros
// between the point and the first significant digit count.
int fixedLength(const Digits& digits) {
    int count = static_cast<int>(digits.significant.size());
    if (digits.exponent >= 0) return std::max(count, digits.exponent + 1);
    return -digits.exponent - 1 + count;
}

std::string fixedForm(const Digits& digits) {
    const std::string& significant = digits.significant;
    if (digits.exponent < 0) {
        return "." + std::string(static_cast<std::size_t>(-digits.exponent - 1), '0') + significant;
    }
    auto whole = static_cast<std::size_t>(digits.exponent + 1);
    if (significant.size() <= whole)
        return significant + std::string(whole - significant.size(), '0');
    return significant.substr(0, whole) + "." + significant.substr(whole);
}

std::string exponentForm(const Digits& digits) {
    std::string text = digits.significant.substr(0, 1);
    if (digits.significant.size() > 1) text += "." + digits.significant.substr(1);
    std::string power = std::to_string(std::abs(digits.exponent));
    if (power.size() < 2) power.insert(0, "0");
    return text + (digits.exponent < 0 ? "E-" : "E+") + power;
}

}  // namespace

Text formatNumber(float value) {
    Text text(value < 0 ? "-" : " ");
    double magnitude = std::fabs(static_cast<double>(value));
    if (magnitude == 0) {
        text += "0";
    } else if (!std::isfinite(magnitude)) {
        // Counting by ones never gets here; show something rather than garbage.
        text += std::isnan(magnitude) ? "NaN" : "Inf";
    } else {
        Digits digits = roundedDigits(magnitude);
        text += fixedLength(digits) <= shownDigits ? fixedForm(digits) : exponentForm(digits);
    }
    text += ' ';
    return text;
}

}  // namespace doomtools::picbatch
