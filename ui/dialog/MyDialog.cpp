#include "ui/dialog/MyDialog.h"

#include "core/host/tvxHost.h"
#include "core/model/DescribeCodecInfo.h"
#include "core/model/wxCodecInfo.h"
#include "core/runner/TestFFmpeg.h"
#include "ui/about/ovsHostDialog.h"
#include "ui/controls/qmConditionalGrid.h"
#include "ui/controls/qmSpinSlider.h"
#include "ui/dialog/DialogGeometry.h"
#include "ui/dialog/DialogTables.h"
#include "ui/dialog/EncodingLabels.h"
#include "ui/update/UpdateNotice.h"

#include <wx/richtext/richtextctrl.h>

namespace {

template <typename Int> bool InRange(Int value, Int low, Int high) {
    return value >= low && value <= high;
}

// A choice's value is its entry's index plus one; a value outside 1..count leaves the fallback
// entry selected.
bool LoadChoice(wxChoice* choice, int32_t value, int32_t count, int fallbackIndex) {
    const bool accepted = InRange(value, 1, count);
    choice->SetSelection(accepted ? value - 1 : fallbackIndex);
    return accepted;
}

// The setting a choice holds: its index plus one, or the fallback when that leaves 1..count
// (no selection gives 0, which takes the fallback as well).
int32_t ChoiceValue(const wxChoice* choice, int32_t count, int32_t fallback) {
    const int32_t value = choice->GetSelection() + 1;
    return InRange(value, 1, count) ? value : fallback;
}

bool LoadIntSlider(qmSpinSlider* slider, uint64_t value, uint64_t low, uint64_t high,
                   long long fallback) {
    // Unsigned, so a negative stored value fails its range.
    const bool accepted = InRange(value, low, high);
    slider->SetIntValue(accepted ? static_cast<long long>(value) : fallback);
    return accepted;
}

bool LoadRealSlider(qmSpinSlider* slider, double value, double low, double high, double fallback) {
    // A value that is not a number fails both comparisons.
    const bool accepted = value >= low && value <= high;
    slider->SetRealValue(accepted ? value : fallback);
    return accepted;
}

} // namespace

MyDialog::MyDialog(wxWindow* parent, const wxString& title, const wxPoint& pos, const wxSize& size,
                   wxCodecInfo* settings, tvxHost* hostObject, long style, int firstPage)
    : ovPopup(parent, title, pos, size, hostObject, style), callerSettings(settings),
      workingSettings(std::make_unique<wxCodecInfo>()),
      alphaRowAllowed(!hostObject->isPremiereFamily) {
    workingSettings->CopySettings(*callerSettings);
    // The summary's re-import line depends on the frame size: the working copy derives from the
    // caller's frame, not from none.
    workingSettings->width = callerSettings->width;
    workingSettings->height = callerSettings->height;

    initialPage = firstPage;
    for (size_t i = 0; i < tvx::SettingsTabs.size(); ++i) {
        tabs[i].name = tvx::SettingsTabs[i].name;
        tabs[i].title = tvx::SettingsTabs[i].name;
        tabs[i].enabled = tvx::SettingsTabs[i].enabled;
    }
    CreateShellControls();

    codecs = tvx::BuildCodecList(workingSettings->container);

    if (host->errorHandler != nullptr) {
        probe = GetTestFFmpeg(host->moduleFolder, *host->errorHandler);
    } else {
        const qmErrorHandler reporter("", host->errorTitle);
        probe = GetTestFFmpeg(host->moduleFolder, reporter);
    }

    auto* pagesSizer = new wxBoxSizer(wxHORIZONTAL);
    BuildEncodingPage();
    BuildSettingsPage();
    pagesSizer->Add(encodingPage, 1, wxEXPAND | wxTOP | wxRIGHT, 16);
    pagesSizer->Add(settingsPage, 1, wxEXPAND | wxTOP | wxRIGHT, 16);
    // The guide's slot: the shell makes its web view when the page is first shown.
    pagesSizer->Add(guidePage, 1, wxEXPAND | wxLEFT | wxRIGHT, -15);
    pagesSizer->Add(aboutPage, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 0);
    pageRowSizer->Add(pagesSizer, 4, wxEXPAND | wxTOP | wxBOTTOM | wxRIGHT, 0);

    BuildHelpPanel();

    ResetControlsToDefaults();
    workingSettings->recordValid = true;
    LoadStoredValues();
    // Repaired at once: the caller's settings hold valid values even if the user cancels.
    if (!workingSettings->recordValid || workingSettings->recordReset) {
        ReadDialogToParams();
        callerSettings->CopySettings(*workingSettings);
    }
    LoadSettingsPageBoxes();

    wxCommandEvent blank;
    OnCodecChanged(blank);
    OnSnappyToggled(blank);

    helpText->SetMinSize(
        wxSize(tvx::HelpTextMinWidth(helpText->GetCharWidth()), helpText->GetSize().y));
    probe->CheckEncoderOnce();
    // The shell's current page is still 0 here: the help shows the Encoding page's text even on
    // a dialog that opens on another page.
    RefreshHelp(false, -1);

    FinishShellLayout(size.GetWidth() == wxDefaultCoord || host->updated);
    grid->Layout();
}

