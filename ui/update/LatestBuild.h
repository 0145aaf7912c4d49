#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <wx/stream.h>
#include <wx/string.h>

// The decimal number at the start of text: blanks before it allowed, anything after the digits
// ignored; 0 for no digits or a number beyond 32 bits.
std::uint32_t ParseLatestBuild(std::string_view text);

// Reads the archive's entries in order until the one whose name (native path form) equals
// entryName exactly: at the archive's root, case-sensitive. At most bufferSize bytes of it are
// read into buffer and parsed; the rest of the archive is left unread. Directories are skipped;
// the reading stops, with 0, at the end of the archive, an entry that cannot be read, or as soon
// as keepRunning answers false. The toolkit's log stays quiet meanwhile.
std::uint32_t ReadLatestBuildFromArchive(wxInputStream& archive, const wxString& entryName,
                                         char* buffer, std::size_t bufferSize,
                                         const std::function<bool()>& keepRunning);
