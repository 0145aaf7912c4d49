/*
 * Checks an address's scheme before handing it to the desktop opener: IsBrowserAddress tests
 * case-insensitive prefixes through StartsWithNoCase, and OpenWebAddress opens only what passes
 * and logs the rest.
 */
#include "core/util/OpenWebAddress.h"

#include "platform/DesktopOpen.h"

#include <algorithm>
#include <cctype>
#include <wx/log.h>

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

} // namespace

bool IsBrowserAddress(std::string_view address) {
    return StartsWithNoCase(address, "http://") || StartsWithNoCase(address, "https://") ||
           StartsWithNoCase(address, "mailto:");
}

bool OpenWebAddress(const std::string& address) {
    if (!IsBrowserAddress(address)) {
        wxLogDebug("Not opened in the browser (only http, https and mailto addresses are): %s",
                   wxString::FromUTF8(address));
        return false;
    }
    return tvx::OpenWithDesktop(address);
}
