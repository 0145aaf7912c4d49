#include "ffvantor/boxes/MovieRewrite.h"

#include "ffvantor/boxes/Box.h"
#include "ffvantor/boxes/FileLayout.h"
#include "ffvantor/boxes/MovieEdits.h"
#include "platform/SystemError.h"
#include "platform/UniqueFd.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tvx::boxes {
namespace {

constexpr FourCC kFreeType = Fourcc("free");
// Boxes of fragmented files, whose offsets a grown movie box in front would break.
constexpr FourCC kFragmentTypes[] = {Fourcc("moof"), Fourcc("mfra"), Fourcc("sidx"),
                                     Fourcc("ssix")};
// How much is copied between two looks at a stop request.
constexpr std::size_t kCopyStep = std::size_t(16) << 20;
constexpr std::size_t kBufferSize = std::size_t(1) << 20;

std::string Why(const std::string& what) {
    const int code = errno;
    const std::string message = SystemErrorMessage(code);
    return what + ": " + (message.empty() ? "error " + std::to_string(code) : message);
}

bool ReadExactly(int fd, std::uint64_t offset, std::span<std::uint8_t> into, std::string& error) {
    std::size_t done = 0;
    while (done < into.size()) {
        const ssize_t n =
            pread(fd, into.data() + done, into.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = Why("cannot read the file");
            return false;
        }
        if (n == 0) {
            error = "the file ended while it was read (another program is changing it)";
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteExactly(int fd, std::uint64_t offset, std::span<const std::uint8_t> bytes,
                  std::string& error) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = Why("cannot write the file");
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool Stopped(const StopRequested& stopRequested) {
    return stopRequested && stopRequested();
}

// Copies `size` bytes at `from`'s `offset` to `to` at `toOffset`: in the kernel where it can
// (a reflink on file systems that share blocks), through a buffer where it cannot.
bool CopyRange(int from, std::uint64_t offset, std::uint64_t size, int to, std::uint64_t toOffset,
               const StopRequested& stopRequested, bool& stopped, std::string& error) {
    bool inKernel = true;
    Bytes buffer;
    while (size > 0) {
        if (Stopped(stopRequested)) {
            stopped = true;
            return false;
        }
        const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(size, kCopyStep));
        std::size_t copied = 0;
        if (inKernel) {
            auto in = static_cast<loff_t>(offset);
            auto out = static_cast<loff_t>(toOffset);
            const ssize_t n = copy_file_range(from, &in, to, &out, step, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL ||
                          errno == EOPNOTSUPP || errno == EBADF)) {
                inKernel = false;
                continue;
            }
            if (n < 0) {
                error = Why("cannot copy the media");
                return false;
            }
            if (n == 0) {
                error = "the file ended while it was copied (another program is changing it)";
                return false;
            }
            copied = static_cast<std::size_t>(n);
        } else {
            buffer.resize(kBufferSize);
            const std::size_t part = std::min(step, buffer.size());
            if (!ReadExactly(from, offset, std::span(buffer.data(), part), error) ||
                !WriteExactly(to, toOffset, std::span(buffer.data(), part), error))
                return false;
            copied = part;
        }
        offset += copied;
        toOffset += copied;
        size -= copied;
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A new file in the output's folder that replaces the output by rename. Where the file system
// allows, it has no name until then, so that even a killed encoder leaves nothing behind.
class FileBeside {
public:
    explicit FileBeside(const std::string& target) : target(target), folder(FolderOf(target)) {}
    ~FileBeside() {
        if (!name.empty())
            unlink(name.c_str());
    }
    FileBeside(const FileBeside&) = delete;
    FileBeside& operator=(const FileBeside&) = delete;

    bool Create(std::string& error) {
        fd = UniqueFd(open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
        if (fd.IsOpen())
            return true;
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) {
            error = Why("cannot create a file in " + folder);
            return false;
        }
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string candidate = UnusedName();
            fd = UniqueFd(open(candidate.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600));
            if (fd.IsOpen()) {
                name = candidate;
                return true;
            }
            if (errno != EEXIST)
                break;
        }
        error = Why("cannot create a file in " + folder);
        return false;
    }

    int Fd() const { return fd.Get(); }

    bool Replace(std::string& error) {
        if (name.empty()) {
            const std::string self = "/proc/self/fd/" + std::to_string(fd.Get());
            for (int attempt = 0; attempt < 100 && name.empty(); ++attempt) {
                const std::string candidate = UnusedName();
                if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(),
                           AT_SYMLINK_FOLLOW) == 0)
                    name = candidate;
                else if (errno != EEXIST)
                    break;
            }
            if (name.empty()) {
                error = Why("cannot give the new file a name in " + folder);
                return false;
            }
        }
        if (rename(name.c_str(), target.c_str()) != 0) {
            error = Why("cannot rename the new file over the output");
            return false;
        }
        name.clear();
        // The rename itself reaches the disk with the folder.
        UniqueFd directory(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (directory.IsOpen())
            fsync(directory.Get());
        return true;
    }

private:
    // Hidden, and named after the output so that one left by a crash says whose it was; the
    // output's name is cut short so that the whole fits the file system's limit.
    std::string UnusedName() const {
        static std::atomic<unsigned> counter{0};
        return folder + "/." + NameOf(target).substr(0, 120) + ".tvx-" + std::to_string(getpid()) +
               "-" + std::to_string(counter++);
    }

    std::string target;
    std::string folder;
    std::string name; // the new file's name while it has one of its own
    UniqueFd fd;
};

RewriteResult Fail(RewriteResult result, std::string error) {
    result.outcome = RewriteOutcome::Failed;
    result.error = std::move(error);
    return result;
}

RewriteResult Stop(RewriteResult result) {
    result.outcome = RewriteOutcome::Stopped;
    return result;
}

// Writes the whole file anew beside it with the new movie box in place of the old one.
RewriteResult CopyWithNewMovie(int fd, const std::string& path, const struct stat& original,
                               const FileLayout& layout, const Bytes& movie,
                               const StopRequested& stopRequested, RewriteResult result) {
    // The file a link points at is the one replaced, not the link.
    std::string target = path;
    if (char* resolved = realpath(path.c_str(), nullptr)) {
        target = resolved;
        std::free(resolved);
    }
    FileBeside beside(target);
    std::string error;
    if (!beside.Create(error))
        return Fail(std::move(result), error);
    std::uint64_t written = 0;
    for (std::size_t i = 0; i < layout.boxes.size(); ++i) {
        const TopBox& box = layout.boxes[i];
        bool stopped = false;
        if (i == layout.movieIndex) {
            if (!WriteExactly(beside.Fd(), written, movie, error))
                return Fail(std::move(result), error);
            written += movie.size();
        } else if (!CopyRange(fd, box.offset, box.size, beside.Fd(), written, stopRequested,
                              stopped, error)) {
            return stopped ? Stop(std::move(result)) : Fail(std::move(result), error);
        } else {
            written += box.size;
        }
    }
    if (fchmod(beside.Fd(), original.st_mode & 07777) != 0)
        return Fail(std::move(result), Why("cannot give the new file the output's permissions"));
    if (fsync(beside.Fd()) != 0)
        return Fail(std::move(result), Why("cannot write the new file to the disk"));
    if (Stopped(stopRequested))
        return Stop(std::move(result));
    if (!beside.Replace(error))
        return Fail(std::move(result), error);
    result.outcome = RewriteOutcome::Written;
    return result;
}

// Appends the new movie box, then turns the old one into free space.
RewriteResult AppendNewMovie(int fd, std::uint64_t fileSize, const FileLayout& layout,
                             const Bytes& movie, const StopRequested& stopRequested,
                             RewriteResult result) {
    std::string error;
    // A last box that runs to the end of the file would swallow what is appended: it gets its
    // size written out first, which changes nothing of what it holds.
    const TopBox& last = layout.boxes.back();
    if (last.toEnd && last.size > UINT32_MAX)
        return Fail(std::move(result),
                    "the last box of the file has no size of its own and is too large to be "
                    "given one");
    std::uint8_t lastSize[4];
    WriteU32(lastSize, static_cast<std::uint32_t>(last.size));
    const std::uint8_t zero[4] = {0, 0, 0, 0};
    const auto undo = [&] {
        if (ftruncate(fd, static_cast<off_t>(fileSize)) == 0 && last.toEnd) {
            std::string ignored;
            WriteExactly(fd, last.offset, zero, ignored);
        }
    };
    if (last.toEnd && !WriteExactly(fd, last.offset, lastSize, error))
        return Fail(std::move(result), error);
    // The header goes last: until it is written the appended bytes are no box at all.
    const std::span<const std::uint8_t> bytes(movie);
    if (!WriteExactly(fd, fileSize + 8, bytes.subspan(8), error) ||
        !WriteExactly(fd, fileSize, bytes.first(8), error)) {
        undo();
        return Fail(std::move(result), error);
    }
    if (fsync(fd) != 0) {
        error = Why("cannot write the file to the disk");
        undo();
        return Fail(std::move(result), error);
    }
    if (Stopped(stopRequested)) {
        undo();
        return Stop(std::move(result));
    }
    std::uint8_t freeType[4];
    WriteU32(freeType, kFreeType);
    if (!WriteExactly(fd, layout.Movie().offset + 4, freeType, error)) {
        undo();
        return Fail(std::move(result), error);
    }
    // The file is already the new movie for every reader; only its last four bytes may not
    // have reached the disk yet.
    if (fdatasync(fd) != 0)
        result.warnings.push_back(Why("the finished file could not be flushed to the disk"));
    result.outcome = RewriteOutcome::Written;
    return result;
}

// A movie file opened and its top-level boxes read.
struct OpenedMovie {
    UniqueFd file;
    struct stat status {};
    FileLayout layout;
};

// Opens `path` (with `flags` beside close-on-exec and no controlling terminal) as a regular file
// and reads its top-level boxes; false with `error` saying why it is no movie to work on.
bool OpenMovie(const std::string& path, int flags, OpenedMovie& movie, std::string& error) {
    movie.file = UniqueFd(open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY));
    if (!movie.file.IsOpen()) {
        error = Why("cannot open the file");
        return false;
    }
    if (fstat(movie.file.Get(), &movie.status) != 0) {
        error = Why("cannot read the file's size");
        return false;
    }
    if (!S_ISREG(movie.status.st_mode)) {
        error = "it is not a regular file";
        return false;
    }
    return ReadFileLayout(
        static_cast<std::uint64_t>(movie.status.st_size),
        [&](std::uint64_t offset, std::span<std::uint8_t> into, std::string& why) {
            return ReadExactly(movie.file.Get(), offset, into, why);
        },
        movie.layout, error);
}

} // namespace

