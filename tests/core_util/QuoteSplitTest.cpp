/*
 * Checks the quoting and the command-line splitting rules against each other. SplitTable fixes how
 * SplitCommandLine breaks a line at blanks, joins quoted parts and treats backslashes and doubled
 * quotes. QuoteTable fixes the text that QuoteUtf8, QuoteEscaped and Quote each produce, and that
 * splitting that text gives the original back. AnyTextRoundTrips repeats the round trip on many
 * random texts.
 */
#include "core/util/Quote.h"
#include "platform/SplitCommandLine.h"

#include <gtest/gtest.h>
#include <random>

namespace {

using tvx::SplitCommandLine;
using Args = std::vector<std::string>;

struct SplitCase {
    const char* name;
    const char* line;
    Args expected;
};

void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.name;
}

class SplitTable : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitTable, SplitsByTheRuntimeRules) {
    EXPECT_EQ(SplitCommandLine(GetParam().line), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTable,
    testing::Values(
        SplitCase{"Empty", "", {}}, SplitCase{"OnlyBlanks", " \t  ", {}},
        SplitCase{"Words", "a  b\tc ", {"a", "b", "c"}},
        SplitCase{"QuotedBlank", R"("a b" c)", {"a b", "c"}},
        SplitCase{"EmptyQuoted", R"(x "" y)", {"x", "", "y"}},
        SplitCase{"QuotePartsJoin", R"(a"b c"d)", {"ab cd"}},
        SplitCase{"EscapedQuote", R"(a\"b)", {"a\"b"}},
        SplitCase{"EvenBackslashesBeforeQuote", R"("a\\" b)", {"a\\", "b"}},
        SplitCase{"OddBackslashesBeforeQuote", R"("a\\\"" b)", {"a\\\"", "b"}},
        SplitCase{"BackslashesElsewhereStay", R"(C:\dir\\x y)", {"C:\\dir\\\\x", "y"}},
        SplitCase{"DoubledQuoteInsideQuotes", R"("a""b" c)", {"a\"b", "c"}},
        SplitCase{"UnterminatedQuoteRunsToEnd", R"("a b)", {"a b"}},
        SplitCase{"TemplateDoubleBlanks",
                  R"("/opt/ffvantor"  -y  -i "in put.wav")",
                  {"/opt/ffvantor", "-y", "-i", "in put.wav"}},
        SplitCase{"FirstWordUsesSameRules", R"("/a\"b/ffvantor" -v)", {"/a\"b/ffvantor", "-v"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct QuoteCase {
    const char* name;
    const char* text;
    const char* quoted;
};

void PrintTo(const QuoteCase& c, std::ostream* os) {
    *os << c.name;
}

class QuoteTable : public testing::TestWithParam<QuoteCase> {};

// The three quoting functions must agree, and the quoted text must split back to one argument both
// alone and between other words.
TEST_P(QuoteTable, QuotesAndSplitsBackToItself) {
    const std::string text = GetParam().text;
    EXPECT_EQ(tvx::QuoteUtf8(text), GetParam().quoted);
    wxString out;
    QuoteEscaped(wxString::FromUTF8(text), out);
    EXPECT_EQ(out.utf8_string(), GetParam().quoted);
    EXPECT_EQ(Quote(wxString::FromUTF8(text)).utf8_string(), GetParam().quoted);
    EXPECT_EQ(SplitCommandLine("prog " + tvx::QuoteUtf8(text) + " next"),
              (Args{"prog", text, "next"}));
    EXPECT_EQ(SplitCommandLine(tvx::QuoteUtf8(text)), Args{text});
}

// Only backslashes that end up before a quote are doubled: "C:\out\" keeps its inner backslash
// single and doubles the last one, which sits before the closing quote. Percent signs pass
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuoteTable,
    testing::Values(QuoteCase{"Plain", "/home/u/clip.mov", R"("/home/u/clip.mov")"},
                    QuoteCase{"Empty", "", R"("")"}, QuoteCase{"InnerQuote", "a\"b", R"("a\"b")"},
                    QuoteCase{"TrailingBackslash", "C:\\out\\", R"("C:\out\\")"},
                    QuoteCase{"BackslashBeforeQuote", "a\\\"b", R"("a\\\"b")"},
                    QuoteCase{"BackslashesInside", "a\\\\b", R"("a\\b")"},
                    QuoteCase{"BlanksAndTabs", " a\tb ", "\" a\tb \""},
                    QuoteCase{"Percent", "100%% done", R"("100%% done")"},
                    QuoteCase{"Utf8", "/home/u/Vidéos/小.mov", R"("/home/u/Vidéos/小.mov")"},
                    QuoteCase{"OnlyQuotes", "\"\"", R"("\"\"")"}),
    [](const auto& info) { return std::string(info.param.name); });

// The alphabet holds each character the rules treat specially, and lengths run from 0 to 11, so
// empty texts are included. The same seed gives the same 5000 texts on every run, so a failure
// repeats. Two copies separated by a double blank check that the blanks between them make no empty
// argument.
TEST(QuoteSplit, AnyTextRoundTrips) {
    // Texts drawn from the characters that matter to the rules, with a fixed seed.
    const std::string alphabet = "ab \t\"\\%'";
    std::mt19937 random(20261213);
    for (int round = 0; round < 5000; ++round) {
        std::string text;
        const int length = static_cast<int>(random() % 12);
        for (int k = 0; k < length; ++k)
            text += alphabet[random() % alphabet.size()];
        const Args expected{"prog", text, text};
        ASSERT_EQ(SplitCommandLine("prog " + tvx::QuoteUtf8(text) + "  " + tvx::QuoteUtf8(text)),
                  expected)
            << "text [" << text << "]";
    }
}

} // namespace
