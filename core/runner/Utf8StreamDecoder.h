#pragma once

#include <cstddef>
#include <string>
#include <wx/string.h>

namespace tvx {

// Decodes the encoder's output, which arrives in reads of arbitrary size: a multi-byte character
// cut by a read boundary is kept back and completed by the next read; bytes that are not UTF-8
// become U+FFFD, so a stray byte never swallows the text after it.
class Utf8StreamDecoder {
public:
    // Decodes bytes, prefixed by what the previous call kept back.
    wxString Decode(const char* bytes, size_t count);
    // Whatever is still kept back, as replacement characters (the stream ended mid-character).
    wxString Flush();

private:
    std::string pending;
};

} // namespace tvx
