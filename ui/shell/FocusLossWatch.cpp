/*
 * Hooks GTK's "set-focus" signal on the window's native widget, after GTK's own handler, and runs
 * the stored callback when focus goes to no widget; the destructor disconnects it.
 */
#include "ui/shell/FocusLossWatch.h"

#include <gtk/gtk.h>
#include <wx/toplevel.h>

namespace tvx {

namespace {

using LossCallback = std::function<void()>;

void OnSetFocus(GtkWindow*, GtkWidget* focus, gpointer data) {
    // GTK passes a null focus when no widget takes the keyboard; any other focus change is
    // ignored.
    if (focus == nullptr)
        (*static_cast<LossCallback*>(data))();
}

void DeleteCallback(gpointer data, GClosure*) {
    delete static_cast<LossCallback*>(data);
}

} // namespace

FocusLossWatch::FocusLossWatch(wxTopLevelWindow& window, std::function<void()> onLoss) {
    GtkWidget* widget = window.GetHandle();
    if (widget == nullptr || !GTK_IS_WINDOW(widget) || !onLoss)
        return;
    gtkWindow = widget;
    handlerId =
        g_signal_connect_data(widget, "set-focus", G_CALLBACK(OnSetFocus),
                              new LossCallback(std::move(onLoss)), DeleteCallback, G_CONNECT_AFTER);
}

FocusLossWatch::~FocusLossWatch() {
    // The window's destruction may already have disconnected the handler, so it is checked first.
    if (handlerId != 0 && g_signal_handler_is_connected(gtkWindow, handlerId))
        g_signal_handler_disconnect(gtkWindow, handlerId);
}

} // namespace tvx
