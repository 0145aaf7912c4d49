#pragma once

#include <cstddef>
#include <wx/string.h>

// Fills a fixed-size narrow buffer with the UTF-8 form of `text`: at most size - 1 bytes, never
// a partial character, the rest zero, so the buffer always ends in 0. A size of 0 writes nothing.
void CopyToCharBuffer(const wxString& text, char* buffer, size_t size);
