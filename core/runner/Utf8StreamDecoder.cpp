#include "core/runner/Utf8StreamDecoder.h"

#include <cstdint>

namespace tvx {
namespace {

constexpr wchar_t kReplacement = 0xFFFD;

// Length of the sequence a lead byte starts, 0 for a byte that cannot start one.
size_t SequenceLength(uint8_t lead) {
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// Whether byte may follow at position index of a sequence starting with lead: the second byte
// is narrowed to exclude overlong forms, surrogates and code points above U+10FFFF.
bool ValidContinuation(uint8_t lead, size_t index, uint8_t byte) {
    if ((byte & 0xC0) != 0x80)
        return false;
    if (index != 1)
        return true;
    switch (lead) {
    case 0xE0:
        return byte >= 0xA0;
    case 0xED:
        return byte <= 0x9F;
    case 0xF0:
        return byte >= 0x90;
    case 0xF4:
        return byte <= 0x8F;
    default:
        return true;
    }
}

} // namespace

wxString Utf8StreamDecoder::Decode(const char* bytes, size_t count) {
    std::string data;
    data.reserve(pending.size() + count);
    data.append(pending);
    data.append(bytes, count);
    pending.clear();

    std::wstring out;
    out.reserve(data.size());
    size_t i = 0;
    while (i < data.size()) {
        const auto lead = static_cast<uint8_t>(data[i]);
        const size_t length = SequenceLength(lead);
        if (length == 0) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        if (length == 1) {
            out.push_back(static_cast<wchar_t>(lead));
            ++i;
            continue;
        }
        size_t valid = 1;
        while (valid < length && i + valid < data.size() &&
               ValidContinuation(lead, valid, static_cast<uint8_t>(data[i + valid])))
            ++valid;
        if (valid < length && i + valid == data.size()) {
            // Cut by the end of this read: the rest comes with the next one.
            pending.assign(data, i, valid);
            break;
        }
        if (valid < length) {
            // A broken sequence stands for one replacement; decoding resumes at the byte that
            // broke it.
            out.push_back(kReplacement);
            i += valid;
            continue;
        }
        uint32_t codePoint = lead & (0xFF >> (length + 1));
        for (size_t k = 1; k < length; ++k)
            codePoint = (codePoint << 6) | (static_cast<uint8_t>(data[i + k]) & 0x3F);
        out.push_back(static_cast<wchar_t>(codePoint));
        i += length;
    }
    return wxString(out);
}

wxString Utf8StreamDecoder::Flush() {
    wxString rest;
    if (!pending.empty())
        rest = wxString(kReplacement);
    pending.clear();
    return rest;
}

} // namespace tvx