MyDialog::~MyDialog() {
    // The row sizers are the dialog's: take them out of the grid first, or the grid would go on
    // holding (and later delete) sizers that are gone.
    for (std::unique_ptr<wxBoxSizer>* row :
         {&tradeoffRow, &alphaRow, &coloursRow, &miscRow, &audioRow}) {
        if (grid != nullptr && *row != nullptr)
            grid->ReleaseRowSizer(row->get());
        row->reset();
    }
}

void MyDialog::OnUpdateAvailable(int latestBuild) {
    ShowUpdateNotice(this, *host, latestBuild);
}

void MyDialog::ResetControlsToDefaults() {
    qualitySlider->SetIntValue(70);
    bitrateSlider->SetRealValue(4.0);
    fileSizeSlider->SetRealValue(0.7);
    speedSlider->SetIntValue(5);
    gopSlider->SetIntValue(0);
    profileChoice->SetSelection(2);
    tuneChoice->SetSelection(0);
    streamingBox->SetValue(false);
    vrChoice->SetSelection(1);
    bitDepthChoice->SetSelection(0);
    rangeChoice->SetSelection(0);
    chromaChoice->SetSelection(0);
    gifQualitySlider->SetIntValue(18);
    downscaleSlider->SetIntValue(18);
    multiRenderBox->SetValue(false);
}

void MyDialog::LoadStoredValues() {
    wxCodecInfo& stored = *workingSettings;
    bool valid = true;

    // Position 0 (H.264, the first entry) fails the check too, so a stored H.264 setting always
    // counts as needing repair and is written back at once.
    const int32_t kind = stored.codecKind;
    const bool kindListed =
        InRange(kind, kFirstCodecKind, kLastCodecKind) &&
        InRange<uint64_t>(codecs.positionOfCodec[static_cast<size_t>(kind)], 1, 15);
    codecChoice->SetSelection(
        kindListed ? static_cast<int>(codecs.positionOfCodec[static_cast<size_t>(kind)]) : 0);
    valid &= kindListed;

    valid &= LoadChoice(bitDepthChoice, stored.bitDepth, 2, 0);
    valid &= LoadChoice(rangeChoice, stored.colorRange, 2, 0);
    valid &= LoadChoice(chromaChoice, stored.chroma, 4, 0);
    valid &= LoadChoice(profileChoice, stored.h264Profile, 3, 2);
    valid &= LoadChoice(tuneChoice, stored.tune, 5, 0);
    valid &= LoadChoice(vrChoice, stored.vrMode, 8, 0);
    valid &= LoadChoice(dxtChoice, stored.hapDxtEncoder, 3, 1);

    valid &= LoadIntSlider(qualitySlider, stored.quality, 0, 100, 70);
    valid &= LoadIntSlider(gopSlider, stored.gop, 0, 300, 0);
    valid &= LoadIntSlider(speedSlider, stored.speed, 0, 8, 5);
    valid &= LoadIntSlider(chunksSlider, stored.hapChunks, 1, 16, 1);
    valid &= LoadRealSlider(bitrateSlider, stored.bitrateMbps, 0.01, 900.0, 4.0);
    valid &= LoadRealSlider(fileSizeSlider, stored.fileSizeGB, 0.001, 400.0, 0.7);
    valid &= LoadIntSlider(downscaleSlider, stored.gifDownscaleStep, 0, 18, 18);
    valid &= LoadIntSlider(gifQualitySlider, stored.gifColorsStep, 0, 18, 18);
    valid &= LoadIntSlider(audioBitrateSlider, stored.audioKbps, 0, 512, 0);

    if (InRange<int32_t>(stored.rateMode, kRateQuality, kRateFileSize)) {
        tradeoffMode = stored.rateMode;
        ApplyTradeoff();
    } else {
        valid = false;
    }

    // An unknown audio codec shows "Auto" without counting as damage.
    switch (stored.audioCodec) {
    case kAudioCodecAac:
        audioAacRadio->SetValue(true);
        break;
    case kAudioCodecWave:
        audioWaveRadio->SetValue(true);
        break;
    default:
        audioAutoRadio->SetValue(true);
        break;
    }

    if (alphaRowAllowed) {
        if (stored.alphaDepth8)
            alpha8Radio->SetValue(true);
        else
            alpha16Radio->SetValue(true);
    }
    streamingBox->SetValue(stored.streaming);
    // The box says "Disable", the setting "use".
    snappyBox->SetValue(!stored.hapSnappy);
    multiRenderBox->SetValue(stored.workflowRenderMarkers && host->isPremiereFamily);
    removeDuplicatesBox->SetValue(stored.workflowRemoveDuplicateMarkers);

    if (!valid)
        stored.recordValid = false;

    // Every label shows the loaded value, not the one the slider was built with.
    for (qmSpinSlider* slider :
         {qualitySlider, bitrateSlider, fileSizeSlider, speedSlider, gopSlider, chunksSlider,
          audioBitrateSlider, downscaleSlider, gifQualitySlider})
        slider->RefreshLabel();
}

