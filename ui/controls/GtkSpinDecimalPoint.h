#pragma once

class wxSpinCtrlDouble;

namespace tvx {

// Makes `box` show its number with "." as decimal point whatever the process's LC_NUMERIC, and
// read typed text with "." or "," as decimal point. GTK's spin button formats and reads through
// the C library's locale and filters keys by its decimal point, so under a host that switched to
// a comma locale it would show "0,700" and refuse the "." our users type; the toolkit offers no
// formatter of its own for a real spin box. Users of comma locales type "12,5" out of habit, and
// these numbers have no thousands separator, so the comma is read as the decimal point.
void ShowDecimalPoint(wxSpinCtrlDouble& box);

} // namespace tvx
