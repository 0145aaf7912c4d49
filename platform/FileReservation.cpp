#include "platform/FileReservation.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tvx {

FileReservation& FileReservation::operator=(FileReservation&& other) noexcept {
    if (this != &other) {
        End();
        path = std::move(other.path);
        file = std::move(other.file);
        openingSize = other.openingSize;
    }
    return *this;
}

FileReservation::~FileReservation() {
    End();
}

bool FileReservation::Reserve(const std::string& name, std::string_view opening) {
    End();
    // The permissions a writer creating the file itself would give it: the umask decides.
    UniqueFd made(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!made.IsOpen())
        return false;
    if (!WriteWhole(made.Get(), opening)) {
        const int error = errno;
        ::unlink(name.c_str());
        errno = error;
        return false;
    }
    path = name;
    file = std::move(made);
    openingSize = opening.size();
    return true;
}

void FileReservation::End() {
    if (!file.IsOpen())
        return;
    const int error = errno;
    struct stat ours {};
    struct stat now {};
    // Another file at the name (the writer replaced it) or one that was written is not unused.
    if (::fstat(file.Get(), &ours) == 0 && ::lstat(path.c_str(), &now) == 0 &&
        S_ISREG(now.st_mode) && now.st_dev == ours.st_dev && now.st_ino == ours.st_ino &&
        std::uint64_t(ours.st_size) == openingSize)
        ::unlink(path.c_str());
    file.Reset();
    errno = error;
}

} // namespace tvx
