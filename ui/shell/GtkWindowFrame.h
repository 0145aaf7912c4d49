#pragma once

#include <optional>
#include <wx/gdicmn.h>

class wxTopLevelWindow;

namespace tvx {

// A top-level window's frame as the display shows it now.
struct WindowFrame {
    // On the screen, the window manager's decoration included.
    wxRect rect;
    // The window shows on the screen: without a window manager once it is mapped, under one
    // once the manager has placed (and framed) it and mapped it in turn.
    bool shown = false;
};

// Asks the display server, not the toolkit: the toolkit learns of the window manager's moves
// late, and until then reports the position it asked for. Nothing when the window has no
// window on the display yet.
std::optional<WindowFrame> FrameOnScreen(wxTopLevelWindow& window);

// Asks for the frame's top-left corner at `position`, whatever the toolkit believes the window's
// position to be (it skips a move to where it thinks the window already is).
void MoveFrameTo(wxTopLevelWindow& window, wxPoint position);

} // namespace tvx
