#pragma once

// An existing file that this process and the programs it starts may read but not write, as a
// settings file owned by another user is to the user of a host: made read-only for a user, and
// immutable for root (whom permissions do not stop). The destructor makes it writable again, so
// that a scratch folder can be removed.

#include <fcntl.h>
#include <filesystem>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tvx::test {

// Sets or clears the file's immutable flag, which stops even root from changing, replacing or
// removing it; false where the file system or the user cannot.
inline bool SetImmutable(const std::filesystem::path& path, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

class UnwritableFile {
public:
    explicit UnwritableFile(std::filesystem::path path) : path_(std::move(path)) {
        made_ = ::geteuid() == 0 ? SetImmutable(path_, true) : MakeReadOnly();
    }
    ~UnwritableFile() {
        if (!made_)
            return;
        if (::geteuid() == 0) {
            SetImmutable(path_, false);
        } else {
            std::error_code ignored;
            std::filesystem::permissions(path_, std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::add, ignored);
        }
    }
    UnwritableFile(const UnwritableFile&) = delete;
    UnwritableFile& operator=(const UnwritableFile&) = delete;

    // False where the file system or the user cannot make it so (a test then skips).
    bool Made() const { return made_; }

private:
    bool MakeReadOnly() const {
        std::error_code error;
        std::filesystem::permissions(path_,
                                     std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_write |
                                         std::filesystem::perms::others_write,
                                     std::filesystem::perm_options::remove, error);
        return !error && ::access(path_.c_str(), W_OK) != 0;
    }

    std::filesystem::path path_;
    bool made_ = false;
};

} // namespace tvx::test
