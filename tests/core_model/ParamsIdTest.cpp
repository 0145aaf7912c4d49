/*
 * Checks the text identifier form of a parameters record. EncodeParamsId turns the 264-byte record
 * into base64 text, and DecodeParamsId turns text back into bytes. The tests compare the output
 * with a local RFC 4648 encoder, check its length and alphabet, pass a round-tripped record to
 * LoadParamsRecord, and run malformed strings through a parameterised suite. Decoding returns
 * whatever byte length the text holds.
 */
#include "core/model/ParamsId.h"

#include "core/model/tvxOS.h"
#include "desktop/DesktopResult.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The desktop program's record after Cancel: defaults, MOV, desktop host, reset cleared, stamped.
tvxOS DesktopDefaultRecord() {
    tvxOS record = MakeDesktopStartRecord();
    StampParamsRecord(record);
    return record;
}

// RFC 4648 base64 with padding, written out here as the reference.
std::string Rfc4648(const std::vector<uint8_t>& data) {
    static const char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t i = 0; i < data.size(); i += 3) {
        const bool second = i + 1 < data.size();
        const bool third = i + 2 < data.size();
        // Up to three bytes are packed into a 24-bit group, with missing bytes as zero. Each 6-bit
        // quarter picks a character, and a quarter with no input byte behind it becomes '='. For
        // example, the single byte 0x41 gives group 0x410000 and the text "QQ==".
        const uint32_t group = (uint32_t{data[i]} << 16) |
                               (second ? uint32_t{data[i + 1]} << 8 : 0) |
                               (third ? uint32_t{data[i + 2]} : 0);
        text += alphabet[(group >> 18) & 63];
        text += alphabet[(group >> 12) & 63];
        text += second ? alphabet[(group >> 6) & 63] : '=';
        text += third ? alphabet[group & 63] : '=';
    }
    return text;
}

bool IsStandardAlphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

TEST(ParamsIdTest, IdentifierIs352CharactersOfTheStandardAlphabet) {
    tvxOS record = DesktopDefaultRecord();
    // A group of three bytes (249 is a multiple of 3) that encodes to "+/+/", the characters
    // where the standard and URL-safe alphabets differ.
    record.bytes[249] = 0xfb;
    record.bytes[250] = 0xff;
    record.bytes[251] = 0xbf;
    const std::string id = EncodeParamsId(record);
    // 264 bytes make 88 groups of three, so the text is 352 characters with no padding. Bytes 249
    // to 251 form group 83, which starts at character 332. Traced through the encoder, 0xFBFFBF
    // splits into 62, 63, 62, 63.
    ASSERT_EQ(id.size(), 352u);
    for (char c : id)
        EXPECT_TRUE(IsStandardAlphabet(c)) << "character '" << c << "' in " << id;
    EXPECT_EQ(id.substr(332, 4), "+/+/");
}

TEST(ParamsIdTest, KnownBytesGiveKnownText) {
    tvxOS record;
    const char text[] = "Tessavox";
    for (size_t i = 0; i < sizeof text - 1; ++i)
        record.bytes[i] = static_cast<uint8_t>(text[i]);
    // "Tessavox" then zeros: RFC 4648 gives "VGVzc2F2b3gA" for the first nine bytes.
    EXPECT_EQ(EncodeParamsId(record).substr(0, 12), "VGVzc2F2b3gA");
    // The remaining 255 zero bytes form 85 groups that each encode to "AAAA", 340 characters in
    // all.
    EXPECT_EQ(EncodeParamsId(record).substr(12), std::string(340, 'A'));
}

TEST(ParamsIdTest, RoundTripGivesARecordTheLoaderAccepts) {
    const tvxOS record = DesktopDefaultRecord();
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(DecodeParamsId(EncodeParamsId(record), bytes));
    ASSERT_EQ(bytes.size(), tvxOS::Size);
    EXPECT_EQ(bytes, std::vector<uint8_t>(record.bytes.begin(), record.bytes.end()));

    tvxOS loaded;
    size_t size = 0;
    ASSERT_TRUE(LoadParamsRecord(bytes.data(), bytes.size(), loaded, size));
    EXPECT_EQ(loaded.Get(tvxOS::SlotCodecKind), 1u);
    EXPECT_EQ(loaded.Get(tvxOS::SlotContainer), 2u);
    EXPECT_EQ(loaded.Get(tvxOS::SlotHostKind), 4u);
    EXPECT_EQ(loaded.Get(tvxOS::SlotRecordReset), 0u);
    EXPECT_EQ(loaded.Get(tvxOS::SlotRecordVersion), 22u);
}

TEST(ParamsIdTest, OtherLengthsDecodeToTheirBytes) {
    // A host is handed whatever the identifier holds; the record loader judges the size.
    for (const size_t length : {size_t{1}, size_t{2}, size_t{96}, size_t{1000}}) {
        // Lengths 1 and 2 end in "==" and "=", and 96 and 1000 are not the record size. Each must
        // still decode to exactly the original bytes.
        std::vector<uint8_t> original(length);
        for (size_t i = 0; i < length; ++i)
            original[i] = static_cast<uint8_t>(i * 7 + 3);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(DecodeParamsId(Rfc4648(original), bytes)) << length << " bytes";
        EXPECT_EQ(bytes, original) << length << " bytes";
    }
}

struct BadId {
    const char* name;
    std::string text;
};

// Lets gtest print a failing case by its name.
void PrintTo(const BadId& c, std::ostream* os) {
    *os << c.name;
}

class ParamsIdRejectsTest : public testing::TestWithParam<BadId> {};

TEST_P(ParamsIdRejectsTest, NotAnIdentifier) {
    // The output is prefilled so that a rejection is seen to clear it, not merely leave it as it
    // was.
    std::vector<uint8_t> bytes = {1, 2, 3};
    EXPECT_FALSE(DecodeParamsId(GetParam().text, bytes));
    EXPECT_TRUE(bytes.empty());
}

// Each case's name becomes its test name, so the names use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParamsIdRejectsTest,
    testing::Values(BadId{"empty", ""}, BadId{"not_base64", "not base64!"},
                    BadId{"url_safe_alphabet", "ab-_"}, BadId{"missing_padding", "QUI"},
                    BadId{"line_break", "QUJD\nQUJD"}, BadId{"blank_inside", "QU JD"},
                    BadId{"too_much_padding", "QUJD===="}),
    [](const testing::TestParamInfo<BadId>& info) { return std::string(info.param.name); });

} // namespace
