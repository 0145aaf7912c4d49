/*
 * Builds the desktop host's start record, its narrow description text and the result line that
 * carries both.
 */
#include "desktop/DesktopResult.h"

#include "core/model/CodecTables.h"

#include <wx/strconv.h>

tvxOS MakeDesktopStartRecord() {
    tvxOS record;
    // The reset and valid slots are set before tvxOS_SetDefaults runs, and reset is cleared
    // afterwards. Container and host kind are then written over the defaults.
    record.Set(tvxOS::SlotRecordReset, 1);
    record.Set(tvxOS::SlotRecordValid, 1);
    tvxOS_SetDefaults(record);
    record.Set(tvxOS::SlotRecordReset, 0);
    record.Set(tvxOS::SlotContainer, 2);
    record.Set(tvxOS::SlotHostKind, kHostDesktop);
    return record;
}

std::string NarrowDescription(const wxString& summary) {
    const wxScopedCharBuffer narrow = summary.mb_str(*wxConvCurrent);
    // A text the conversion cannot represent comes back without data (or empty).
    if (narrow.data() == nullptr)
        return {};
    return std::string(narrow.data(), narrow.length());
}

// Inserts the identifier and the description unchanged between single quotes, in a fixed key
// order.
std::string DesktopResultLine(const std::string& identifier, const std::string& description) {
    return "{'encoding_params_id' : '" + identifier + "','encoding_params_description' : '" +
           description + "'}";
}
