// Turns of the real mouse wheel through XTest, where the pointer is: the toolkit's simulator has
// no wheel. Kept apart from the toolkit's headers, whose names Xlib's macros would clash with.

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace tvx::test {

bool TurnWheelAtPointer(int notches, bool away) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    // Button 5 turns the wheel away from the user (the view moves down), 4 towards.
    const unsigned int button = away ? 5 : 4;
    bool sent = true;
    for (int i = 0; i < notches && sent; ++i) {
        sent = XTestFakeButtonEvent(display, button, True, CurrentTime) != 0 &&
               XTestFakeButtonEvent(display, button, False, CurrentTime) != 0;
    }
    XSync(display, False);
    XCloseDisplay(display);
    return sent;
}

} // namespace tvx::test
