/*
 * Turns the update archive into a build number: ReadLatestBuildFromArchive steps through the zip's
 * entries to the named one, copies its first bytes into the caller's buffer and passes them to
 * ParseLatestBuild, which reads their leading decimal number.
 */
#include "ui/update/LatestBuild.h"

#include <limits>
#include <memory>
#include <wx/log.h>
#include <wx/zipstrm.h>

std::uint32_t ParseLatestBuild(std::string_view text) {
    size_t at = 0;
    // Tab, line feed, vertical tab, form feed and carriage return all count as blanks here.
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r')))
        ++at;
    std::uint64_t value = 0;
    bool digits = false;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        digits = true;
        value = value * 10 + static_cast<std::uint64_t>(text[at] - '0');
        // Checked after each digit, while the 64-bit value can still hold it: "4294967295" gives
        // that number, "4294967296" gives 0.
        if (value > std::numeric_limits<std::uint32_t>::max())
            return 0;
    }
    return digits ? static_cast<std::uint32_t>(value) : 0;
}

std::uint32_t ReadLatestBuildFromArchive(wxInputStream& archive, const wxString& entryName,
                                         char* buffer, std::size_t bufferSize,
                                         const std::function<bool()>& keepRunning) {
    // A damaged or foreign archive is no error for the user: the check is silent.
    wxLogNull quiet;
    wxZipInputStream zip(archive);
    // A cancel is seen between entries, before the next one is opened.
    while (keepRunning()) {
        std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry());
        if (!entry)
            return 0;
        if (entry->IsDir() || entry->GetName(wxPATH_NATIVE) != entryName)
            continue;
        if (!zip.CanRead())
            return 0;
        // The entry is a few digits; a larger one is read no further than the buffer.
        std::size_t filled = 0;
        while (filled < bufferSize) {
            // Read may deliver fewer bytes than asked, so the loop refills until the entry ends or
            // the buffer is full.
            zip.Read(buffer + filled, bufferSize - filled);
            const std::size_t got = zip.LastRead();
            if (got == 0)
                break;
            filled += got;
        }
        return ParseLatestBuild(std::string_view(buffer, filled));
    }
    return 0;
}
