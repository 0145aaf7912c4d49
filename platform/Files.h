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

// Saves bytes as the content of the file at path, as a settings file must be saved where the user
// may have placed it:
// - a symbolic link at path (or a chain of them) is followed, and its final target is saved, so
//   the link stays a link and its target is current;
// - the target is replaced as ReplaceFileContents does wherever a file can be made beside it;
// - where it cannot (a writable file in a folder the user cannot write), the existing regular
//   file is rewritten in place, its space reserved first so that a full disk fails before any
//   byte changes, and its old content put back when a write fails halfway.
// Anything that is not a regular file (a folder, a pipe, a device) is never written. False with
// errno set when nothing could be saved; the old content is then whole.
bool SaveFileContents(const std::string& path, std::string_view bytes);

// How ReadSmallRegularFile ended.
enum class SmallFileRead {
    Read,       // bytes holds the whole file
    Missing,    // nothing at path (or a link to nothing)
    NotRegular, // a folder, a pipe, a device or a socket: never opened in a way that waits
    TooLarge,   // larger than the limit: not read
    Failed      // could not be opened or read (errno set)
};

// Reads the whole regular file at path when it holds at most `limit` bytes. The file is opened
// without waiting (a pipe with no writer would block the caller forever) and checked to be a
// regular file before a byte is read.
SmallFileRead ReadSmallRegularFile(const std::string& path, size_t limit, std::string& bytes);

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
