/*
 * Tables of addresses are checked against two functions. GuideKeepsAddress decides, from the guide
 * address, whether a navigation stays in the guide view. GuidePrefix cuts the guide address before
 * its first '#'. Each case carries a name, which gtest uses as the test name and PrintTo prints on
 * failure. The cases show that the prefix match is case-sensitive and works on the raw text. They
 * also show that a few fixed schemes and embed addresses are kept only when the address begins
 * with them.
 */
#include "ui/web/GuideNavigationFilter.h"

#include <gtest/gtest.h>
#include <string>

namespace {

const std::string kSite = "https://www.orvalen.example/tessavox";
// The guide address ends in "/#Top", so its prefix is the site address plus "/Guide", with neither
// slash nor anchor. That is why "/Guide" matches and "/Guid" does not.
const std::string kGuide = kSite + "/Guide/#Top";

struct FilterCase {
    const char* name;
    std::string address;
    bool inside;
};

// Without this overload, gtest would print the struct as raw bytes in failure messages.
void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << c.name;
}

class GuideFilterTest : public testing::TestWithParam<FilterCase> {};

TEST_P(GuideFilterTest, KeepsTheGuideAndWhatItEmbeds) {
    EXPECT_EQ(tvx::GuideKeepsAddress(kGuide, GetParam().address), GetParam().inside)
        << GetParam().address;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GuideFilterTest,
    testing::Values(
        FilterCase{"bare_folder", kSite + "/Guide", true},
        FilterCase{"folder_with_slash", kSite + "/Guide/", true},
        FilterCase{"other_anchor", kSite + "/Guide/#Other", true},
        FilterCase{"guide_subpage", kSite + "/Guide/export.html", true},
        // The prefix test is on the whole text: a sibling whose name starts alike stays.
        FilterCase{"sibling_folder_starting_alike", kSite + "/Guide_Old/", true},
        FilterCase{"about_blank", "about:blank", true},
        FilterCase{"about_blank_anchor", "about:blank#x", true},
        FilterCase{"javascript", "javascript:void(0)", true},
        FilterCase{"resource", "res://x", true},
        FilterCase{"analytics", "https://vars.hotjar.com/box-123.html", true},
        FilterCase{"video_embed", "https://www.youtube.com/embed/abc?rel=0", true},
        FilterCase{"tracking_pixel_anywhere", "https://www.facebook.com/tr?id=1&ev=PageView", true},
        FilterCase{"cut_one_character_early", kSite + "/Guid", false},
        FilterCase{"about_srcdoc", "about:srcdoc", false},
        FilterCase{"javascript_capital", "Javascript:void(0)", false},
        FilterCase{"other_page_of_the_site", kSite + "/download/", false},
        FilterCase{"site_root", "https://www.orvalen.example/", false},
        FilterCase{"resource_after_start", "https://evil.example/?r=res://x", false},
        FilterCase{"video_site_outside_embed", "https://www.youtube.com/watch?v=abc", false},
        FilterCase{"guide_in_capitals", "HTTPS://www.orvalen.example/tessavox/Guide/", false},
        FilterCase{"file", "file:///etc/passwd", false}),
    [](const testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

struct PrefixCase {
    const char* name;
    const char* guide;
    const char* prefix;
};

void PrintTo(const PrefixCase& c, std::ostream* os) {
    *os << c.name;
}

class GuidePrefixTest : public testing::TestWithParam<PrefixCase> {};

TEST_P(GuidePrefixTest, CutBeforeTheAnchor) {
    EXPECT_EQ(tvx::GuidePrefix(GetParam().guide), GetParam().prefix);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GuidePrefixTest,
    testing::Values(
        PrefixCase{"anchor_drops_the_slash_too", "https://a.example/Guide/#Top",
                   "https://a.example/Guide"},
        PrefixCase{"no_anchor_keeps_all", "https://a.example/Guide/", "https://a.example/Guide/"},
        PrefixCase{"anchor_first_keeps_all", "#Top", "#Top"},
        PrefixCase{"first_of_two_anchors", "https://a.example/G/#a#b", "https://a.example/G"},
        PrefixCase{"anchor_second_leaves_nothing", "x#Top", ""}),
    [](const testing::TestParamInfo<PrefixCase>& info) { return std::string(info.param.name); });

TEST(GuideFilterEdgeTest, EmptyPrefixMatchesEverything) {
    // "x#Top" yields an empty prefix, and every address starts with the empty string.
    EXPECT_TRUE(tvx::GuideKeepsAddress("x#Top", "https://anything.example/"));
}

TEST(GuideFilterEdgeTest, PrefixLongerThanTheAddressNeverMatches) {
    // Each of these is shorter than the prefix. "about:blan" also falls one character short of
    // "about:blank".
    EXPECT_FALSE(tvx::GuideKeepsAddress(kGuide, "https"));
    EXPECT_FALSE(tvx::GuideKeepsAddress(kGuide, "about:blan"));
    EXPECT_FALSE(tvx::GuideKeepsAddress(kGuide, ""));
}

} // namespace
