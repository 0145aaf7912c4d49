#include "platform/Files.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tvx {

namespace {

std::string TemporaryPathBeside(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    return path + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

enum class ReplaceResult { Replaced, NoTemporary, Failed };

ReplaceResult ReplaceThroughTemporary(const std::string& path, std::string_view bytes) {
    const std::string temporary = TemporaryPathBeside(path);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return ReplaceResult::NoTemporary;
    struct stat existing {};
    bool ok = true;
    if (::stat(path.c_str(), &existing) == 0)
        ok = ::fchmod(fd, existing.st_mode & 07777) == 0;
    ok = ok && WriteWhole(fd, bytes) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        const int error = errno;
        ::unlink(temporary.c_str());
        errno = error;
    }
    return ok ? ReplaceResult::Replaced : ReplaceResult::Failed;
}

// The folder part of path ("." for a bare name), for reading a relative link target against it.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The final target of the chain of symbolic links at path; path itself when it is no link.
// Empty with errno set when a link cannot be read or the chain does not end.
std::string FollowLinks(const std::string& path) {
    constexpr int kMostLinks = 40; // the kernel's own limit for one lookup
    std::string current = path;
    for (int hop = 0; hop < kMostLinks; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        std::string target(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
        for (;;) {
            const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
            if (n < 0)
                return {};
            if (static_cast<size_t>(n) < target.size()) {
                target.resize(static_cast<size_t>(n));
                break;
            }
            target.resize(target.size() * 2);
        }
        current =
            !target.empty() && target.front() == '/' ? target : FolderOf(current) + "/" + target;
    }
    errno = ELOOP;
    return {};
}

bool ReadAll(int fd, std::string& bytes, size_t limit) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return true;
        if (bytes.size() + static_cast<size_t>(n) > limit) {
            errno = EFBIG;
            return false;
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
}

bool PutAt(int fd, std::string_view bytes) {
    off_t offset = 0;
    while (!bytes.empty()) {
        const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
        offset += n;
    }
    return true;
}

// Rewrites the regular file at path in place. Its old content is kept in memory and written back
// when the new one cannot be written whole.
bool RewriteInPlace(const std::string& path, std::string_view bytes) {
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.IsOpen())
        return false;
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0)
        return false;
    if (!S_ISREG(info.st_mode)) {
        errno = EINVAL;
        return false;
    }
    std::string old;
    if (!ReadAll(fd.Get(), old, static_cast<size_t>(info.st_size) + 65536))
        return false;
    // Reserving the blocks first makes a full disk fail here, before any byte has changed.
    const int reserved = ::posix_fallocate(fd.Get(), 0, static_cast<off_t>(bytes.size()));
    if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL) {
        errno = reserved;
        return false;
    }
    if (PutAt(fd.Get(), bytes) && ::ftruncate(fd.Get(), static_cast<off_t>(bytes.size())) == 0 &&
        ::fsync(fd.Get()) == 0)
        return true;
    const int error = errno;
    if (PutAt(fd.Get(), old))
        (void)::ftruncate(fd.Get(), static_cast<off_t>(old.size()));
    errno = error;
    return false;
}

} // namespace

bool ReplaceFileContents(const std::string& path, std::string_view bytes) {
    return ReplaceThroughTemporary(path, bytes) == ReplaceResult::Replaced;
}

bool SaveFileContents(const std::string& path, std::string_view bytes) {
    const std::string target = FollowLinks(path);
    if (target.empty())
        return false;
    struct stat info {};
    const bool exists = ::stat(target.c_str(), &info) == 0;
    if (exists) {
        if (!S_ISREG(info.st_mode)) {
            errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
            return false;
        }
        // A file the user made read-only stays as it is, even where its folder would let us
        // replace it.
        if (!IsWritableFile(target)) {
            errno = EACCES;
            return false;
        }
    }
    switch (ReplaceThroughTemporary(target, bytes)) {
    case ReplaceResult::Replaced:
        return true;
    case ReplaceResult::Failed:
        return false;
    case ReplaceResult::NoTemporary:
        break;
    }
    if (!exists)
        return false;
    return RewriteInPlace(target, bytes);
}

