#include "ui/controls/GtkChoiceTheme.h"

#include <cstdio>
#include <gtk/gtk.h>
#include <string>
#include <wx/choice.h>

namespace {

// The combo box keeps the name of its style class here, for its list's window.
constexpr const char* kClassKey = "tvx-choice-class";

std::string Hex(const wxColour& colour) {
    char text[8];
    std::snprintf(text, sizeof text, "%02x%02x%02x", colour.Red(), colour.Green(), colour.Blue());
    return text;
}

std::string Css(const wxColour& colour) {
    return "#" + Hex(colour);
}

// `from` moved `share` of the way towards `to`.
wxColour Between(const wxColour& from, const wxColour& to, double share) {
    const auto channel = [share](unsigned char a, unsigned char b) {
        return static_cast<unsigned char>(a + (b - a) * share + 0.5);
    };
    return wxColour(channel(from.Red(), to.Red()), channel(from.Green(), to.Green()),
                    channel(from.Blue(), to.Blue()));
}

// One class per set of colours: dialogs of hosts with other colours get sheets of their own.
std::string ClassName(const tvx::ChoiceColours& c) {
    return "tvx-choice-" + Hex(c.fill) + Hex(c.text) + Hex(c.highlight) + Hex(c.highlightText);
}

std::string StyleSheet(const std::string& name, const tvx::ChoiceColours& c) {
    const std::string fill = Css(c.fill);
    const std::string text = Css(c.text);
    const std::string edge = Css(Between(c.fill, c.text, 0.35));
    const std::string faint = Css(Between(c.fill, c.text, 0.5));
    const std::string highlight = Css(c.highlight);
    const std::string highlightText = Css(c.highlightText);
    const std::string combo = "combobox." + name;
    const std::string list = "menu." + name;
    return
        // The closed control: the button around the text area takes the whole fill.
        combo + " button { background-image: none; background-color: " + fill + "; color: " + text +
        "; border-color: " + edge +
        "; box-shadow: none; text-shadow: none; -gtk-icon-shadow: none; }\n" + combo +
        " button:hover, " + combo + " button:checked { background-color: " + fill +
        "; border-color: " + highlight + "; }\n" + combo +
        " button:disabled { background-color: " + fill + "; color: " + faint +
        "; border-color: " + edge + "; }\n" + combo + " cellview, " + combo +
        " arrow { background-color: transparent; color: inherit; }\n" +
        // The open list, its window and its scroll arrows.
        "window." + name + " { background-color: " + fill + "; }\n" + list +
        " { background-color: " + fill + "; color: " + text + "; border: 1px solid " + edge +
        "; }\n" + list + " menuitem { color: " + text + "; }\n" + list +
        " menuitem:hover { background-color: " + highlight + "; color: " + highlightText + "; }\n" +
        list + " menuitem:disabled { color: " + faint + "; }\n" + list +
        " menuitem cellview { background-color: transparent; color: inherit; }\n" + list +
        " arrow { background-color: " + fill + "; color: " + text + "; border-color: " + edge +
        "; }\n";
}

// The screen keeps one sheet per class for as long as it lives: lists of every dialog opened
// later use it again.
void EnsureStyleSheet(GdkScreen* screen, const std::string& name, const std::string& sheet) {
    if (screen == nullptr)
        return;
    const std::string key = "tvx-style-" + name;
    if (g_object_get_data(G_OBJECT(screen), key.c_str()) != nullptr)
        return;
    GtkCssProvider* provider = gtk_css_provider_new();
    GError* error = nullptr;
    // A sheet GTK cannot read is not used: the lists keep the theme's own colours, which read.
    if (!gtk_css_provider_load_from_data(provider, sheet.c_str(), -1, &error)) {
        if (error != nullptr)
            g_error_free(error);
        g_object_unref(provider);
        return;
    }
    gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_set_data_full(G_OBJECT(screen), key.c_str(), provider, g_object_unref);
}

void AddClass(GtkWidget* widget, const char* name) {
    if (widget != nullptr)
        gtk_style_context_add_class(gtk_widget_get_style_context(widget), name);
}

// The list is a menu in a window of its own, made by the combo box and reached through its
// accessible object (GTK offers no other way to it); the class goes on both.
void MarkList(GtkComboBox* combo) {
    const auto* name = static_cast<const char*>(g_object_get_data(G_OBJECT(combo), kClassKey));
    AtkObject* accessible = gtk_combo_box_get_popup_accessible(combo);
    if (name == nullptr || accessible == nullptr || !GTK_IS_ACCESSIBLE(accessible))
        return;
    GtkWidget* list = gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible));
    if (list == nullptr)
        return;
    AddClass(list, name);
    GtkWidget* window = gtk_widget_get_toplevel(list);
    if (window != list)
        AddClass(window, name);
}

// The combo box may make its list again (a theme change): each opening marks the list it shows.
void OnPopupShown(GObject* combo, GParamSpec*, gpointer) {
    MarkList(GTK_COMBO_BOX(combo));
}

} // namespace

namespace tvx {

void ThemeChoice(wxChoice& choice, const ChoiceColours& colours) {
    GtkWidget* widget = choice.GetHandle();
    if (widget == nullptr || !GTK_IS_COMBO_BOX(widget))
        return;
    const std::string name = ClassName(colours);
    EnsureStyleSheet(gtk_widget_get_screen(widget), name, StyleSheet(name, colours));
    AddClass(widget, name.c_str());
    if (g_object_get_data(G_OBJECT(widget), kClassKey) == nullptr)
        g_signal_connect(widget, "notify::popup-shown", G_CALLBACK(OnPopupShown), nullptr);
    g_object_set_data_full(G_OBJECT(widget), kClassKey, g_strdup(name.c_str()), g_free);
    MarkList(GTK_COMBO_BOX(widget));
}

} // namespace tvx
