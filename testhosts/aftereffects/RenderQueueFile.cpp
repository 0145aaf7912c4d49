/*
 * Reads and writes the render queue as text: a header line, then an "item" line opening each
 * queued item, followed by its "args", "comment" and one "ours" or "other" line per output module.
 * Field wraps raw bytes as '=' plus base64 and ReadField undoes it, so saved values load back byte
 * for byte. ParseLine attaches every record after an "item" line to the latest item, so record
 * order matters. Loading also refuses output paths that fail the UTF-16 name check.
 */
#include "testhosts/aftereffects/RenderQueueFile.h"

#include "testhosts/common/Utf16Names.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <wx/base64.h>

namespace tvx::aehost {

namespace {

// The first line must equal this exactly, or LoadRenderQueue refuses the file.
constexpr const char* kHeader = "tvx-ae-queue 1";

std::string Field(const void* bytes, std::size_t size) {
    return "=" + wxBase64Encode(bytes, size).ToStdString();
}
std::string Field(const std::string& text) {
    return Field(text.data(), text.size());
}

// A lone '=' reads as no bytes. A word without the leading '=' is refused, and so is a longer word
// that strict decoding turns into nothing.
bool ReadField(std::istream& words, std::vector<std::uint8_t>& bytes) {
    std::string word;
    if (!(words >> word) || word.empty() || word[0] != '=') {
        return false;
    }
    size_t errorAt = 0;
    const wxMemoryBuffer decoded =
        wxBase64Decode(word.data() + 1, word.size() - 1, wxBase64DecodeMode_Strict, &errorAt);
    if (word.size() > 1 && decoded.GetDataLen() == 0) {
        return false;
    }
    const auto* data = static_cast<const std::uint8_t*>(decoded.GetData());
    bytes.assign(data, data + decoded.GetDataLen());
    return true;
}

bool ReadField(std::istream& words, std::string& text) {
    std::vector<std::uint8_t> bytes;
    if (!ReadField(words, bytes)) {
        return false;
    }
    text.assign(bytes.begin(), bytes.end());
    return true;
}

// Returns false for a blank line, an unknown record kind, or any record but "item" before the
// first item.
bool ParseLine(const std::string& line, RenderQueueFile& queue) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "item") {
        queue.items.emplace_back();
        return true;
    }
    if (queue.items.empty()) {
        return false;
    }
    QueuedItem& item = queue.items.back();
    if (kind == "args") {
        // Skips blanks, then stops at the end of the line, so a bare "args" gives an empty
        // argument list.
        while (words >> std::ws, !words.eof()) {
            std::string arg;
            if (!ReadField(words, arg)) {
                return false;
            }
            item.renderArgs.push_back(arg);
        }
        return true;
    }
    if (kind == "comment") {
        return ReadField(words, item.comment);
    }
    // A module is appended only after all its fields are read, so a bad line never leaves a
    // half-filled module in the item.
    QueuedModule module;
    if (kind == "ours") {
        module.ours = true;
        // The container is a bare word, not base64; only "mov" and "mp4" pass.
        words >> module.container;
        return (module.container == "mov" || module.container == "mp4") &&
               ReadField(words, module.outputPath) && ReadField(words, module.options) &&
               (item.modules.push_back(module), true);
    }
    if (kind == "other") {
        module.ours = false;
        return ReadField(words, module.format) && ReadField(words, module.info) &&
               (item.modules.push_back(module), true);
    }
    return false;
}

} // namespace

bool LoadRenderQueue(const std::string& path, RenderQueueFile& queue, std::string& error) {
    // Cleared first, so a missing file loads as an empty queue.
    queue = {};
    std::error_code ignored;
    if (!std::filesystem::exists(path, ignored)) {
        return true;
    }
    std::ifstream in(path, std::ios::binary);
    std::string line;
    if (!in || !std::getline(in, line) || line != kHeader) {
        error = path + " is not a render queue of tvx-ae-host";
        return false;
    }
    int number = 1;
    while (std::getline(in, line)) {
        ++number;
        if (!ParseLine(line, queue)) {
            error = path + ":" + std::to_string(number) + ": not a line of a render queue";
            return false;
        }
    }
    // The first output path with a problem ends the load with that reason.
    for (const QueuedItem& item : queue.items) {
        for (const QueuedModule& m : item.modules) {
            error = testhost::Utf16NameProblem(path + ": an output path", m.outputPath);
            if (!error.empty())
                return false;
        }
    }
    return true;
}

bool SaveRenderQueue(const std::string& path, const RenderQueueFile& queue, std::string& error) {
    std::ostringstream out;
    out << kHeader << "\n";
    for (const QueuedItem& item : queue.items) {
        out << "item\nargs";
        for (const std::string& arg : item.renderArgs) {
            out << " " << Field(arg);
        }
        // The comment line is written even when the comment is empty, so each item has exactly one
        // args line and one comment line.
        out << "\ncomment " << Field(item.comment) << "\n";
        for (const QueuedModule& m : item.modules) {
            if (m.ours) {
                out << "ours " << m.container << " " << Field(m.outputPath) << " "
                    << Field(m.options.data(), m.options.size()) << "\n";
            } else {
                out << "other " << Field(m.format) << " " << Field(m.info) << "\n";
            }
        }
    }
    // Writing a sibling file and renaming it over path means a failed write leaves the old queue
    // in place.
    const std::string temporary = path + ".saving";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << out.str();
        if (!file.flush()) {
            error = "cannot write " + temporary;
            return false;
        }
    }
    std::error_code failed;
    std::filesystem::rename(temporary, path, failed);
    if (failed) {
        // An attempt is made to remove the temporary file when the rename fails.
        std::filesystem::remove(temporary, failed);
        error = "cannot replace " + path;
        return false;
    }
    return true;
}

} // namespace tvx::aehost
