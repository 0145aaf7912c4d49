#pragma once

// A name a render will write, taken the moment it is chosen. The file is created there at once,
// exclusively (never an existing file, never through a symbolic link), so that no other render,
// in this process or another, can choose the same name while this one uses it: the names that
// look free on the disk are free only until someone creates them.
//
// The file made here holds `opening` (empty, for a name whose writer replaces whatever is there).
// Ending the reservation removes that file when nobody wrote into it since, so a name the render
// chose and did not use leaves nothing behind; a file that was written stays for its render to
// keep or delete.

#include "platform/UniqueFd.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tvx {

class FileReservation {
public:
    FileReservation() = default;
    FileReservation(FileReservation&& other) noexcept = default;
    FileReservation& operator=(FileReservation&& other) noexcept;
    FileReservation(const FileReservation&) = delete;
    FileReservation& operator=(const FileReservation&) = delete;
    // Ends the reservation as End() does.
    ~FileReservation();

    // Creates the file at `path` holding `opening`. False with errno set when it cannot: EEXIST
    // when anything is at that name already (a dangling link too); then nothing is held.
    bool Reserve(const std::string& path, std::string_view opening = {});

    // Removes the file when it is still the one made here, as it was made; then holds nothing.
    void End();

    bool Held() const { return file.IsOpen(); }
    const std::string& Path() const { return path; }

private:
    std::string path;
    // The file made here, kept open: while it is open its identity cannot pass to another file
    // made at the name, so the end can tell it from one that replaced it.
    UniqueFd file;
    std::uint64_t openingSize = 0;
};

} // namespace tvx
