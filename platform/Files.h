#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tvx {

// Replaces the file at path with bytes: they go to a new file beside it, reach the disk, and the
// new file is renamed over the old one, so a reader (another deliverable, another host) never
// sees a truncated or half-written file and a crash leaves the old file whole. An existing
// file's permissions are kept. False when any step failed; no temporary file stays behind.
bool ReplaceFileContents(const std::string& path, std::string_view bytes);

// True when the existing file at path may be opened for writing. Opens it without truncating
// or creating anything, so the test never changes the file.
bool IsWritableFile(const std::string& path);

// The longest file name, in bytes, that the file system holding `folder` takes (255 when it
// cannot say).
size_t FileNameLimit(const std::string& folder);

// True when files can be created in `folder`; false with errno set (ENOENT, ENOTDIR, EACCES,
// EROFS...) when it is missing, not a folder or not writable.
bool CanCreateFilesIn(const std::string& folder);

} // namespace tvx
