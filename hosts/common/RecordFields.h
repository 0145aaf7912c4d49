#pragma once
// A preset as a user would make it for the test host: the settings record edited field by field,
// by the names the settings object gives its fields, or taken whole from the desktop program's
// identifier.

#include "core/model/tvxOS.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tvx::testhost {

// Sets one persisted field of `record` from text ("codecKind", "7"); false with a reason when
// the field is unknown or the text is not a value of its type. The record is not stamped.
bool SetRecordField(tvxOS& record, const std::string& field, const std::string& text,
                    std::string& error);

// The record bytes of a desktop program identifier (standard base64); false when it is not one.
bool DecodeParamsId(const std::string& identifier, std::vector<std::uint8_t>& bytes);

// Every field SetRecordField knows, for the usage text.
std::string RecordFieldNames();

} // namespace tvx::testhost
