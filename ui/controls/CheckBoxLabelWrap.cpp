#include "ui/controls/CheckBoxLabelWrap.h"

#include <algorithm>
#include <gtk/gtk.h>
#include <memory>
#include <wx/checkbox.h>
#include <wx/textwrapper.h>
#include <wx/tokenzr.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

namespace {

class LineJoiner : public wxTextWrapper {
public:
    wxString text;

protected:
    void OnOutputLine(const wxString& line) override { text += line; }
    void OnNewLine() override { text += '\n'; }
};

struct WrapState {
    wxString label;
    // What the box adds to its text: the tick mark and the gap after it.
    int markWidth = 0;
    int brokenFor = -1;
};

// Breaks the label anew for the box's width; queues `heightChanged` when that changes the
// height the box asks for.
void BreakForWidth(wxCheckBox& box, WrapState& state, const std::function<void()>& heightChanged) {
    const int width = box.GetSize().x;
    if (width <= 0 || width == state.brokenFor)
        return;
    state.brokenFor = width;
    LineJoiner joiner;
    joiner.Wrap(&box, state.label, std::max(width - state.markWidth, 1));
    if (joiner.text == box.GetLabelText())
        return;
    const int heightBefore = box.GetBestSize().y;
    box.SetLabelText(joiner.text);
    box.InvalidateBestSize();
    if (box.GetBestSize().y != heightBefore && heightChanged)
        box.CallAfter(heightChanged);
}

// GTK's check button asks for its whole label's width as its least, and complains when a row
// gives it less (as the first passing layouts do, before the label is broken): a label that may
// wrap asks for its longest word only.
void LetGtkLabelWrap(wxCheckBox& box) {
    GtkWidget* button = box.GetHandle();
    if (button == nullptr || !GTK_IS_BIN(button))
        return;
    GtkWidget* label = gtk_bin_get_child(GTK_BIN(button));
    if (label != nullptr && GTK_IS_LABEL(label)) {
        gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
        gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD);
    }
}

bool WindowShown(wxWindow& box) {
    const wxWindow* top = wxGetTopLevelParent(&box);
    return top != nullptr && top->IsShown();
}

} // namespace

namespace tvx {

void WrapCheckBoxLabel(wxCheckBox& box, std::function<void()> heightChanged) {
    auto state = std::make_shared<WrapState>();
    state->label = box.GetLabelText();
    state->markWidth = std::max(0, box.GetBestSize().x - box.GetTextExtent(state->label).x);
    int longestWord = 0;
    for (const wxString& word : wxStringTokenize(state->label, " \n"))
        longestWord = std::max(longestWord, box.GetTextExtent(word).x);
    box.SetMinSize(wxSize(state->markWidth + longestWord, wxDefaultCoord));
    LetGtkLabelWrap(box);

    // Before the window shows, its pages are laid out at passing sizes while it measures them:
    // the label stays on one line until the window has its size, so that no passing width
    // makes a page measure taller than it is.
    box.Bind(wxEVT_SIZE, [&box, state, heightChanged](wxSizeEvent& event) {
        event.Skip();
        if (WindowShown(box))
            BreakForWidth(box, *state, heightChanged);
    });
    if (wxWindow* top = wxGetTopLevelParent(&box)) {
        wxWeakRef<wxCheckBox> weak(&box);
        top->Bind(wxEVT_SHOW, [weak, state, heightChanged](wxShowEvent& event) {
            event.Skip();
            if (event.IsShown() && weak) {
                state->brokenFor = -1;
                BreakForWidth(*weak, *state, heightChanged);
            }
        });
    }
}

} // namespace tvx
