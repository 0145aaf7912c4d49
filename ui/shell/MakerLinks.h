#pragma once

namespace tvx {

// The maker's own addresses, shown by the dialog's bottom row, the About page and the update
// notice.
inline constexpr const char* kMakerSiteLabel = "orvalen.example";
inline constexpr const char* kMakerSiteUrl = "https://www.orvalen.example/";
inline constexpr const char* kMakerFacebookUrl = "https://www.facebook.com/orvalen.example";
inline constexpr const char* kMakerTwitterUrl = "https://twitter.com/orvalen_example";
// Where the new-version notice sends the user.
inline constexpr const char* kProductDownloadUrl = "https://www.orvalen.example/tessavox/download/";

} // namespace tvx
