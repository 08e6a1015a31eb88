#include "screen/number_format.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace doomtools::picbatch {
namespace {

struct NumberCase {
    float value;
    const char* text;
};

void PrintTo(const NumberCase& c, std::ostream* out) {
    *out << c.text;
}

class NumberFormatTest : public testing::TestWithParam<NumberCase> {};

TEST_P(NumberFormatTest, Formats) {
    EXPECT_EQ(formatNumber(GetParam().value), GetParam().text) << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P(
    Values, NumberFormatTest,
    testing::Values(
        // Counts: sign place, digits, one space.
        NumberCase{0.0f, " 0 "}, NumberCase{-0.0f, " 0 "}, NumberCase{1.0f, " 1 "},
        NumberCase{12.0f, " 12 "}, NumberCase{100.0f, " 100 "}, NumberCase{9999999.0f, " 9999999 "},
        NumberCase{-42.0f, "-42 "},
        // Ten million needs eight digits in fixed form.
        NumberCase{10000000.0f, " 1E+07 "}, NumberCase{12345678.0f, " 1.234568E+07 "},
        NumberCase{123456792.0f, " 1.234568E+08 "}, NumberCase{-2e9f, "-2E+09 "},
        NumberCase{3.4028235e38f, " 3.402823E+38 "},
        // Fractions: no zero before the point, zeros after it count as digits.
        NumberCase{0.5f, " .5 "}, NumberCase{-0.5f, "-.5 "}, NumberCase{0.1f, " .1 "},
        NumberCase{0.25f, " .25 "}, NumberCase{1.5f, " 1.5 "}, NumberCase{123.456f, " 123.456 "},
        NumberCase{1.0f / 3.0f, " .3333333 "}, NumberCase{2.0f / 3.0f, " .6666667 "},
        NumberCase{0.000001f, " .000001 "}, NumberCase{1e-7f, " .0000001 "},
        NumberCase{1.5e-7f, " 1.5E-07 "}, NumberCase{2.5e-8f, " 2.5E-08 "},
        NumberCase{1.2345e-20f, " 1.2345E-20 "},
        NumberCase{std::numeric_limits<float>::denorm_min(), " 1.401298E-45 "},
        // Rounding half up at the eighth digit, of the exact stored value.
        NumberCase{1234567.5f, " 1234568 "}, NumberCase{1234568.5f, " 1234569 "},
        NumberCase{1234567.375f, " 1234567 "}, NumberCase{0.01f, " .01 "},
        NumberCase{99999997952.0f, " 1E+11 "}, NumberCase{1e-9f, " 1E-09 "},
        NumberCase{999999.9375f, " 999999.9 "}, NumberCase{9.99999905f, " 9.999999 "}));

}  // namespace
}  // namespace doomtools::picbatch
