#include "ui/controls/GtkSpinDecimalPoint.h"

#include "ui/controls/SliderScale.h"

#include <charconv>
#include <cstring>
#include <gtk/gtk.h>
#include <optional>
#include <wx/spinctrl.h>

namespace {

// Fixed notation of the largest double (309 digits) with GTK's most decimals (20), a sign, the
// point and the terminating zero.
constexpr std::size_t kTextCapacity = 336;

// Replaces GTK's locale-bound printf: the same fixed notation with the spin button's decimals.
gboolean WriteWithPoint(GtkSpinButton* button, gpointer) {
    const double value = gtk_adjustment_get_value(gtk_spin_button_get_adjustment(button));
    char text[kTextCapacity];
    const auto [end, error] =
        std::to_chars(text, text + sizeof text - 1, value, std::chars_format::fixed,
                      static_cast<int>(gtk_spin_button_get_digits(button)));
    if (error != std::errc{})
        return FALSE;
    *end = '\0';
    // Setting equal text would still raise a text change, which the control reports as typing.
    if (std::strcmp(text, gtk_entry_get_text(GTK_ENTRY(button))) != 0)
        gtk_entry_set_text(GTK_ENTRY(button), text);
    return TRUE;
}

// Replaces GTK's locale-bound strtod with the typing path's reading (ReadRealSpinText): 0 when
// the text holds no number, an input error when anything follows it. The spin button then
// brings the number into its range itself.
gint ReadWithPoint(GtkSpinButton* button, gdouble* newValue, gpointer) {
    const std::optional<tvx::RealSpinReading> reading =
        tvx::ReadRealSpinText(gtk_entry_get_text(GTK_ENTRY(button)));
    *newValue = reading ? reading->value : 0.0;
    return reading && reading->wholeText ? TRUE : GTK_INPUT_ERROR;
}

} // namespace

namespace tvx {

void ShowDecimalPoint(wxSpinCtrlDouble& box) {
    GtkWidget* widget = box.GetHandle();
    if (widget == nullptr || !GTK_IS_SPIN_BUTTON(widget))
        return;
    auto* button = GTK_SPIN_BUTTON(widget);
    // The numeric filter admits only the locale's decimal point; what the text means is decided
    // by the reader above and by the control's own parse while typing.
    gtk_spin_button_set_numeric(button, FALSE);
    g_signal_connect(button, "output", G_CALLBACK(WriteWithPoint), nullptr);
    g_signal_connect(button, "input", G_CALLBACK(ReadWithPoint), nullptr);
}

} // namespace tvx