SmallFileRead ReadSmallRegularFile(const std::string& path, size_t limit, std::string& bytes) {
    bytes.clear();
    struct stat info {};
    // Checked before opening: opening a device may have effects of its own.
    if (::stat(path.c_str(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? SmallFileRead::Missing : SmallFileRead::Failed;
    if (!S_ISREG(info.st_mode))
        return SmallFileRead::NotRegular;
    if (static_cast<std::uint64_t>(info.st_size) > limit)
        return SmallFileRead::TooLarge;
    // Without waiting: the path may have become a pipe since the check.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.IsOpen())
        return errno == ENOENT ? SmallFileRead::Missing : SmallFileRead::Failed;
    if (::fstat(fd.Get(), &info) != 0)
        return SmallFileRead::Failed;
    if (!S_ISREG(info.st_mode))
        return SmallFileRead::NotRegular;
    if (!ReadAll(fd.Get(), bytes, limit)) {
        const bool grown = errno == EFBIG;
        bytes.clear();
        return grown ? SmallFileRead::TooLarge : SmallFileRead::Failed;
    }
    return SmallFileRead::Read;
}

bool IsWritableFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

size_t FileNameLimit(const std::string& folder) {
    constexpr size_t kUsual = 255;
    errno = 0;
    const long limit = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<size_t>(limit) : kUsual;
}

bool CanCreateFilesIn(const std::string& folder) {
    const std::string path = folder.empty() ? "." : folder;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return false;
    if (!S_ISDIR(info.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    // The effective ids decide what the encoder, started by us, may create there.
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool CanReplaceOutput(const std::string& path) {
    struct stat file {};
    if (::stat(path.c_str(), &file) != 0)
        return errno == ENOENT; // nothing there (a dangling link included) is free to write
    if (S_ISDIR(file.st_mode)) {
        errno = EISDIR;
        return false;
    }
    if (!S_ISREG(file.st_mode))
        return true;
    // The encoders truncate the output and write it; the end of a render may rename a finished
    // file over it. An immutable or append-only file refuses the open even to root.
    if (!IsWritableFile(path))
        return false;
    const std::string folder = FolderOf(path);
    struct stat parent {};
    if (::stat(folder.c_str(), &parent) != 0)
        return false;
    // Replacing by renaming over the file needs the folder's write right as much as creating.
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return false;
    // In a sticky folder only the file's owner, the folder's owner or root may replace the file.
    const uid_t self = ::geteuid();
    if ((parent.st_mode & S_ISVTX) && self != 0 && self != file.st_uid && self != parent.st_uid) {
        errno = EPERM;
        return false;
    }
    return true;
}

UniqueFd CreateNewFile(const std::string& path, unsigned mode) {
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    // The umask may have taken bits away; the caller asked for exactly these.
    if (fd.IsOpen() && ::fchmod(fd.Get(), mode) != 0) {
        const int error = errno;
        fd.Reset();
        ::unlink(path.c_str());
        errno = error;
    }
    return fd;
}

bool RemoveFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

std::optional<std::int64_t> FileModifiedMilliseconds(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return std::int64_t{info.st_mtim.tv_sec} * 1000 + info.st_mtim.tv_nsec / 1000000;
}

bool TouchEmptyFile(const std::string& path, unsigned mode) {
    const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
    UniqueFd fd(::open(path.c_str(), flags, mode));
    if (!fd.IsOpen() && errno == ELOOP && ::unlink(path.c_str()) == 0)
        fd = UniqueFd(::open(path.c_str(), flags, mode));
    if (!fd.IsOpen())
        return false;
    const bool timed = ::futimens(fd.Get(), nullptr) == 0;
    return fd.Reset() && timed;
}

} // namespace tvx
