/*
 * Sends error reports to a replaceable presenter, kept in a function-local static and guarded by
 * its own mutex. ShowErrorBox copies the presenter under the lock and calls the copy after the
 * lock is released, so a modal box or a presenter that calls SetErrorBoxPresenter does not block
 * on the mutex. The default presenter shows a box directly, posts it to the main loop, or writes
 * one line to standard error.
 */
#include "core/host/ErrorBox.h"

#include <cstdio>
#include <mutex>
#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/thread.h>

namespace tvx {

namespace {

std::mutex& PresenterMutex() {
    static std::mutex mutex;
    return mutex;
}

ErrorBoxPresenter& Presenter() {
    static ErrorBoxPresenter presenter;
    return presenter;
}

void PrintToStandardError(const std::string& text, const std::string& title) {
    // Written literally: the text may hold a path or encoder output with '%' in it.
    std::string line = title;
    line += ": ";
    line += text;
    // Adds a newline only when the text lacks one, so a text ending in '\n' does not leave an
    // empty line.
    if (line.empty() || line.back() != '\n')
        line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

void ShowBox(const std::string& text, const std::string& title) {
    wxMessageBox(wxString::FromUTF8(text), wxString::FromUTF8(title),
                 wxOK | wxICON_ERROR | wxCENTRE, nullptr);
}

} // namespace

void DefaultErrorBoxPresenter(const std::string& text, const std::string& title) {
    wxAppConsole* app = wxTheApp;
    const bool gui = app != nullptr && app->IsGUI();
    if (gui && wxIsMainThread()) {
        ShowBox(text, title);
        return;
    }
    if (gui && app->IsMainLoopRunning()) {
        // No window may be opened from a reader thread: the main thread shows it.
        app->CallAfter([text, title] { ShowBox(text, title); });
        return;
    }
    PrintToStandardError(text, title);
}

void ShowErrorBox(const std::string& text, const std::string& title) {
    ErrorBoxPresenter presenter;
    {
        std::lock_guard lock(PresenterMutex());
        // Only the copy is taken under the lock.
        presenter = Presenter();
    }
    if (presenter)
        presenter(text, title);
    else
        DefaultErrorBoxPresenter(text, title);
}

ErrorBoxPresenter SetErrorBoxPresenter(ErrorBoxPresenter presenter) {
    std::lock_guard lock(PresenterMutex());
    ErrorBoxPresenter previous = std::move(Presenter());
    Presenter() = std::move(presenter);
    return previous;
}

} // namespace tvx
