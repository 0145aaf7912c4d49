// The Settings page: the global workflow switches kept in Config.ini, one labelled group of
// check boxes a row.

#include "core/host/tvxHost.h"
#include "ui/controls/CheckBoxLabelWrap.h"
#include "ui/dialog/DialogControlIds.h"
#include "ui/dialog/MyDialog.h"

#include <vector>
#include <wx/stattext.h>

namespace {

struct SettingsBox {
    wxWindowID id;
    const char* text;
    wxCheckBox** field;
    bool shown;
};

struct SettingsRow {
    wxWindowID labelId;
    const char* label;
    std::vector<SettingsBox> boxes;
};

} // namespace

void MyDialog::BuildSettingsPage() {
    settingsGrid = new wxFlexGridSizer(0, 2, 16, 16);
    settingsPage->SetSizer(settingsGrid);

    // The After Effects project link means nothing inside Premiere Pro and Media Encoder.
    const bool xmpShown = host->isAfterEffects || host->isOtherHost;
    const SettingsRow rows[] = {
        {tvx::kIdWorkflowSettingsLabel,
         "Workflow",
         {{tvx::kIdOpenFolderBox,
           "Open render's folder when render completed, or bring to the front if folder already "
           "opened",
           &openFolderBox, true},
          {tvx::kIdWriteLogBox, "Write encoding logs to a file", &writeLogBox, true}}},
        // "&&" shows as one "&": the label's mnemonic escape.
        {tvx::kIdFilenameMetadataLabel,
         "Filename\n&& Metadata",
         {{tvx::kIdAppendOptionsBox, "Append encoding options to render's filename",
           &appendOptionsBox, true},
          {tvx::kIdTimecodeBox, "Timecode", &timecodeBox, true},
          {tvx::kIdXmpBox, "XMP with AE Project Link", &xmpBox, xmpShown}}},
        {tvx::kIdDebugLabel,
         "Debug",
         {{tvx::kIdAvx512Box, "Disable AVX512 (Intel accelerated instructions)", &avx512Box,
           true}}},
    };

    for (const SettingsRow& row : rows) {
        auto* label = new wxStaticText(settingsPage, row.labelId, row.label, wxDefaultPosition,
                                       wxDefaultSize, 0);
        ThemeAndBindHover(label);
        settingsGrid->Add(label, 0, 0, 0);

        auto* boxes = new wxBoxSizer(wxVERTICAL);
        for (const SettingsBox& box : row.boxes) {
            if (!box.shown)
                continue;
            *box.field = new wxCheckBox(settingsPage, box.id, box.text, wxDefaultPosition,
                                        wxDefaultSize, 0, wxDefaultValidator, "check");
            ThemeAndBindHover(*box.field);
            // Each box takes the row's width, and its label breaks into lines within it.
            tvx::WrapCheckBoxLabel(**box.field, [this] {
                settingsGrid->Layout();
                PageContentChanged(settingsPage);
            });
            boxes->Add(*box.field, 0, wxEXPAND | wxALL, 2);
        }
        settingsGrid->Add(boxes, 1, wxEXPAND | wxALL, 0);
    }
    settingsGrid->Add(0, 0);
    settingsGrid->Add(0, 0);
    settingsGrid->AddGrowableCol(1, 1);
}
