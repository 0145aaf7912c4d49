/*
 * Chooses the names of files made beside an output. FitFileName keeps a name within a byte limit
 * by cutting the base at a UTF-8 character boundary and adding a hash of the whole base.
 * UnusedDerivedPath tries the plain name and then numbered variants until its `taken` test reports
 * one free. ReserveDerivedPathOnDisk supplies a `taken` test that creates the file as it checks
 * each name, so finding a free name and reserving it happen in one step.
 */
#include "core/session/DerivedFileName.h"

#include "platform/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace tvx {
namespace {

// "~" and eight hexadecimal digits.
constexpr size_t kHashMarkBytes = 9;
// Numbered variants tried before the name is taken as it is: a folder holding this many files of
// the same render's names is not a case to serve.
constexpr int kMostVariants = 10000;

// This is 32-bit FNV-1a over the bytes, so equal bases always give the same mark.
uint32_t Fnv1a32(std::string_view text) {
    uint32_t hash = 2166136261u;
    for (const unsigned char c : text)
        hash = (hash ^ c) * 16777619u;
    return hash;
}

// UTF-8 continuation bytes have 10 as their top two bits.
bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

std::string FitFileName(std::string_view base, std::string_view mark, std::string_view suffix,
                        size_t limit) {
    // For example, "clip.mov" (8 bytes) with the suffix ".audio.wav" (10 bytes) is 18 bytes, which
    // fits a 255-byte limit unchanged.
    if (base.size() + mark.size() + suffix.size() <= limit)
        return std::string(base).append(mark).append(suffix);
    // For example, a limit of 30 with no mark and a 10-byte suffix gives fixed = 19, so 11 bytes
    // of the base are kept. When the limit leaves no room past fixed, no byte of the base is kept.
    const size_t fixed = mark.size() + suffix.size() + kHashMarkBytes;
    size_t keep = limit > fixed ? limit - fixed : 0;
    keep = std::min(keep, base.size());
    // Here keep is always below base.size(), because keeping the whole base would already have
    // passed the check above, so base[keep] is the first byte dropped. Stepping back over
    // continuation bytes keeps a character from being split.
    while (keep > 0 && IsContinuationByte(base[keep]))
        --keep;
    char hash[kHashMarkBytes + 1];
    std::snprintf(hash, sizeof hash, "~%08x", static_cast<unsigned>(Fnv1a32(base)));
    return std::string(base.substr(0, keep)).append(hash).append(mark).append(suffix);
}

std::string UnusedDerivedPath(const std::string& folder, std::string_view base,
                              std::string_view suffix, size_t limit,
                              const std::function<bool(const std::string&)>& taken) {
    // A slash is added only when the folder is not empty and doesn't already end in one; an empty
    // folder gives a bare file name.
    const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    std::string path = prefix + FitFileName(base, "", suffix, limit);
    // The plain name is tried first and then "-1" up to "-10000". If every one is taken, the last
    // name tried is returned.
    for (int n = 1; n <= kMostVariants && taken(path); ++n)
        path = prefix + FitFileName(base, "-" + std::to_string(n), suffix, limit);
    return path;
}

ReservedDerivedPath
ReserveDerivedPathOnDisk(const std::string& folder, std::string_view base, std::string_view suffix,
                         const std::function<bool(const std::string&)>& replaceable,
                         std::string_view opening) {
    ReservedDerivedPath chosen;
    bool replacesEarlierFile = false;
    chosen.path = UnusedDerivedPath(
        folder, base, suffix, FileNameLimit(folder), [&](const std::string& path) {
            // A successful Reserve means the name is free and now holds this call's file, so the
            // search stops on this path.
            if (chosen.reservation.Reserve(path, opening))
                return false;
            // errno is copied at once, before the later calls can change it.
            const int error = errno;
            if (error != EEXIST) {
                // No numbered variant fares better in this folder: the search ends here.
                chosen.error = error;
                return false;
            }
            std::error_code statusError;
            // symlink_status doesn't follow a link, so a link, even a dangling one, is never a
            // regular file here and stays taken.
            const auto status = std::filesystem::symlink_status(path, statusError);
            // With no replaceable test, an existing file is never replaced.
            replacesEarlierFile = !statusError &&
                                  status.type() == std::filesystem::file_type::regular &&
                                  replaceable && replaceable(path);
            return !replacesEarlierFile;
        });
    if (chosen.error == 0 && !chosen.reservation.Held() && !replacesEarlierFile) {
        // Every numbered variant was taken.
        chosen.error = EEXIST;
    }
    return chosen;
}

} // namespace tvx
