#include "core/session/ReportFileOption.h"

#include "core/util/Quote.h"

namespace tvx {

wxString BuildReportFileOption(const wxString& reportPath) {
    wxString escaped = reportPath;
    // The order matters: the backslashes that the later steps add must not be doubled again.
    escaped.Replace(wxT("\\"), wxT("\\\\"));
    escaped.Replace(wxT(":"), wxT("\\:"));
    escaped.Replace(wxT("%"), wxT("%%"));
    escaped.Replace(wxT("'"), wxT("\\'"));
    if (escaped.empty())
        return wxString();
    escaped += wxT(":level=48");
    return wxT(" -ffreport file=") + Quote(escaped);
}

} // namespace tvx
