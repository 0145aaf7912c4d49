/*
 * Keeps an exporter's parameter tree as one flat vector in definition order, searched linearly by
 * identifier. AddMultiGroup hands out the group indices that AddGroup and AddParam must be given.
 * Groups may hang under kParamTopGroup or under another group, and parameters only under a stored
 * group. SetFromText parses user text by the parameter's type, and Dump uses FormatCell to print
 * one line per entry plus its value list.
 */
#include "testhosts/premiere/ParamStore.h"

#include "core/util/TextConversion.h"
#include "core/util/Utf16Buffer.h"
#include "testhosts/common/OptionValues.h"

#include <cstdio>
#include <cstring>

namespace tvx::pprohost {

using namespace ppro;
using testhost::ParseInt;

namespace {

// These are host result codes for a parent or group index that does not exist, and for an
// identifier already in use.
constexpr PrResult kNotFound = -1002; // ours: no such parameter or group
constexpr PrResult kDuplicate = -1003;

std::string Quoted(const std::u16string& text) {
    return "\"" + Utf16ToUtf8(text) + "\"";
}

} // namespace

// The first match is the only one, because AddGroup and AddParam refuse duplicate identifiers.
StoredParam* ParamStore::Find(const std::string& identifier) {
    for (auto& e : entries_) {
        if (e.identifier == identifier) {
            return &e;
        }
    }
    return nullptr;
}

const StoredParam* ParamStore::Find(const std::string& identifier) const {
    // The const overload reuses the non-const search, which only reads.
    return const_cast<ParamStore*>(this)->Find(identifier);
}

PrResult ParamStore::AddMultiGroup(int32& outIndex) {
    // Indices run 0, 1, 2 and so on, and this call never fails.
    outIndex = multiGroups_++;
    return kResultNone;
}

PrResult ParamStore::AddGroup(int32 groupIndex, const std::string& parent,
                              const std::string& identifier, std::u16string name,
                              const int32 (&flags)[3]) {
    // The index must be one that AddMultiGroup has handed out; it is checked but not stored.
    if (groupIndex < 0 || groupIndex >= multiGroups_) {
        return kNotFound;
    }
    if (Find(identifier) != nullptr) {
        return kDuplicate;
    }
    // kParamTopGroup is the only parent that need not exist as an entry; any other parent must be
    // a stored group.
    if (parent != kParamTopGroup && (Find(parent) == nullptr || !Find(parent)->isGroup)) {
        return kNotFound;
    }
    StoredParam group;
    group.isGroup = true;
    group.identifier = identifier;
    group.parent = parent;
    group.name = std::move(name);
    // flags is a reference to an array, so sizeof copies all three int32 values.
    std::memcpy(group.groupFlags, flags, sizeof(flags));
    entries_.push_back(std::move(group));
    return kResultNone;
}

PrResult ParamStore::AddParam(int32 groupIndex, const std::string& parent,
                              const ParamDefinition& definition) {
    if (groupIndex < 0 || groupIndex >= multiGroups_) {
        return kNotFound;
    }
    // The identifier may fill all kParamIdentifierChars without a terminator, so strnlen bounds
    // the read.
    const std::string identifier(definition.identifier,
                                 strnlen(definition.identifier, kParamIdentifierChars));
    if (Find(identifier) != nullptr) {
        return kDuplicate;
    }
    const StoredParam* group = Find(parent);
    // Unlike AddGroup, there is no kParamTopGroup exception here: a parameter's parent must be a
    // stored group entry.
    if (group == nullptr || !group->isGroup) {
        return kNotFound;
    }
    StoredParam param;
    param.identifier = identifier;
    param.parent = parent;
    param.paramType = definition.paramType;
    param.flags = definition.flags;
    param.values = definition.paramValues;
    // The bytes are copied into arb, so the store never holds the exporter's pointer. The size is
    // then taken from the copy, which makes it 0 when the pointer was null even if a size was
    // given.
    param.values.arbData = nullptr;
    if (definition.paramValues.arbData != nullptr && definition.paramValues.arbDataSize > 0) {
        const auto* bytes = static_cast<const std::uint8_t*>(definition.paramValues.arbData);
        param.arb.assign(bytes, bytes + definition.paramValues.arbDataSize);
        param.hasArb = true;
    }
    param.values.arbDataSize = static_cast<int32>(param.arb.size());
    entries_.push_back(std::move(param));
    return kResultNone;
}

bool ParamStore::SetFromText(const std::string& identifier, const std::string& text,
                             std::string& error) {
    StoredParam* p = Find(identifier);
    if (p == nullptr || p->isGroup) {
        error = "no exporter parameter named " + identifier;
        return false;
    }
    ParamValueCell& cell = p->values.value;
    switch (p->paramType) {
    case kParamTypeBool:
    // A bool is parsed as an integer, so any 32-bit value is accepted, not only 0 or 1.
    case kParamTypeInt: {
        int64 v = 0;
        if (!ParseInt(text, v) || v < INT32_MIN || v > INT32_MAX) {
            error = identifier + " takes an integer, not " + text;
            return false;
        }
        cell.intValue = static_cast<int32>(v);
        return true;
    }
    // Ticks take any value ParseInt accepts, with no further range check.
    case kParamTypeTicksFrameRate: {
        int64 v = 0;
        if (!ParseInt(text, v)) {
            error = identifier + " takes a frame duration in ticks, not " + text;
            return false;
        }
        cell.timeValue = v;
        return true;
    }
    case kParamTypeFloat: {
        char* end = nullptr;
        // strtod must consume the whole text. For example, "1.5x" and "" are refused, while
        // leading whitespace is skipped by strtod.
        const double v = std::strtod(text.c_str(), &end);
        if (text.empty() || end != text.c_str() + text.size()) {
            error = identifier + " takes a number, not " + text;
            return false;
        }
        cell.floatValue = v;
        return true;
    }
    case kParamTypeRatio: {
        const auto slash = text.find('/');
        int64 n = 0;
        int64 d = 0;
        // The ratio needs a slash with an integer on each side. For example, "30000/1001" gives
        // {30000, 1001}.
        if (slash == std::string::npos || !ParseInt(text.substr(0, slash), n) ||
            !ParseInt(text.substr(slash + 1), d)) {
            error = identifier + " takes a ratio N/D, not " + text;
            return false;
        }
        cell.ratioValue = {static_cast<int32>(n), static_cast<int32>(d)};
        return true;
    }
    // Any other parameter type cannot be set from text.
    default:
        error = identifier + " holds no value a user can set";
        return false;
    }
}

// Bool, int and every other type not listed fall to the integer case.
std::string FormatCell(int32 paramType, const ParamValueCell& cell) {
    char text[64];
    switch (paramType) {
    case kParamTypeFloat:
        std::snprintf(text, sizeof text, "%g", cell.floatValue);
        break;
    case kParamTypeTicksFrameRate:
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(cell.timeValue));
        break;
    case kParamTypeRatio:
        std::snprintf(text, sizeof text, "%d/%d", cell.ratioValue.numerator,
                      cell.ratioValue.denominator);
        break;
    default:
        std::snprintf(text, sizeof text, "%d", cell.intValue);
        break;
    }
    return text;
}

