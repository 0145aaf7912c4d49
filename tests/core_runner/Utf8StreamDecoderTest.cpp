/*
 * Checks that the decoder turns UTF-8 bytes arriving in separate reads into wide text. A sequence
 * cut at the end of a read is held until the next read completes it. Bytes that cannot be decoded
 * become U+FFFD. Each case feeds its reads in order to one decoder, then calls Flush.
 */
#include "core/runner/Utf8StreamDecoder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct DecodeCase {
    const char* name;
    std::vector<std::string> reads;
    std::wstring expected;
};

// Makes gtest print the case name rather than the raw bytes of the struct when a case fails.
void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

class Utf8StreamDecoderCases : public testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8StreamDecoderCases, DecodesAcrossReads) {
    tvx::Utf8StreamDecoder decoder;
    wxString text;
    for (const std::string& read : GetParam().reads)
        text += decoder.Decode(read.data(), read.size());
    // Flush is what reports a sequence still open at end of stream: in CutAtEndOfStream the
    // pending "\xE2\x82" only becomes the single U+FFFD here.
    text += decoder.Flush();
    EXPECT_EQ(text.ToStdWstring(), GetParam().expected);
}

// Invalid bytes are not replaced alike: Overlong gives one U+FFFD per byte (two) and Surrogate
// three. A lead with a partial tail followed by ASCII gives one U+FFFD and keeps the "A". Names
// double as test names, so each must be unique and a valid identifier.
INSTANTIATE_TEST_SUITE_P(
    Reads, Utf8StreamDecoderCases,
    testing::Values(DecodeCase{"Ascii", {"frame=  250 fps=25"}, L"frame=  250 fps=25"},
                    DecodeCase{"WholeTwoByte", {"caf\xC3\xA9"}, L"caf\u00E9"},
                    DecodeCase{"TwoByteSplit", {"caf\xC3", "\xA9!"}, L"caf\u00E9!"},
                    DecodeCase{"ThreeByteSplitTwice", {"\xE2", "\x82", "\xAC"}, L"\u20AC"},
                    DecodeCase{"FourByteSplit",
                               {"a\xF0\x9F", "\x8E\xAC"
                                             "b"},
                               L"a\U0001F3ACb"},
                    DecodeCase{"StrayContinuation",
                               {"a\x80"
                                "b"},
                               L"a\uFFFDb"},
                    DecodeCase{"LatinOneByte", {"caf\xE9 ok"}, L"caf\uFFFD ok"},
                    DecodeCase{"BrokenSequenceKeepsNext",
                               {"\xE2\x82"
                                "A"},
                               L"\uFFFDA"},
                    DecodeCase{"Overlong", {"\xC0\xAF"}, L"\uFFFD\uFFFD"},
                    DecodeCase{"Surrogate", {"\xED\xA0\x80"}, L"\uFFFD\uFFFD\uFFFD"},
                    DecodeCase{"CutAtEndOfStream", {"ok\xE2\x82"}, L"ok\uFFFD"}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

} // namespace
