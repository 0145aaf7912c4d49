#pragma once

// The names of the files a render makes beside its output (report files, temporary audio and
// video, the encode log) come from the output's name. Such a name must fit the file system even
// when the output's own name nearly fills it, and must never be a file the render did not make:
// a user's file of that name stays as it is and the render takes a numbered variant.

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
// `limit`) that `taken` says is free.
std::string UnusedDerivedPath(const std::string& folder, std::string_view base,
                              std::string_view suffix, size_t limit,
                              const std::function<bool(const std::string&)>& taken);

// The same in the real file system: a path is taken when anything exists there (a dangling link
// too), and the limit is the folder's file-system limit. A regular file `replaceable` accepts is
// free too: a file of the same kind that an earlier render made, which this render replaces
// rather than adding a number.
std::string
UnusedDerivedPathOnDisk(const std::string& folder, std::string_view base, std::string_view suffix,
                        const std::function<bool(const std::string&)>& replaceable = {});

} // namespace tvx
