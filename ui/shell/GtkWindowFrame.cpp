#include "ui/shell/GtkWindowFrame.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <wx/toplevel.h>

namespace {

// A window manager takes over mapping: the window is viewable only once the manager has placed
// it and mapped it (and its frame) itself.
bool Viewable(GdkWindow* window) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(GDK_WINDOW_XDISPLAY(window), GDK_WINDOW_XID(window), &attributes) == 0)
        return false;
    return attributes.map_state == IsViewable;
}

} // namespace

namespace tvx {

std::optional<WindowFrame> FrameOnScreen(wxTopLevelWindow& window) {
    GtkWidget* widget = window.GetHandle();
    GdkWindow* gdkWindow = widget != nullptr ? gtk_widget_get_window(widget) : nullptr;
    if (gdkWindow == nullptr)
        return std::nullopt;
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gdkWindow, &frame);
    WindowFrame result;
    result.rect = wxRect(frame.x, frame.y, frame.width, frame.height);
    // No positions to speak of on another display system: nothing to wait for.
    result.shown = !GDK_IS_X11_WINDOW(gdkWindow) || Viewable(gdkWindow);
    return result;
}

void MoveFrameTo(wxTopLevelWindow& window, wxPoint position) {
    GtkWidget* widget = window.GetHandle();
    if (widget != nullptr && GTK_IS_WINDOW(widget))
        gtk_window_move(GTK_WINDOW(widget), position.x, position.y);
}

} // namespace tvx
