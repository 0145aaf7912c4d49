#pragma once
// A preset as a user would make it for the test host: the settings record edited field by field,
// by the names the settings object gives its fields (a whole record comes from the desktop
// program's identifier, DecodeParamsId).

#include "core/model/tvxOS.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tvx::testhost {

// Sets one persisted field of `record` from text ("codecKind", "7"); false with a reason when
// the field is unknown or the text is not a value of its type. The record is not stamped.
bool SetRecordField(tvxOS& record, const std::string& field, const std::string& text,
                    std::string& error);

// Every field SetRecordField knows, for the usage text.
std::string RecordFieldNames();

} // namespace tvx::testhost
