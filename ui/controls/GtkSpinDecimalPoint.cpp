#include "ui/controls/GtkSpinDecimalPoint.h"

#include "ui/controls/SliderScale.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <gtk/gtk.h>
#include <string_view>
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

// Replaces GTK's locale-bound strtod with the same reading: the number at the start of the text
// (with "," read as a decimal point too), 0 when there is none, an input error when anything
// follows it. The spin button then brings the number into its range as before.
gint ReadWithPoint(GtkSpinButton* button, gdouble* newValue, gpointer) {
    const std::string pointed = tvx::WithDecimalPoint(gtk_entry_get_text(GTK_ENTRY(button)));
    std::string_view text = pointed;
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "inf" and "nan" are no numbers a user meant to type; a NaN would also slip past the
    // spin button's range check.
    if (error != std::errc{} || !std::isfinite(value)) {
        *newValue = 0.0;
        return GTK_INPUT_ERROR;
    }
    *newValue = value;
    return end == text.data() + text.size() ? TRUE : GTK_INPUT_ERROR;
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
