#pragma once

#include <wx/string.h>

namespace tvx {

// The " -ffreport file=..." option that makes an encoder child write its report next to the
// output, or empty. The encoder reads the value as key=value pairs, so the path's own "\", ":"
// and "'" are escaped and "%" (its file-name template character) is doubled.
wxString BuildReportFileOption(const wxString& reportPath);

} // namespace tvx
