#include "ui/shell/GtkWindowFrame.h"

#include <cstring>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <wx/toplevel.h>

namespace {

// A window manager frames the windows it manages: it takes them out of the root window into a
// frame window of its own.
bool Framed(GdkWindow* window) {
    Display* display = GDK_WINDOW_XDISPLAY(window);
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, GDK_WINDOW_XID(window), &root, &parent, &children, &count) == 0)
        return false;
    if (children != nullptr)
        XFree(children);
    return parent != root;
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
    GdkScreen* screen = gdk_window_get_screen(gdkWindow);
    if (!GDK_IS_X11_WINDOW(gdkWindow) || !GDK_IS_X11_SCREEN(screen)) {
        // No positions to speak of (another display system): nothing to wait for.
        result.placed = true;
        return result;
    }
    const char* manager = gdk_x11_screen_get_window_manager_name(screen);
    const bool managerRuns = manager != nullptr && std::strcmp(manager, "unknown") != 0;
    result.placed = !managerRuns || Framed(gdkWindow);
    return result;
}

void MoveFrameTo(wxTopLevelWindow& window, wxPoint position) {
    GtkWidget* widget = window.GetHandle();
    if (widget != nullptr && GTK_IS_WINDOW(widget))
        gtk_window_move(GTK_WINDOW(widget), position.x, position.y);
}

} // namespace tvx
