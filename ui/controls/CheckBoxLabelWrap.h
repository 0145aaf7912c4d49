#pragma once

#include <functional>

class wxCheckBox;

namespace tvx {

// Lets a check box's label break into lines at word boundaries to fit the width its row gives
// it, instead of widening the page to its whole label on one line: on a small screen with a
// large font a long label would otherwise make the page scroll sideways and cut every other row.
// The box asks for the width of its longest word only; once its window shows and whenever its
// width changes after, its label is broken anew for it and, when that changes its height,
// `heightChanged` runs (queued) so that the page lays its rows out again.
void WrapCheckBoxLabel(wxCheckBox& box, std::function<void()> heightChanged);

} // namespace tvx
