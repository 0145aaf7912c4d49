/*
 * Decides which addresses the guide's web view loads itself: those under the guide's own prefix,
 * those under a fixed list of prefixes, or those containing the tracking path.
 */
#include "ui/web/GuideNavigationFilter.h"

#include <array>

namespace tvx {

namespace {

constexpr std::array<std::string_view, 5> kInsidePrefixes = {
    "res://", "javascript:", kGuideAnalyticsPrefix, kGuideVideoEmbedPrefix, "about:blank"};

} // namespace

std::string GuidePrefix(std::string_view guideUrl) {
    const size_t hash = guideUrl.find('#');
    if (hash == std::string_view::npos || hash == 0)
        return std::string(guideUrl);
    // For "a/guide/#top", hash is 8 and the prefix is "a/guide", seven characters, so every
    // address beginning with a/guide is kept.
    return std::string(guideUrl.substr(0, hash - 1));
}

bool GuideKeepsAddress(std::string_view guideUrl, std::string_view address) {
    if (address.starts_with(GuidePrefix(guideUrl)))
        return true;
    for (std::string_view prefix : kInsidePrefixes) {
        if (address.starts_with(prefix))
            return true;
    }
    return address.find(kGuideTrackingPath) != std::string_view::npos;
}

} // namespace tvx
