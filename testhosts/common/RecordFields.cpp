/*
 * Sets one field of a tvxOS settings record from text, chosen by name. kFields ties each name to
 * its slot and to how its text is read. SetRecordField finds the row, parses the text by that type
 * and stores it with Set or SetDouble. RecordFieldNames lists the names in table order.
 */
#include "testhosts/common/RecordFields.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>

namespace tvx::testhost {

namespace {

// How a field's text is read: a 32-bit signed integer, an unsigned 64-bit integer, exactly "0" or
// "1", or a finite real.
enum class FieldType { Int32, UInt64, Switch, Double };

struct RecordField {
    const char* name;
    tvxOS::Slot slot;
    FieldType type;
};

// The persisted fields of the settings object, by name.
constexpr std::array<RecordField, 30> kFields = {{
    {"recordReset", tvxOS::SlotRecordReset, FieldType::Switch},
    {"container", tvxOS::SlotContainer, FieldType::Int32},
    {"codecKind", tvxOS::SlotCodecKind, FieldType::Int32},
    {"streaming", tvxOS::SlotStreaming, FieldType::Switch},
    {"reservedSwitch", tvxOS::SlotReservedSwitch, FieldType::Int32},
    {"h264Profile", tvxOS::SlotH264Profile, FieldType::Int32},
    {"quality", tvxOS::SlotQuality, FieldType::UInt64},
    {"rateMode", tvxOS::SlotRateMode, FieldType::Int32},
    {"bitrateMbps", tvxOS::SlotBitrateMbps, FieldType::Double},
    {"speed", tvxOS::SlotSpeed, FieldType::UInt64},
    {"alphaDepth8", tvxOS::SlotAlphaDepth8, FieldType::Switch},
    {"hapSnappy", tvxOS::SlotHapSnappy, FieldType::Switch},
    {"hapChunks", tvxOS::SlotHapChunks, FieldType::UInt64},
    {"hostKind", tvxOS::SlotHostKind, FieldType::Int32},
    {"fileSizeGB", tvxOS::SlotFileSizeGB, FieldType::Double},
    {"tune", tvxOS::SlotTune, FieldType::Int32},
    {"gop", tvxOS::SlotGop, FieldType::UInt64},
    {"audioCodec", tvxOS::SlotAudioCodec, FieldType::Int32},
    {"vrMode", tvxOS::SlotVrMode, FieldType::Int32},
    {"hapDxtEncoder", tvxOS::SlotHapDxtEncoder, FieldType::Int32},
    {"bitDepth", tvxOS::SlotBitDepth, FieldType::Int32},
    {"colorRange", tvxOS::SlotColorRange, FieldType::Int32},
    {"chroma", tvxOS::SlotChroma, FieldType::Int32},
    {"gifDownscaleStep", tvxOS::SlotGifDownscaleStep, FieldType::UInt64},
    {"gifColorsStep", tvxOS::SlotGifColorsStep, FieldType::UInt64},
    {"hevcTagHvc1", tvxOS::SlotHevcTagHvc1, FieldType::Switch},
    {"audioKbps", tvxOS::SlotAudioKbps, FieldType::UInt64},
    {"workflowRenderMarkers", tvxOS::SlotWorkflowRenderMarkers, FieldType::Switch},
    {"workflowRemoveDuplicateMarkers", tvxOS::SlotWorkflowRemoveDuplicateMarkers,
     FieldType::Switch},
    {"recordValid", tvxOS::SlotRecordValid, FieldType::Switch},
}};

// The whole text as type T, within T's own range, so "-1" fails for an unsigned 64-bit value and
// "3000000000" fails for a 32-bit one.
template <class T> bool ParseWhole(std::string_view text, T& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc() && p == end;
}

} // namespace

bool SetRecordField(tvxOS& record, const std::string& field, const std::string& text,
                    std::string& error) {
    // Names are matched exactly, by a linear search through the table.
    for (const RecordField& f : kFields) {
        if (field != f.name) {
            continue;
        }
        switch (f.type) {
        case FieldType::Int32: {
            std::int32_t v = 0;
            if (!ParseWhole(text, v)) {
                // Each break leaves the switch for the shared error below.
                break;
            }
            // Negative values are sign-extended: -1 is stored with all 64 bits set.
            record.Set(f.slot, std::uint64_t(std::int64_t(v)));
            return true;
        }
        case FieldType::UInt64: {
            std::uint64_t v = 0;
            if (!ParseWhole(text, v)) {
                break;
            }
            record.Set(f.slot, v);
            return true;
        }
        case FieldType::Switch: {
            // Only these two spellings count; "true" or "01" fail.
            if (text != "0" && text != "1") {
                break;
            }
            record.Set(f.slot, text == "1" ? 1 : 0);
            return true;
        }
        case FieldType::Double: {
            char* end = nullptr;
            // errno is cleared so that a range error such as "1e400" can be seen.
            errno = 0;
            const double v = std::strtod(text.c_str(), &end);
            if (text.empty() || end != text.c_str() + text.size() || errno != 0 ||
                !std::isfinite(v)) {
                break;
            }
            record.SetDouble(f.slot, v);
            return true;
        }
        }
        // Reached only when the name matched but the text did not parse.
        error = "\"" + text + "\" is not a value of " + field;
        return false;
    }
    error = "the settings have no field \"" + field + "\"";
    return false;
}

// The names separated by single spaces, with none before the first.
std::string RecordFieldNames() {
    std::string out;
    for (const RecordField& f : kFields) {
        out += out.empty() ? "" : " ";
        out += f.name;
    }
    return out;
}

} // namespace tvx::testhost
