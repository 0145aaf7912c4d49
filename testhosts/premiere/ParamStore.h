#pragma once
// The host's store of an exporter's parameters: the tree it defined (groups and parameters in
// definition order), their values, value lists, names, tooltips and the buttons' private data.
// The host keeps it with the preset, so a test can reload a stored preset into it.

#include "hostapi/premiere/ExporterParams.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tvx::pprohost {

struct StoredParam {
    bool isGroup = false;
    std::string identifier;
    std::string parent;
    std::u16string name;
    std::u16string tooltip;
    ppro::int32 groupFlags[3] = {0, 0, 0};
    ppro::int32 paramType = 0;
    ppro::int32 flags = 0;
    ppro::ParamValues values{}; // arbData always null here: the bytes live in `arb`
    bool hasArb = false;
    std::vector<std::uint8_t> arb;
    std::vector<std::pair<ppro::ParamValueCell, std::u16string>> valueList;
};

class ParamStore {
public:
    StoredParam* Find(const std::string& identifier);
    const StoredParam* Find(const std::string& identifier) const;
    const std::vector<StoredParam>& Entries() const { return entries_; }

    // The calls of the parameter suite; each answers a host result code.
    ppro::PrResult AddMultiGroup(ppro::int32& outIndex);
    ppro::PrResult AddGroup(ppro::int32 groupIndex, const std::string& parent,
                            const std::string& identifier, std::u16string name,
                            const ppro::int32 (&flags)[3]);
    ppro::PrResult AddParam(ppro::int32 groupIndex, const std::string& parent,
                            const ppro::ParamDefinition& definition);

    // Sets a parameter's value as a user would in the export settings, from text: an integer,
    // a float, ticks, or "N/D" for a ratio, by the parameter's type. False when it cannot.
    bool SetFromText(const std::string& identifier, const std::string& text, std::string& error);

    // A readable dump of the whole tree: one line per group or parameter, then its value list.
    std::string Dump() const;

    ppro::int32 paramsVersion = -1;
    int endDefinitionsCalls = 0;

private:
    std::vector<StoredParam> entries_;
    ppro::int32 multiGroups_ = 0;
};

std::string FormatCell(ppro::int32 paramType, const ppro::ParamValueCell& cell);

} // namespace tvx::pprohost
