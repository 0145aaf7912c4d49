/*
 * Returns empty for a name that is valid UTF-8; otherwise returns a message naming the option that
 * gave the bytes.
 */
#include "testhosts/common/Utf16Names.h"

#include "core/util/TextConversion.h"

namespace tvx::testhost {

std::string Utf16NameProblem(const std::string& what, std::string_view name) {
    if (IsValidUtf8(name))
        return {};
    return what + " is not UTF-8 text: the host keeps file names in UTF-16, where these bytes "
                  "would name another file";
}

} // namespace tvx::testhost
