/*
 * Derives dialog and help-panel sizes from stored values, the screen and font metrics.
 */
#include "ui/dialog/DialogGeometry.h"

namespace tvx {

namespace {

int StoredExtent(int stored, int screen) {
    if (stored < 1)
        return wxDefaultCoord;
    // The cut applies only when the screen size is known: a stored 100000 on a 1920 screen gives
    // 1920.
    return screen > 0 && stored > screen ? screen : stored;
}

} // namespace

wxSize StoredDialogSize(int width, int height, wxSize screen) {
    return wxSize(StoredExtent(width, screen.x), StoredExtent(height, screen.y));
}

int HelpTextHeight(int screenHeight, int fontPixelHeight) {
    const int lines = screenHeight <= 800 ? 5 : 16;
    // Multiplying before dividing keeps the half line: 5 lines of 13 px give 975 / 10 = 97.
    return lines * fontPixelHeight * 15 / 10;
}

int HelpTextMinWidth(int averageCharWidth) {
    return 22 * (averageCharWidth > 0 ? averageCharWidth : 8);
}

} // namespace tvx
