/*
 * Checks the text conversions. UTF-8 round-trips through UTF-16 and wide strings, and invalid
 * input becomes U+FFFD instead of vanishing. ToWideString instead returns an empty string for
 * invalid input, and NarrowString writes '?' for each character the locale cannot encode.
 */
#include "core/util/TextConversion.h"

#include <gtest/gtest.h>

namespace {

TEST(TextConversion, Utf8AndUtf16RoundTrip) {
    const std::string text = "Vidéo 小 \xF0\x9F\x8E\xAC"; // e-acute, a CJK sign, a clapper board
    const std::u16string wide = tvx::Utf8ToUtf16(text);
    EXPECT_EQ(wide, u"Vidéo 小 \U0001F3AC");
    EXPECT_EQ(tvx::Utf16ToUtf8(wide), text);
    EXPECT_EQ(tvx::WideToUtf8(tvx::Utf8ToWide(text)), text);
    EXPECT_EQ(ToWideString(text), L"Vidéo 小 \U0001F3AC");
}

TEST(TextConversion, InvalidInputIsReplacedNotDropped) {
    EXPECT_EQ(tvx::Utf8ToUtf16("a\xFF"
                               "b"),
              u"a\uFFFDb");
    EXPECT_EQ(tvx::Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD"); // an overlong '/'
    EXPECT_EQ(tvx::Utf8ToUtf16("\xE2\x82"), u"\uFFFD\uFFFD"); // cut short
    EXPECT_EQ(tvx::Utf16ToUtf8(u"a\xD800"
                               "b"),
              "a\xEF\xBF\xBD"
              "b"); // a lone surrogate
    EXPECT_FALSE(tvx::IsValidUtf8("\xED\xA0\x80"));
    EXPECT_TRUE(tvx::IsValidUtf8("plain / 小"));
    EXPECT_EQ(ToWideString("a\xFF"), L"");
    EXPECT_EQ(ToWideString(""), L"");
}

TEST(TextConversion, NarrowStringMarksWhatTheLocaleCannotHold) {
    EXPECT_EQ(NarrowString(L"", std::locale::classic()), "");
    EXPECT_EQ(NarrowString(L"clip-01.mov", std::locale::classic()), "clip-01.mov");
    // One mark per character the classic locale lacks: the e-acute and the CJK sign each become
    // '?', while the 'a' stays.
    EXPECT_EQ(NarrowString(L"a\u00E9\u5C0F", std::locale::classic()), "a??");
}

} // namespace
