#pragma once

#include <functional>
#include <string>

namespace tvx {

// Shows an error message box (error icon, OK button, no parent). Every error box of the core goes
// through this one function so that a test can record boxes instead of showing them.
//
// The default presenter opens a box only on the main thread of a running GUI toolkit; a report
// from another thread (an encoder runner's reader) is posted to the main thread when a toolkit
// runs there, and written to standard error otherwise, as is every box when no toolkit runs
// (render nodes and CI have no display).
void ShowErrorBox(const std::string& text, const std::string& title);

using ErrorBoxPresenter = std::function<void(const std::string& text, const std::string& title)>;

// Replaces the presenter and returns the previous one; an empty function restores the default.
ErrorBoxPresenter SetErrorBoxPresenter(ErrorBoxPresenter presenter);

// The default presenter, for tests and for a replacement that wants to fall back to it.
void DefaultErrorBoxPresenter(const std::string& text, const std::string& title);

} // namespace tvx
