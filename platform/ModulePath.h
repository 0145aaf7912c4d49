#pragma once

#include <string>

namespace tvx {

// Absolute path (symbolic links resolved) of the module file that holds the code at address: the
// plug-in's shared object, or the program itself. Empty with errorCode set when it cannot be
// read.
std::string ModuleFilePath(const void* address, int& errorCode);

} // namespace tvx
