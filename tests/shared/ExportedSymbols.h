#pragma once
// What a plug-in shows its host: the names its shared object exports.

#include <array>
#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace tvx::test {

// The names the shared object defines in its dynamic symbol table, markers of the linker aside.
inline std::set<std::string> ExportedFunctionsAndData(const std::string& library) {
    const std::string command = "nm -D --defined-only '" + library + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    std::array<char, 4096> buffer;
    size_t n = 0;
    while (pipe && (n = fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0)
        out.append(buffer.data(), n);
    std::set<std::string> names;
    std::istringstream lines(out);
    std::string address, type, name;
    while (lines >> address >> type >> name) {
        if (name == "__bss_start" || name == "_edata" || name == "_end")
            continue;
        names.insert(name);
    }
    return names;
}

} // namespace tvx::test
