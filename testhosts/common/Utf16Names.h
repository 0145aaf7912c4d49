#pragma once
// Both hosts keep file names in UTF-16 and hand them to the plug-in so, as the real hosts do; a
// name reaches a test host as the bytes of its command line or of its render-queue file. Only a
// name that is UTF-8 text has a UTF-16 form naming the same file: any other bytes would become
// another name, and the plug-in would write another file (perhaps one of the user's).

#include <string>
#include <string_view>

namespace tvx::testhost {

// Why the file name `name`, given as `what` ("--out"), cannot be handed to the plug-in; empty
// when it can.
std::string Utf16NameProblem(const std::string& what, std::string_view name);

} // namespace tvx::testhost