void MyDialog::ReadDialogToParams() {
    wxCodecInfo& info = *workingSettings;
    info.recordReset = false;
    info.quality = static_cast<uint64_t>(qualitySlider->intValue);
    info.speed = static_cast<uint64_t>(speedSlider->intValue);
    info.gop = static_cast<uint64_t>(gopSlider->intValue);
    info.hapChunks = static_cast<uint64_t>(chunksSlider->intValue);
    info.gifColorsStep = static_cast<uint64_t>(gifQualitySlider->intValue);
    info.gifDownscaleStep = static_cast<uint64_t>(downscaleSlider->intValue);
    info.bitrateMbps = bitrateSlider->GetRealValue();
    info.fileSizeGB = fileSizeSlider->GetRealValue();
    info.alphaDepth8 = alphaRowAllowed && alpha8Radio->GetValue();
    info.streaming = streamingBox->GetValue();
    info.rateMode = tradeoffMode;
    info.hapSnappy = !snappyBox->GetValue();
    info.audioCodec = audioAutoRadio->GetValue()  ? kAudioCodecAuto
                      : audioAacRadio->GetValue() ? kAudioCodecAac
                                                  : kAudioCodecWave;
    info.audioKbps = tvx::RoundAudioKbps(audioBitrateSlider->intValue);
    info.workflowRenderMarkers = multiRenderBox->GetValue();
    info.workflowRemoveDuplicateMarkers = removeDuplicatesBox->GetValue();

    const int position = codecChoice->GetSelection();
    const int64_t kind = position >= 0 && static_cast<uint64_t>(position) < codecs.count
                             ? codecs.codecAtPosition[static_cast<size_t>(position)]
                             : 0;
    info.codecKind =
        InRange<int64_t>(kind, kFirstCodecKind, kLastCodecKind) ? static_cast<int32_t>(kind) : 1;

    info.bitDepth = ChoiceValue(bitDepthChoice, 2, 1);
    info.colorRange = ChoiceValue(rangeChoice, 2, 1);
    info.chroma = ChoiceValue(chromaChoice, 4, 1);
    info.h264Profile = ChoiceValue(profileChoice, 3, 3);
    info.tune = ChoiceValue(tuneChoice, 5, 1);
    info.vrMode = ChoiceValue(vrChoice, 8, 1);
    info.hapDxtEncoder = ChoiceValue(dxtChoice, 3, 2);

    info.recordValid = true;
    info.recordReset = false;
    info.ValidateSettings(false);
    DescribeCodecInfo(&info);
}

void MyDialog::LoadSettingsPageBoxes() {
    avx512Box->SetValue(host->disableAVX512);
    timecodeBox->SetValue(host->metadataTimecode);
    appendOptionsBox->SetValue(host->appendEncodingOptions);
    writeLogBox->SetValue(host->writeLog);
    openFolderBox->SetValue(host->openDirEnd);
    if (xmpBox != nullptr)
        xmpBox->SetValue(host->enableXmp);
}

void MyDialog::SaveSettingsPageBoxes() {
    host->metadataTimecode = timecodeBox->GetValue();
    host->appendEncodingOptions = appendOptionsBox->GetValue();
    host->openDirEnd = openFolderBox->GetValue();
    host->writeLog = writeLogBox->GetValue();
    host->disableAVX512 = avx512Box->GetValue();
    // Premiere Pro and Media Encoder have no such box: their stored value stays as it was.
    if (xmpBox != nullptr)
        host->enableXmp = xmpBox->GetValue();
}

void MyDialog::OnDialogClosing(bool closing, bool accepted) {
    if (!closing || !accepted)
        return;
    ReadDialogToParams();
    callerSettings->CopySettings(*workingSettings);
    SaveSettingsPageBoxes();
    const wxSize outer = GetSize();
    host->windowWidth = outer.GetWidth();
    host->windowHeight = outer.GetHeight();
    // The user confirmed settings that will not be there next time: say so, even to a user who
    // was told at opening that the file cannot be written.
    if (!host->SaveGlobalSettings())
        host->ReportSettingsNotSaved();
}