bool HoldsFinishedMovie(const std::string& path) {
    OpenedMovie movie;
    std::string error;
    return OpenMovie(path, O_RDONLY | O_NONBLOCK, movie, error);
}

RewriteResult WriteOutputMetadata(const std::string& path, const ffvantor::OutputMetadata& metadata,
                                  const StopRequested& stopRequested) {
    RewriteResult result;
    if (metadata.Empty()) {
        result.outcome = RewriteOutcome::Written;
        return result;
    }
    OpenedMovie opened;
    std::string error;
    if (!OpenMovie(path, O_RDWR, opened, error))
        return Fail(std::move(result), error);
    const int fd = opened.file.Get();
    const struct stat& original = opened.status;
    const auto fileSize = static_cast<std::uint64_t>(original.st_size);
    const FileLayout& layout = opened.layout;

    const TopBox& movieBox = layout.Movie();
    Bytes movieBytes(static_cast<std::size_t>(movieBox.size));
    Box movie;
    if (!ReadExactly(fd, movieBox.offset, movieBytes, error) || !ParseBox(movieBytes, movie, error))
        return Fail(std::move(result), error);
    if (!ApplyOutputMetadata(movie, metadata, layout.quickTimeBrand, result.warnings, error))
        return Fail(std::move(result), error);
    if (Stopped(stopRequested))
        return Stop(std::move(result));
    Bytes newMovieBytes = movie.Serialize();
    if (newMovieBytes == movieBytes) {
        // Already as asked (or nothing could be written, as the warnings say).
        result.outcome = RewriteOutcome::Written;
        return result;
    }
    movieBytes = {};

    if (!layout.MovieBeforeMedia())
        return AppendNewMovie(fd, fileSize, layout, newMovieBytes, stopRequested,
                              std::move(result));
    for (const TopBox& box : layout.boxes) {
        if (std::find(std::begin(kFragmentTypes), std::end(kFragmentTypes), box.type) !=
            std::end(kFragmentTypes))
            return Fail(std::move(result), "it is a fragmented movie (" + FourccText(box.type) +
                                               "), whose movie box cannot grow");
    }
    if (!MoveChunkOffsets(movie, movieBox.offset, movieBox.offset + movieBox.size, error))
        return Fail(std::move(result), error);
    return CopyWithNewMovie(fd, path, original, layout, movie.Serialize(), stopRequested,
                            std::move(result));
}

} // namespace tvx::boxes
