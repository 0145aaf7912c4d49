#pragma once
// Real small file systems for a test. `SmallDisk`: a tmpfs of a chosen size mounted on a folder of
// the test's own, filled so that a chosen amount stays free, and unmounted at the end (mounting
// needs root, which the suites have here and in CI; elsewhere the test says why it cannot run).
// `OnSmallDisk`: a program run with a tmpfs of its own in a private mount namespace, which ends
// with it.

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace tvx::test {

class SmallDisk {
public:
    static constexpr const char* kFillerName = "filler";

    SmallDisk(std::filesystem::path folder, std::uint64_t bytes) : folder_(std::move(folder)) {
        std::filesystem::create_directories(folder_);
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        if (mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0) {
            mounted_ = true;
        } else {
            mountError_ = std::strerror(errno);
        }
    }
    ~SmallDisk() {
        if (mounted_) {
            // Lazily: a process the test could not end still holding a file must not keep the
            // folder mounted for ever.
            umount2(folder_.c_str(), MNT_DETACH);
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& MountError() const { return mountError_; }
    const std::filesystem::path& Folder() const { return folder_; }
    std::string operator/(const std::string& name) const { return (folder_ / name).string(); }

    std::uint64_t FreeBytes() const {
        struct statvfs facts {};
        if (statvfs(folder_.c_str(), &facts) != 0) {
            return 0;
        }
        return std::uint64_t(facts.f_bavail) * std::uint64_t(facts.f_frsize);
    }

    // Empties the disk, then lets a filler file take all but `freeBytes` (rounded down to whole
    // pages); false when the disk is smaller than that.
    bool LeaveFree(std::uint64_t freeBytes) {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(folder_, ignored)) {
            std::filesystem::remove_all(entry.path(), ignored);
        }
        const std::uint64_t available = FreeBytes();
        if (available < freeBytes) {
            return false;
        }
        const std::uint64_t page = std::uint64_t(sysconf(_SC_PAGESIZE));
        const std::uint64_t fill = (available - freeBytes + page - 1) / page * page;
        if (fill == 0) {
            return true;
        }
        const int fd = open((folder_ / kFillerName).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) {
            return false;
        }
        const bool filled = posix_fallocate(fd, 0, off_t(fill)) == 0;
        close(fd);
        return filled;
    }

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
    std::string mountError_;
};

// `argv` run with a tmpfs of `size` (as mount's size= takes it: "2m") on `folder`; the names
// left in it go, one a line, to `listing` (a path outside `folder`). Where no file system can be
// mounted (no namespaces for this user) the program does not run and no listing is written.
inline std::vector<std::string> OnSmallDisk(const std::string& folder, const std::string& size,
                                            const std::string& listing,
                                            const std::vector<std::string>& argv) {
    std::vector<std::string> wrapped = {"/usr/bin/unshare", "--mount", "--propagation", "private"};
    // Without root, a user namespace of its own gives the right to mount.
    if (geteuid() != 0) {
        wrapped.push_back("--user");
        wrapped.push_back("--map-root-user");
    }
    const std::vector<std::string> shell = {"/bin/sh",
                                            "-c",
                                            "mount -t tmpfs -o size=\"$1\" tmpfs \"$2\" || exit 1\n"
                                            "folder=$2; listing=$3; shift 3\n"
                                            "\"$@\"; status=$?\n"
                                            "ls -A \"$folder\" > \"$listing\"\n"
                                            "exit $status\n",
                                            "small-disk",
                                            size,
                                            folder,
                                            listing};
    wrapped.insert(wrapped.end(), shell.begin(), shell.end());
    wrapped.insert(wrapped.end(), argv.begin(), argv.end());
    return wrapped;
}

} // namespace tvx::test
