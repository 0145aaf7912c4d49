/*
 * Tests three helpers with tables of cases. NormaliseRational reduces a signed fraction and fills
 * in its magnitude and sign. FormatTimecode turns a rational time in seconds and a frame rate into
 * hours, minutes, seconds and frames. CopyToCharBuffer writes a string into a fixed char buffer as
 * UTF-8. The tables include extremes: the most negative numerator, zero denominators, rounding
 * that carries, and buffers of size 0 and 1.
 */
#include "core/util/CopyToCharBuffer.h"
#include "core/util/FormatTimecode.h"
#include "core/util/Rational.h"

#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

// Its magnitude, 2^63, does not fit in int64, which is why the expected magnitude is unsigned.
constexpr int64_t kMinNumerator = std::numeric_limits<int64_t>::min();

Rational Make(int64_t numerator, uint64_t denominator) {
    Rational value;
    value.numerator = numerator;
    value.denominator = denominator;
    return value;
}

} // namespace

// Worked rows: 48000/1600 divides by 1600 to give 30/1, and 3 over 2^64-1 divides by 3. Over a
// zero denominator the numerator becomes 1 or -1, keeping its sign.
TEST(NormaliseRational, ReducesAndKeepsTheSign) {
    const struct {
        const char* name;
        int64_t numerator;
        uint64_t denominator;
        int64_t expectedNumerator;
        uint64_t expectedDenominator;
        uint64_t expectedMagnitude;
        bool expectedNegative;
    } rows[] = {
        {"-4/2", -4, 2, -2, 1, 2, true},
        {"0/5", 0, 5, 0, 1, 0, false},
        {"30000/1001 already reduced", 30000, 1001, 30000, 1001, 30000, false},
        {"48000/1600", 48000, 1600, 30, 1, 30, false},
        {"7/0 keeps its sign over 0", 7, 0, 1, 0, 1, false},
        {"-7/0", -7, 0, -1, 0, 1, true},
        {"0/0 stays 0/0", 0, 0, 0, 0, 0, false},
        {"most negative over 1", kMinNumerator, 1, kMinNumerator, 1, 1ull << 63, true},
        {"most negative over 2", kMinNumerator, 2, kMinNumerator / 2, 1, 1ull << 62, true},
        {"most negative over itself", kMinNumerator, 1ull << 63, -1, 1, 1, true},
        {"most negative over 0", kMinNumerator, 0, -1, 0, 1, true},
        {"unsigned denominator above int64", 3, 0xFFFFFFFFFFFFFFFFull, 1, 0x5555555555555555ull, 1,
         false},
    };
    for (const auto& row : rows) {
        Rational value = Make(row.numerator, row.denominator);
        NormaliseRational(value);
        EXPECT_EQ(value.numerator, row.expectedNumerator) << row.name;
        EXPECT_EQ(value.denominator, row.expectedDenominator) << row.name;
        EXPECT_EQ(value.magnitude, row.expectedMagnitude) << row.name;
        EXPECT_EQ(value.negative, row.expectedNegative) << row.name;
    }
}

// 7451/2 is 3725.5 s, or 1 h 2 min 5.5 s. At 25 frames per second the half second is 12.5 frames,
// shown as 12; at 120 it is 60 frames, shown with three digits. In the carry rows, 0.999 s at 25
// is 24.975 frames, which becomes 25 and turns into 00:00:01:00.
TEST(FormatTimecode, FormatsHoursMinutesSecondsAndFrames) {
    const struct {
        const char* name;
        int64_t numerator;
        uint64_t denominator;
        double rate;
        bool dropFrame;
        bool applyDrop;
        const char* expected;
    } rows[] = {
        {"3725.5 s at 25", 7451, 2, 25, false, false, "01:02:05:12"},
        {"three frame digits at 120", 7451, 2, 120, false, false, "01:02:05:060"},
        {"one frame digit below 10", 13, 2, 8, false, false, "00:00:06:4"},
        {"negative time", -7451, 2, 25, false, false, "-01:02:05:12"},
        {"drop-frame separator only", 7451, 2, 25, true, false, "01:02:05.12"},
        {"drop frame applied at one minute", 60, 1, 29.97, true, true, "00:01:00.02"},
        {"denominator 0 is time 0", 5, 0, 25, false, false, "00:00:00:00"},
        {"frame rounding carries into the seconds", 999, 1000, 25, false, false, "00:00:01:00"},
        {"carry runs into the minutes", 59999, 1000, 25, false, false, "00:01:00:00"},
        {"carry at 29.97 rounds to 30 frames", 29997, 1000, 29.97, false, false, "00:00:30:00"},
        {"most negative numerator", kMinNumerator, 1ull << 62, 25, false, false, "-00:00:02:00"},
        {"no frame rate", 3, 2, 0, false, false, "00:00:01:0"},
    };
    for (const auto& row : rows) {
        const wxString text = FormatTimecode(Make(row.numerator, row.denominator), row.rate,
                                             row.dropFrame, row.applyDrop);
        EXPECT_EQ(text, row.expected) << row.name;
    }
}

// 200 characters into 128 bytes keep 127 of them plus a terminating zero. A short string is
// followed by zeros to the end of the buffer.
TEST(CopyToCharBuffer, CutsToSizeAndFillsWithZeros) {
    char buffer[128];
    std::memset(buffer, 'x', sizeof buffer);
    CopyToCharBuffer(wxString(200, 'a'), buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), std::string(127, 'a'));
    EXPECT_EQ(buffer[127], 0);

    std::memset(buffer, 'x', sizeof buffer);
    CopyToCharBuffer("abc", buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "abc");
    for (size_t i = 3; i < sizeof buffer; ++i) {
        ASSERT_EQ(buffer[i], 0) << i;
    }
}

TEST(CopyToCharBuffer, SizeZeroWritesNothingAndSizeOneOnlyTheEnd) {
    char buffer[4] = {'x', 'x', 'x', 'x'};
    CopyToCharBuffer("abc", buffer, 0);
    EXPECT_EQ(std::string(buffer, 4), "xxxx");
    CopyToCharBuffer("abc", buffer, 1);
    EXPECT_EQ(std::string(buffer, 4), std::string("\0xxx", 4));
    CopyToCharBuffer("abc", nullptr, 8); // no buffer: nothing to do
}

// Each e-acute takes two bytes. A 4-byte buffer has room for three bytes before the terminator, so
// the second character is dropped whole rather than split.
TEST(CopyToCharBuffer, WritesUtf8AndNeverHalfACharacter) {
    const wxString text = wxString::FromUTF8("\xC3\xA9\xC3\xA9\xC3\xA9"); // three e-acute
    char buffer[5];
    CopyToCharBuffer(text, buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, 5), std::string("\xC3\xA9\xC3\xA9\0", 5));
    char small[4];
    CopyToCharBuffer(text, small, sizeof small);
    EXPECT_EQ(std::string(small, 4), std::string("\xC3\xA9\0\0", 4));
}
