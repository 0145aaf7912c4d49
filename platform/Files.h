#pragma once

#include "platform/UniqueFd.h"

#include <cstddef>
#include <cstdint>
#include <optional>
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

// True when a render may put its file at `path`: nothing is there, or a file this process may
// both write and replace. False with errno set when it may not: EISDIR for a folder; EACCES or
// EPERM for a file it may not write (read-only to it, immutable, append-only), in a folder it
// may not write, or, in a folder with the sticky bit, may not replace (another user's file in
// another user's folder). Nothing is created, opened for long or changed.
bool CanReplaceOutput(const std::string& path);

// Creates a file that did not exist, for reading and writing, with exactly `mode` as its
// permissions: never an existing file, never through a symbolic link. An empty descriptor with
// errno set when it cannot.
UniqueFd CreateNewFile(const std::string& path, unsigned mode);

// Deletes the directory entry at path: a symbolic link itself, never what it points to. False
// when nothing was deleted.
bool RemoveFile(const std::string& path);

// The last modification time of the file at path, in milliseconds since 1970; nothing when it
// cannot be read.
std::optional<std::int64_t> FileModifiedMilliseconds(const std::string& path);

// Makes path an empty regular file (created with `mode` before the umask, or emptied) and sets
// its access and modification times to now. A symbolic link at path is replaced by the file,
// never followed. False when any step failed.
bool TouchEmptyFile(const std::string& path, unsigned mode);

} // namespace tvx
