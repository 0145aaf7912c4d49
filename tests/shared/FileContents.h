#pragma once

// A file's bytes as a test reads or writes them whole.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tvx::test {

// Every byte of the file; empty when it cannot be read (a test that cares asks fs::exists).
inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes `bytes` as the whole file, making its folders first.
inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Writes `contents` (a script with its #! line) as the whole file and makes it executable, as a
// stand-in for a program the code under test runs.
inline void WriteExecutable(const std::filesystem::path& path, const std::string& contents) {
    namespace fs = std::filesystem;
    WriteFile(path, contents);
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
}

} // namespace tvx::test
