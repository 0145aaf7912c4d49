#pragma once

#include <string>
#include <utility>
#include <vector>
#include <wx/mstream.h>
#include <wx/zipstrm.h>

namespace tvx::test::dialog {

struct ZipItem {
    std::string name; // ending in "/" for a folder
    std::string content;
};

// A zip archive built in memory with the toolkit's writer, entries in the order given.
inline std::string BuildZip(const std::vector<ZipItem>& items) {
    wxMemoryOutputStream memory;
    {
        wxZipOutputStream zip(memory);
        for (const ZipItem& item : items) {
            if (!item.name.empty() && item.name.back() == '/') {
                zip.PutNextDirEntry(wxString::FromUTF8(item.name));
                continue;
            }
            zip.PutNextEntry(wxString::FromUTF8(item.name));
            zip.Write(item.content.data(), item.content.size());
        }
        zip.Close();
    }
    std::string bytes(memory.GetSize(), '\0');
    memory.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

} // namespace tvx::test::dialog
