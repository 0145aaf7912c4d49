#pragma once

namespace tvx {

// The maker's own addresses, shown by the dialog's bottom row and the About page.
inline constexpr const char* kMakerSiteLabel = "orvalen.example";
inline constexpr const char* kMakerSiteUrl = "https://www.orvalen.example/";
inline constexpr const char* kMakerFacebookUrl = "https://www.facebook.com/orvalen.example";
inline constexpr const char* kMakerTwitterUrl = "https://twitter.com/orvalen_example";

} // namespace tvx
