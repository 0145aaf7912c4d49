#include "platform/Files.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tvx {

namespace {

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

std::string TemporaryPathBeside(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    return path + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

} // namespace

bool ReplaceFileContents(const std::string& path, std::string_view bytes) {
    const std::string temporary = TemporaryPathBeside(path);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    struct stat existing {};
    bool ok = true;
    if (::stat(path.c_str(), &existing) == 0)
        ok = ::fchmod(fd, existing.st_mode & 07777) == 0;
    ok = ok && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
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
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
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