std::string ParamStore::Dump() const {
    std::string out;
    for (const auto& e : entries_) {
        if (e.isGroup) {
            out += "group " + e.identifier + " parent=" + e.parent + " name=" + Quoted(e.name) +
                   " flags=" + std::to_string(e.groupFlags[0]) + "," +
                   std::to_string(e.groupFlags[1]) + "," + std::to_string(e.groupFlags[2]) + "\n";
            continue;
        }
        out += "param " + e.identifier + " parent=" + e.parent +
               " type=" + std::to_string(e.paramType) + " flags=" + std::to_string(e.flags);
        // A button shows the size of its held bytes in place of min, max and value.
        if (e.paramType == kParamTypeButton) {
            out += " arb=" + std::to_string(e.arb.size());
        } else {
            out += " min=" + FormatCell(e.paramType, e.values.rangeMin) +
                   " max=" + FormatCell(e.paramType, e.values.rangeMax) +
                   " value=" + FormatCell(e.paramType, e.values.value);
        }
        out += " disabled=" + std::to_string(e.values.disabled) +
               " hidden=" + std::to_string(e.values.hidden) + " name=" + Quoted(e.name);
        if (!e.tooltip.empty()) {
            out += " tooltip=" + Quoted(e.tooltip);
        }
        out += "\n";
        // Value-list entries follow their parameter's line, indented two spaces and formatted by
        // the parameter's type.
        for (const auto& [cell, text] : e.valueList) {
            out += "  value " + FormatCell(e.paramType, cell) + " " + Quoted(text) + "\n";
        }
    }
    return out;
}

} // namespace tvx::pprohost
