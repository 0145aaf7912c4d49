#pragma once

// The names of the files a render makes beside its output (report files, temporary audio and
// video, the encode log) come from the output's name. Such a name must fit the file system even
// when the output's own name nearly fills it, and must never be a file the render did not make:
// a user's file of that name stays as it is and the render takes a numbered variant. The one
// exception is a file the caller accepts as its own kind from an earlier render of the same output
// (the encode log), which is replaced. A name is reserved as it is chosen (the file is created
// there), so that two renders running at once never choose the same one.

#include "platform/FileReservation.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace tvx {

// `base` + `mark` + `suffix` ("clip.mov" + "" + ".audio.wav"), within `limit` bytes. A base too
// long for that is cut (at a character boundary) and ends in "~" and a hash of the whole base, so
// that two long bases that share their beginning still give two names.
std::string FitFileName(std::string_view base, std::string_view mark, std::string_view suffix,
                        size_t limit);

// The first of "<folder>/<base><suffix>", "<folder>/<base>-1<suffix>", "-2"... (each fitted to
// `limit`) that `taken` says is free; the last one tried (number 10000) when none is.
std::string UnusedDerivedPath(const std::string& folder, std::string_view base,
                              std::string_view suffix, size_t limit,
                              const std::function<bool(const std::string&)>& taken);

// A derived name chosen in the real file system, and how.
struct ReservedDerivedPath {
    std::string path;
    // Holds the file made at `path`; nothing when the name holds an earlier file `replaceable`
    // accepted, or when no name could be had.
    FileReservation reservation;
    // The system error that stopped the search (the folder takes no new file, say); 0 when a
    // name was found.
    int error = 0;
};

// The first free name in the real file system, reserved: a path is taken when anything exists
// there (a dangling link too), free when this call could create its file, and the limit is the
// folder's file-system limit. A regular file `replaceable` accepts is free too, without a
// reservation: a file of the same kind that an earlier render of the same output made, which this
// render replaces rather than adding a number (no other render can choose that name while the
// output is claimed). A reserved file holds `opening`.
ReservedDerivedPath
ReserveDerivedPathOnDisk(const std::string& folder, std::string_view base, std::string_view suffix,
                         const std::function<bool(const std::string&)>& replaceable = {},
                         std::string_view opening = {});

} // namespace tvx
