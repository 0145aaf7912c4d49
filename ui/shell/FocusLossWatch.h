#pragma once

#include <functional>

class wxTopLevelWindow;

namespace tvx {

// Calls back whenever a window is left with no control that has the keyboard: when the control
// that had it is hidden (a page or a row that goes), GTK gives the keyboard to none, and keys
// then reach no window of ours at all, Esc included. The callback runs at once, after GTK has
// let the keyboard go, and may give it to another control. Stops with the watch, which must end
// before the window's controls do.
class FocusLossWatch {
public:
    FocusLossWatch(wxTopLevelWindow& window, std::function<void()> onLoss);
    ~FocusLossWatch();
    FocusLossWatch(const FocusLossWatch&) = delete;
    FocusLossWatch& operator=(const FocusLossWatch&) = delete;

private:
    void* gtkWindow = nullptr;
    unsigned long handlerId = 0;
};

} // namespace tvx
