/*
 * Checks the number helpers behind the slider-with-spin control without any window. They map
 * slider positions to values along a power curve and back, choose how many decimals a value shows,
 * and round and clamp to those decimals. They also read the spin box's typed text. Each group is a
 * value-parameterised gtest suite whose PrintTo and name lambda label failures by case name, and
 * these numbers are the same ones the GUI tests expect.
 */
#include "ui/controls/SliderScale.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

using namespace tvx;

namespace {

// Positions run from 0 to 2000 with exponent 3.0 and the flag set to true, which turns on the
// curve; with the flag false the mapping is the identity.
SliderScale RealScale(double minimum, double maximum) {
    return SliderScale{minimum, maximum, 0, 2000, true, 3.0};
}

struct PosCase {
    const char* name;
    double minimum, maximum;
    long long pos;
    double value;
};

void PrintTo(const PosCase& c, std::ostream* os) {
    *os << c.name;
}

class SliderPosToValueTest : public testing::TestWithParam<PosCase> {};

TEST_P(SliderPosToValueTest, FollowsCubicCurve) {
    const PosCase& c = GetParam();
    EXPECT_NEAR(SliderPosToValue(RealScale(c.minimum, c.maximum), c.pos), c.value, 1e-9);
}

// Halfway, position 1000 gives 0.5 cubed = 0.125 of the span: 0.01 + 0.125 × 899.99 = 112.50875.
INSTANTIATE_TEST_SUITE_P(Cases, SliderPosToValueTest,
                         testing::Values(PosCase{"lowest_bitrate", 0.01, 900, 0, 0.01},
                                         PosCase{"middle_is_one_eighth", 0.01, 900, 1000,
                                                 112.50875},
                                         PosCase{"highest_bitrate", 0.01, 900, 2000, 900}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ValueCase {
    const char* name;
    double minimum, maximum;
    double value;
    long long pos;
};

void PrintTo(const ValueCase& c, std::ostream* os) {
    *os << c.name;
}

class ValueToSliderPosTest : public testing::TestWithParam<ValueCase> {};

TEST_P(ValueToSliderPosTest, InvertsCurveAndClamps) {
    const ValueCase& c = GetParam();
    EXPECT_EQ(ValueToSliderPos(RealScale(c.minimum, c.maximum), c.value), c.pos);
}

// The inverse rounds to the nearest position: (4 - 0.01) / 899.99 ≈ 0.004433, whose cube root ≈
// 0.1643, times 2000 ≈ 328.7, so 329; (0.7 - 0.001) / 399.999 likewise gives ≈ 240.9, so 241.
// Values below the minimum, above the maximum, or NaN clamp to an end, NaN to 0.
INSTANTIATE_TEST_SUITE_P(Cases, ValueToSliderPosTest,
                         testing::Values(ValueCase{"bitrate_4", 0.01, 900, 4.0, 329},
                                         ValueCase{"filesize_0_7", 0.001, 400, 0.7, 241},
                                         ValueCase{"minimum", 0.01, 900, 0.01, 0},
                                         ValueCase{"maximum", 0.01, 900, 900, 2000},
                                         ValueCase{"unreadable_text_minus_one", 0.01, 900, -1.0, 0},
                                         ValueCase{"above_maximum", 0.01, 900, 5000, 2000},
                                         ValueCase{"not_a_number", 0.01, 900, NAN, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SliderScaleTest, IntegerScaleIsIdentity) {
    // With the flag false, position and value are equal even though the exponent is 3.0.
    const SliderScale scale{0, 100, 0, 100, false, 3.0};
    EXPECT_EQ(ValueToSliderPos(scale, 37), 37);
    EXPECT_DOUBLE_EQ(SliderPosToValue(scale, 37), 37.0);
}

struct DecimalsCase {
    const char* name;
    double value;
    long long decimals;
};

void PrintTo(const DecimalsCase& c, std::ostream* os) {
    *os << c.name;
}

class DecimalsTest : public testing::TestWithParam<DecimalsCase> {};

TEST_P(DecimalsTest, GrowWithSmallerValues) {
    EXPECT_EQ(DecimalsForValue(GetParam().value, 1), GetParam().decimals);
}

// With one extra decimal the count falls as the value grows: 0.05 shows 4, 0.7 shows 3, 4 shows 2,
// 45 and 99.9 show 1, and 100 and 250 show none.
INSTANTIATE_TEST_SUITE_P(Cases, DecimalsTest,
                         testing::Values(DecimalsCase{"v0_05", 0.05, 4},
                                         DecimalsCase{"v0_7", 0.7, 3}, DecimalsCase{"v4", 4.0, 2},
                                         DecimalsCase{"v45", 45, 1}, DecimalsCase{"v99_9", 99.9, 1},
                                         DecimalsCase{"v100", 100, 0},
                                         DecimalsCase{"v250", 250, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without the extra decimal, 0.05 shows 3 rather than 4 and 45 shows 0 rather than 1.
TEST(SliderScaleTest, DecimalsWithoutExtra) {
    EXPECT_EQ(DecimalsForValue(0.05, 0), 3);
    EXPECT_EQ(DecimalsForValue(45, 0), 0);
}

TEST(RoundToDecimalsTest, RoundsToShownDecimals) {
    EXPECT_DOUBLE_EQ(RoundToDecimals(0.12345, 3, 0.001, 400), 0.123);
}

TEST(RoundToDecimalsTest, ClampsToRange) {
    // Clamping applies after rounding: 0.004 and -1 both end at the minimum 0.01, and 1000 ends at
    // the maximum 900.
    EXPECT_DOUBLE_EQ(RoundToDecimals(0.004, 4, 0.01, 900), 0.01);
    EXPECT_DOUBLE_EQ(RoundToDecimals(-1, 4, 0.01, 900), 0.01);
    EXPECT_DOUBLE_EQ(RoundToDecimals(1000, 0, 0.01, 900), 900);
}

TEST(RoundToDecimalsTest, RoundsHalfAwayFromZero) {
    // 0.125 is exact in binary, so it is a true half and goes up to 0.13, just as 2.5 goes to 3.
    EXPECT_DOUBLE_EQ(RoundToDecimals(2.5, 0, 0, 900), 3.0);
    EXPECT_DOUBLE_EQ(RoundToDecimals(0.125, 2, 0, 900), 0.13);
}

// A stored 0.7 must come back as the identical double, else confirming unchanged settings
// would rewrite the stored record.
TEST(RoundToDecimalsTest, KeepsStoredValuesBitForBit) {
    // EXPECT_EQ compares exactly: each value is rounded to the count DecimalsForValue gives it
    // (three decimals for 0.7) and must come back unchanged.
    for (double v : {0.7, 0.1, 0.3, 1.15, 4.35, 12.3, 0.015, 0.0033}) {
        const long long decimals = DecimalsForValue(v, 1);
        EXPECT_EQ(RoundToDecimals(v, decimals, 0.001, 900), v) << v;
    }
}

struct RealTextCase {
    const char* name;
    const char* text;
    double value;
};

void PrintTo(const RealTextCase& c, std::ostream* os) {
    *os << c.name;
}

class ParseRealTest : public testing::TestWithParam<RealTextCase> {};

TEST_P(ParseRealTest, ReadsNumberAtStart) {
    EXPECT_DOUBLE_EQ(ParseRealSpinText(GetParam().text), GetParam().value);
}

// Failure returns -1 for letters, empty text, an overflowing exponent and the words inf and nan. A
// comma reads as the decimal point, so in 1,2.5 the number ends at the second point and gives 1.2.
// Leading blanks are skipped, and trailing text such as Mb is ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseRealTest,
    testing::Values(RealTextCase{"letters", "abc", -1}, RealTextCase{"empty", "", -1},
                    RealTextCase{"plain", "4.25", 4.25}, RealTextCase{"trailing", "12.5Mb", 12.5},
                    RealTextCase{"comma_is_a_decimal_point", "3,5", 3.5},
                    RealTextCase{"comma_then_point", "1,2.5", 1.2},
                    RealTextCase{"leading_point", ".5", 0.5}, RealTextCase{"negative", "-2", -2},
                    RealTextCase{"overflow", "1e999", -1}, RealTextCase{"infinity_word", "inf", -1},
                    RealTextCase{"nan_word", "nan", -1}, RealTextCase{"leading_space", " 7", 7}),
    [](const auto& info) { return std::string(info.param.name); });

// The spin button's own reading takes a number only when nothing follows it.
struct WholeTextCase {
    const char* name;
    const char* text;
    bool read;
    bool whole;
};

void PrintTo(const WholeTextCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadRealWholeTest : public testing::TestWithParam<WholeTextCase> {};

TEST_P(ReadRealWholeTest, SaysWhetherNothingFollowsTheNumber) {
    const auto reading = ReadRealSpinText(GetParam().text);
    ASSERT_EQ(reading.has_value(), GetParam().read);
    if (reading) {
        EXPECT_EQ(reading->wholeText, GetParam().whole);
    }
}

// wholeText is true only when nothing follows the number, not even a blank; leading blanks and a
// plus sign are allowed. Text with no number, or the word inf, gives no reading at all.
INSTANTIATE_TEST_SUITE_P(Cases, ReadRealWholeTest,
                         testing::Values(WholeTextCase{"plain", "4.25", true, true},
                                         WholeTextCase{"comma", "3,5", true, true},
                                         WholeTextCase{"blanks_and_plus_before", " \t+7", true,
                                                       true},
                                         WholeTextCase{"unit_after", "12.5Mb", true, false},
                                         WholeTextCase{"second_point", "1,2.5", true, false},
                                         WholeTextCase{"blank_after", "7 ", true, false},
                                         WholeTextCase{"letters", "abc", false, false},
                                         WholeTextCase{"infinity_word", "inf", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct IntTextCase {
    const char* name;
    const char* text;
    long long value;
};

void PrintTo(const IntTextCase& c, std::ostream* os) {
    *os << c.name;
}

class ParseIntegerTest : public testing::TestWithParam<IntTextCase> {};

TEST_P(ParseIntegerTest, ReadsIntegerAtStart) {
    EXPECT_EQ(ParseIntegerSpinText(GetParam().text), GetParam().value);
}

// Unreadable or empty text gives 1, and a decimal part is cut off, so 7.9 reads as 7.
INSTANTIATE_TEST_SUITE_P(Cases, ParseIntegerTest,
                         testing::Values(IntTextCase{"trailing_letter", "12x", 12},
                                         IntTextCase{"letter_only", "x", 1},
                                         IntTextCase{"empty", "", 1},
                                         IntTextCase{"plain", "100", 100},
                                         IntTextCase{"decimal_part_dropped", "7.9", 7},
                                         IntTextCase{"negative", "-3", -3}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
