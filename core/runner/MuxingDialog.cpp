/*
 * Builds a captioned dialog holding one horizontal gauge of gaugeRange steps, shows it at once,
 * and passes value and pulse calls on to that gauge.
 */
#include "core/runner/MuxingDialog.h"

#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/sizer.h>

MuxingDialog::MuxingDialog(const wxString& title) {
    // parent is still its default null here, so with wxDIALOG_NO_PARENT the dialog stands as its
    // own top-level window.
    dialog = new wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxSize(300, 100),
                          wxCAPTION | wxDIALOG_NO_PARENT, "dialog");
    sizer = new wxBoxSizer(wxVERTICAL);
    gauge = new wxGauge(dialog, wxID_ANY, gaugeRange, wxDefaultPosition, wxSize(300, 100),
                        wxGA_HORIZONTAL, wxDefaultValidator, "gauge");
    gauge->SetRange(gaugeRange);
    sizer->Add(gauge);
    dialog->SetSizer(sizer);
    dialog->Show();
}

MuxingDialog::~MuxingDialog() {
    // Top-level windows go through Destroy so that events already queued for them are dropped.
    if (dialog)
        dialog->Destroy();
}

void MuxingDialog::SetValue(int value) {
    if (gauge)
        gauge->SetValue(value);
}

void MuxingDialog::Pulse() {
    if (gauge)
        gauge->Pulse();
}
