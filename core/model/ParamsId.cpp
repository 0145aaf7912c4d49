/*
 * Converts a settings record to and from its base64 identifier text with the wxWidgets base64
 * routines; decoding returns raw bytes and leaves judging them to the caller.
 */
#include "core/model/ParamsId.h"

#include <wx/base64.h>

std::string EncodeParamsId(const tvxOS& record) {
    return wxBase64Encode(record.data(), tvxOS::Size).ToStdString();
}

bool DecodeParamsId(std::string_view identifier, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    if (identifier.empty())
        return false;
    const wxMemoryBuffer decoded =
        wxBase64Decode(identifier.data(), identifier.size(), wxBase64DecodeMode_Strict);
    // Strict decoding gives an empty buffer for malformed text, so this check also rejects it.
    if (decoded.GetDataLen() == 0)
        return false;
    const auto* data = static_cast<const std::uint8_t*>(decoded.GetData());
    bytes.assign(data, data + decoded.GetDataLen());
    return true;
}
