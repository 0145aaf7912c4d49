#pragma once
// The folder of the running program, so a program finds what was installed beside it.

#include <string>

namespace tvx {

// The absolute folder of this process's executable, ending with "/"; empty when unknown.
std::string ProgramFolder();

} // namespace tvx
