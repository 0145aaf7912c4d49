#pragma once

#include <string>
#include <string_view>

namespace tvx {

// What the guide pages embed and may load inside the web view besides the guide itself.
inline constexpr std::string_view kGuideAnalyticsPrefix = "https://vars.hotjar.com/";
inline constexpr std::string_view kGuideVideoEmbedPrefix = "https://www.youtube.com/embed/";
inline constexpr std::string_view kGuideTrackingPath = "facebook.com/tr";

// The guide address cut before its anchor: with "#" at position p > 0, its first p - 1
// characters (the character before "#", the guide folder's closing "/", goes too); without a
// "#", or with one at the start, the whole address.
std::string GuidePrefix(std::string_view guideUrl);

// Whether the guide web view may load address itself (all tests exact and case-sensitive, on
// the whole text): it begins with the guide prefix, "res://", "javascript:", the analytics or
// video embed prefix or "about:blank", or it contains the tracking path anywhere. Any other
// address belongs in the user's browser.
bool GuideKeepsAddress(std::string_view guideUrl, std::string_view address);

} // namespace tvx
