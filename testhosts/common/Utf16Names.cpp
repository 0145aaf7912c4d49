#include "testhosts/common/Utf16Names.h"

#include "core/util/TextConversion.h"

namespace tvx::testhost {

std::optional<std::u16string> ExactUtf16(std::string_view utf8) {
    if (!IsValidUtf8(utf8))
        return std::nullopt;
    return Utf8ToUtf16(utf8);
}

std::string Utf16NameProblem(const std::string& what, std::string_view name) {
    if (IsValidUtf8(name))
        return {};
    return what + " is not UTF-8 text: the host keeps file names in UTF-16, where these bytes "
                  "would name another file";
}

} // namespace tvx::testhost
