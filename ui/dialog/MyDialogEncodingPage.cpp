// The Encoding page: one grid row per setting, shown or hidden by codec, family, tradeoff and
// host; the handlers that keep the rows in step with the user's choices.

#include "core/host/tvxHost.h"
#include "core/model/wxCodecInfo.h"
#include "ui/controls/CheckBoxLabelWrap.h"
#include "ui/controls/GtkChoiceTheme.h"
#include "ui/controls/qmConditionalGrid.h"
#include "ui/controls/qmConditionalGridItem.h"
#include "ui/controls/qmSpinSlider.h"
#include "ui/dialog/DialogControlIds.h"
#include "ui/dialog/DialogTables.h"
#include "ui/dialog/EncodingLabels.h"
#include "ui/dialog/MyDialog.h"

#include <memory>
#include <variant>

namespace {

// An empty drop-down named "choice". Entries are appended by the caller, as CreateCodecChoice does
// from the codec tables.
wxChoice* MakeChoice(wxWindow* parent, wxWindowID id) {
    return new wxChoice(parent, id, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0,
                        wxDefaultValidator, "choice");
}

// Appends in array order, so an entry's index is its place in the table. LoadChoice and
// ChoiceValue store index plus one, so reordering a table changes which stored value each entry
// means.
template <size_t N>
wxChoice* MakeChoice(wxWindow* parent, wxWindowID id, const std::array<const char*, N>& entries) {
    wxChoice* choice = MakeChoice(parent, id);
    for (const char* entry : entries)
        choice->Append(wxString::FromUTF8(entry));
    return choice;
}

// Each group's first radio must pass groupStart true. wxRB_GROUP starts a new exclusive group,
// which keeps the tradeoff, alpha and audio radios from unchecking one another.
wxRadioButton* MakeRadio(wxWindow* parent, wxWindowID id, const char* text, bool groupStart) {
    return new wxRadioButton(parent, id, text, wxDefaultPosition, wxDefaultSize,
                             groupStart ? wxRB_GROUP : 0, wxDefaultValidator, "radioButton");
}

// One radio group side by side, each radio at its own width.
std::unique_ptr<wxBoxSizer> RadioRow(std::initializer_list<wxRadioButton*> radios) {
    // The caller owns the returned sizer: the dialog keeps it in a unique_ptr and its destructor
    // releases it from the grid. Proportion 0 keeps each radio at its natural width.
    auto row = std::make_unique<wxBoxSizer>(wxHORIZONTAL);
    for (wxRadioButton* radio : radios)
        row->Add(radio, 0, 0, 0);
    return row;
}

wxCheckBox* MakeCheckBox(wxWindow* parent, wxWindowID id, const char* text) {
    return new wxCheckBox(parent, id, text, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                          "check");
}

// One grid row as the page adds it: the label's id, the control (a window or a group of
// windows in a row sizer), how the control sits in its cell, the gap above the row and whether
// a separator line goes above it.
struct RowPlan {
    // Handed to the grid item as the id of the row's label window.
    wxWindowID labelId;
    // Either one window or a row sizer grouping several. std::visit in AddEncodingGridRows picks
    // the qmConditionalGridItem constructor for whichever type is held.
    std::variant<wxWindow*, wxSizer*> control;
    int flags;
    int border;
    // Space above the row, passed on to the grid item with flags and border.
    int gap;
    // True in the table only for the audio codec and VR rows.
    bool separator;
};

// A label formatter as the slider takes it: the flag the formatters return tells nothing here.
qmSpinSlider::IntFormatter IntLabel(bool (*format)(int, wxString&)) {
    // Captures the plain function pointer by value, so the formatter stays usable after this call
    // returns.
    return [format](int value, wxString& text) { format(value, text); };
}

qmSpinSlider::RealFormatter RealLabel(bool (*format)(double, wxString&)) {
    return [format](double value, wxString& text) { format(value, text); };
}

// A drop-down list looks like the dialog's ordinary buttons, its current entry like OK.
tvx::ChoiceColours ChoiceColoursOf(const tvxHost& host) {
    // Reads the host's theme at each call, so each drop-down takes the palette current when it is
    // themed.
    return tvx::ChoiceColours{host.GetThemeColour(ovsHost::kButtonFaceColour),
                              host.GetThemeColour(ovsHost::kTextColour),
                              host.GetThemeColour(ovsHost::kAccentColour),
                              host.GetThemeColour(ovsHost::kAccentTextColour)};
}

} // namespace

// Each Encoding control passes here exactly once, from ThemeEncodingControls.
void MyDialog::ThemeAndBindHover(wxWindow* control) {
    // A drop-down list takes the palette through a style of its own: the toolkit's colours
    // reach only part of it, which then shows a light frame around a dark box.
    if (auto* choice = dynamic_cast<wxChoice*>(control)) {
        // On an unthemed host, drop-downs keep the toolkit look, while other controls still go
        // through ApplyThemeToControl.
        if (host->themed)
            tvx::ThemeChoice(*choice, ChoiceColoursOf(*host));
    } else {
        host->ApplyThemeToControl(control);
    }
    // A spin-slider gets both passes: the generic one above and ApplyThemeToCompound.
    if (auto* slider = dynamic_cast<qmSpinSlider*>(control))
        host->ApplyThemeToCompound(slider);
    // Hover help is bound whether or not the host is themed, so every control listed can drive the
    // help panel.
    BindHoverHelp(control);
}

void MyDialog::BuildEncodingPage() {
    CreateCodecChoice();
    CreateRateControls();
    CreateColourControls();
    CreateCodecOptionControls();
    CreateAudioControls();
    CreateOutputControls();
    ThemeEncodingControls();
    // grid is still null at this point. The callback reads it only when it runs, so it must not
    // run before AddEncodingGridRows sets grid.
    for (wxCheckBox* box : {snappyBox, streamingBox, multiRenderBox, removeDuplicatesBox}) {
        tvx::WrapCheckBoxLabel(*box, [this] {
            grid->Layout();
            PageContentChanged(encodingPage);
        });
    }
    // The rows take the controls and row sizers made by the Create steps, so this step must come
    // after all of them.
    AddEncodingGridRows();
    // Binding reaches the grid's label windows, which exist only once the rows have been added.
    BindEncodingHandlers();
    ShowFirstTradeoff();
}

// The entry at position p is codecs.codecAtPosition[p]. LoadStoredValues and ReadDialogToParams
// translate through the same tables, so this list must keep that order.
void MyDialog::CreateCodecChoice() {
    codecChoice = MakeChoice(encodingPage, tvx::kIdCodecChoice);
    for (uint64_t position = 0; position < codecs.count; ++position)
        codecChoice->Append(
            wxString::FromUTF8(tvx::CodecChoiceEntry(codecs.codecAtPosition[position])));
}

void MyDialog::CreateRateControls() {
    wxWindow* page = encodingPage;
    // Quality starts the group. CheckedTradeoff tests the three radios in this order.
    qualityRadio = MakeRadio(page, tvx::kIdQualityRadio, "Quality", true);
    bitrateRadio = MakeRadio(page, tvx::kIdBitrateRadio, "BitRate", false);
    fileSizeRadio = MakeRadio(page, tvx::kIdFileSizeRadio, "FileSize", false);
    tradeoffRow = RadioRow({qualityRadio, bitrateRadio, fileSizeRadio});

    // The default and range match ResetControlsToDefaults and the bounds LoadStoredValues checks
    // (70 in 0..100), so a stored value accepted there always fits the slider.
    qualitySlider = new qmSpinSlider(page, host, tvx::kIdQualitySlider, this, "%", 70LL, 0LL, 100LL,
                                     nullptr, 76, false);
    // Same agreement for bitrate: the default is 4.0 in 0.01..900, also the fallback
    // LoadStoredValues uses for a value outside that range.
    bitrateSlider = new qmSpinSlider(page, host, tvx::kIdBitrateSlider, this, "mbps", 4.0, 0.01,
                                     900.0, RealLabel(tvx::FormatBitrateLabel));
    fileSizeSlider = new qmSpinSlider(page, host, tvx::kIdFileSizeSlider, this, "GB", 0.7, 0.001,
                                      400.0, RealLabel(tvx::FormatFileSizeLabel));
    speedSlider = new qmSpinSlider(page, host, tvx::kIdSpeedSlider, this, "     ", 5LL, 0LL, 8LL,
                                   IntLabel(tvx::FormatSpeedLabel), 76, false);
}

void MyDialog::CreateColourControls() {
    wxWindow* page = encodingPage;
    // Read only when alphaRowAllowed is true. On a Premiere-family host, ReadDialogToParams stores
    // alphaDepth8 as false whatever is checked.
    alpha8Radio = MakeRadio(page, tvx::kIdAlpha8Radio, "8 bits", true);
    alpha16Radio = MakeRadio(page, tvx::kIdAlpha16Radio, "16 bits", false);
    alphaRow = RadioRow({alpha8Radio, alpha16Radio});

    // These tables' entry counts must match the counts LoadChoice and ChoiceValue are given: 2, 2
    // and 4.
    bitDepthChoice = MakeChoice(page, tvx::kIdBitDepthChoice, tvx::BitDepthChoices);
    rangeChoice = MakeChoice(page, tvx::kIdRangeChoice, tvx::RangeChoices);
    chromaChoice = MakeChoice(page, tvx::kIdChromaChoice, tvx::ChromaChoices);
    coloursRow = std::make_unique<wxBoxSizer>(wxHORIZONTAL);
    // Equal proportions split the row's width in thirds. The 4-pixel borders on facing sides leave
    // 8 pixels between neighbours.
    coloursRow->Add(bitDepthChoice, 1, wxRIGHT, 4);
    coloursRow->Add(rangeChoice, 1, wxLEFT | wxRIGHT, 4);
    coloursRow->Add(chromaChoice, 1, wxLEFT, 4);

    // Three profile entries and five tune entries, the counts used when loading and reading them.
    // Tune is placed first in the row below.
    profileChoice = MakeChoice(page, tvx::kIdProfileChoice, tvx::ProfileChoices);
    tuneChoice = MakeChoice(page, tvx::kIdTuneChoice, tvx::TuneChoices);
    miscRow = std::make_unique<wxBoxSizer>(wxHORIZONTAL);
    miscRow->Add(tuneChoice, 1, wxRIGHT, 4);
    miscRow->Add(profileChoice, 1, wxLEFT, 4);
}

void MyDialog::CreateCodecOptionControls() {
    wxWindow* page = encodingPage;
    // 0..300 frames with default 0, the same range and fallback LoadStoredValues applies to gop.
    gopSlider = new qmSpinSlider(page, host, tvx::kIdGopSlider, this, "Frames", 0LL, 0LL, 300LL,
                                 IntLabel(tvx::FormatGopLabel), 100, false);
    // Three entries. An out-of-range stored value selects index 1, which is read back as 2.
    dxtChoice = MakeChoice(page, tvx::kIdDxtChoice, tvx::DxtEncoderChoices);
    snappyBox = MakeCheckBox(page, tvx::kIdSnappyBox, "Disable Snappy compression");
    // Starts at 1, the bottom of its 1..16 range and the fallback on load. OnSnappyToggled enables
    // it only while Snappy is in use.
    chunksSlider = new qmSpinSlider(page, host, tvx::kIdChunksSlider, this, "Core(s)", 1LL, 1LL,
                                    16LL, nullptr, 0, false);
}

void MyDialog::CreateAudioControls() {
    wxWindow* page = encodingPage;
    // Auto starts a group of its own, apart from the tradeoff radios. ReadDialogToParams maps a
    // checked Auto, then AAC, and otherwise WAVE.
    audioAutoRadio = MakeRadio(page, tvx::kIdAudioAutoRadio, "Auto", true);
    audioAacRadio = MakeRadio(page, tvx::kIdAudioAacRadio, "AAC", false);
    audioWaveRadio = MakeRadio(page, tvx::kIdAudioWaveRadio, "WAVE (Uncompressed)", false);
    audioRow = RadioRow({audioAutoRadio, audioAacRadio, audioWaveRadio});

    // 0..512 with default 0. ReadDialogToParams stores the value through RoundAudioKbps, not as
    // the slider shows it.
    audioBitrateSlider =
        new qmSpinSlider(page, host, tvx::kIdAudioBitrateSlider, this, "Per Stereo", 0LL, 0LL,
                         512LL, IntLabel(tvx::FormatAudioBitrateLabel), 0, true);
}

void MyDialog::CreateOutputControls() {
    wxWindow* page = encodingPage;
    // Eight entries, matching the count LoadChoice and ChoiceValue use for vrMode.
    vrChoice = MakeChoice(page, tvx::kIdVrChoice, tvx::VrModeChoices);
    streamingBox = MakeCheckBox(page, tvx::kIdStreamingBox, "Fast Start : prepare for streaming");
    // Both GIF sliders run over steps 0..18 and start at 18, the same value LoadStoredValues falls
    // back to.
    downscaleSlider = new qmSpinSlider(page, host, tvx::kIdDownscaleSlider, this, "%", 18LL, 0LL,
                                       18LL, IntLabel(tvx::FormatPercentLabel), 0, true);
    gifQualitySlider = new qmSpinSlider(page, host, tvx::kIdGifQualitySlider, this, "%", 18LL, 0LL,
                                        18LL, IntLabel(tvx::FormatPercentLabel), 0, true);
    multiRenderBox = MakeCheckBox(
        page, tvx::kIdMultiRenderBox,
        "MultiRender : batch export parts of the timeline according to its markers prefixed by _");
    removeDuplicatesBox = MakeCheckBox(
        page, tvx::kIdRemoveDuplicatesBox,
        "Remove duplicates and export only uniquely named Markers (Adobe bug workaround)");
}

// The list names 29 controls. One left out would keep the toolkit look and give no hover help.
void MyDialog::ThemeEncodingControls() {
    for (wxWindow* control : std::initializer_list<wxWindow*>{
             codecChoice,        qualityRadio,    bitrateRadio,       fileSizeRadio,
             qualitySlider,      bitrateSlider,   fileSizeSlider,     speedSlider,
             alpha8Radio,        alpha16Radio,    bitDepthChoice,     rangeChoice,
             chromaChoice,       profileChoice,   tuneChoice,         gopSlider,
             dxtChoice,          snappyBox,       chunksSlider,       audioAutoRadio,
             audioAacRadio,      audioWaveRadio,  audioBitrateSlider, vrChoice,
             streamingBox,       downscaleSlider, gifQualitySlider,   multiRenderBox,
             removeDuplicatesBox})
        ThemeAndBindHover(control);
}

void MyDialog::AddEncodingGridRows() {
    wxWindow* page = encodingPage;
    // The page's SetSizer hands the grid to the page window, which owns it from then on. Every
    // handler that reads grid must run after this point.
    grid = new qmConditionalGrid(0, 12, 2, host->GetThemeColour(ovsHost::kAccentColour), page, 0);
    grid->host = host;
    page->SetSizer(grid);

    // Every host lays the page out compactly: the borders and gaps of rows 0, 7, 8 and 15 are
    // the compact ones.
    const RowPlan rows[] = {
        {tvx::kIdCodecLabel, codecChoice, wxEXPAND | wxTOP, -4, 4, false},
        {tvx::kIdTradeoffLabel, tradeoffRow.get(), wxTOP, 0, 16, false},
        {tvx::kIdQualityLabel, qualitySlider, wxEXPAND | wxTOP | wxRIGHT, -2, 18, false},
        {tvx::kIdBitrateLabel, bitrateSlider, wxEXPAND | wxTOP, -2, 18, false},
        {tvx::kIdFileSizeLabel, fileSizeSlider, wxEXPAND | wxTOP, -2, 18, false},
        {tvx::kIdSpeedLabel, speedSlider, wxEXPAND | wxTOP, -2, 18, false},
        {tvx::kIdAlphaDepthLabel, alphaRow.get(), wxTOP, 0, 16, false},
        {tvx::kIdColoursLabel, coloursRow.get(), wxEXPAND | wxTOP, -4, 24, false},
        {tvx::kIdMiscLabel, miscRow.get(), wxEXPAND | wxTOP, -4, 24, false},
        {tvx::kIdGopLabel, gopSlider, wxEXPAND | wxTOP, -2, 18, false},
        {tvx::kIdAlgorithmLabel, dxtChoice, wxEXPAND | wxTOP, 0, 16, false},
        {tvx::kIdCompressionLabel, snappyBox, wxEXPAND | wxTOP, 0, 16, false},
        {tvx::kIdChunksLabel, chunksSlider, wxEXPAND | wxTOP, -2, 18, false},
        {tvx::kIdAudioCodecLabel, audioRow.get(), wxTOP, 0, 16, true},
        {tvx::kIdAudioBitrateLabel, audioBitrateSlider, wxEXPAND | wxTOP, -2, 18, false},
        {tvx::kIdVrLabel, vrChoice, wxEXPAND | wxTOP, -4, 24, true},
        {tvx::kIdStreamingLabel, streamingBox, wxEXPAND | wxTOP, 0, 16, false},
        {tvx::kIdDownscaleLabel, downscaleSlider, wxEXPAND | wxTOP | wxRIGHT, -2, 18, false},
        {tvx::kIdGifQualityLabel, gifQualitySlider, wxEXPAND | wxTOP | wxRIGHT, -2, 18, false},
        {tvx::kIdWorkflowLabel, multiRenderBox, wxEXPAND | wxTOP, 0, 16, false},
        {tvx::kIdRemoveDuplicatesLabel, removeDuplicatesBox, wxEXPAND | wxTOP, 0, 16, false},
    };
    // GridRow values index both this table and GridRowLabels. A new row must go into the enum, the
    // table and the labels at the same place.
    static_assert(std::size(rows) == kGridRowCount);
    static_assert(tvx::GridRowLabels.size() == kGridRowCount);
    for (size_t i = 0; i < std::size(rows); ++i) {
        const RowPlan& plan = rows[i];
        const wxString label = wxString::FromUTF8(tvx::GridRowLabels[i]);
        // The lambda is called with either a wxWindow* or a wxSizer*. The grid takes each item
        // through the unique_ptr; the row sizers stay the dialog's.
        grid->AddGridItem(std::visit(
            [&](auto* control) {
                return std::make_unique<qmConditionalGridItem>(label, control, page, host,
                                                               plan.flags, plan.border, plan.gap,
                                                               plan.labelId, plan.separator);
            },
            plan.control));
    }
}

void MyDialog::BindEncodingHandlers() {
    // Bound on the dialog by id, so only the codec choice's event reaches OnCodecChanged; other
    // choices bound below have their own ids.
    Bind(wxEVT_CHOICE, &MyDialog::OnCodecChanged, this, tvx::kIdCodecChoice);
    for (wxRadioButton* radio : {qualityRadio, bitrateRadio, fileSizeRadio})
        radio->Bind(wxEVT_RADIOBUTTON, &MyDialog::OnTradeoffChanged, this);
    // The audio radios rerun the whole codec pass because the audio bitrate row depends on AAC
    // being chosen.
    for (wxRadioButton* radio : {audioAutoRadio, audioAacRadio, audioWaveRadio})
        radio->Bind(wxEVT_RADIOBUTTON, &MyDialog::OnCodecChanged, this);
    // Bit depth, chroma and integer slider changes can lock or unlock the profile. Each one
    // rereads the whole dialog through UpdateProfileChoice.
    const auto profileHandler = [this](wxCommandEvent&) { UpdateProfileChoice(); };
    Bind(wxEVT_CHOICE, profileHandler, tvx::kIdBitDepthChoice);
    Bind(wxEVT_CHOICE, profileHandler, tvx::kIdChromaChoice);
    // Every integer slider posts its changes to the dialog, with id 0.
    Bind(wxEVT_SLIDER, profileHandler);
    snappyBox->Bind(wxEVT_CHECKBOX, &MyDialog::OnSnappyToggled, this);
    multiRenderBox->Bind(wxEVT_CHECKBOX, &MyDialog::OnMultiRenderToggled, this);
    for (const auto& row : grid->Rows())
        BindHoverHelp(row->label);
}

void MyDialog::ShowFirstTradeoff() {
    qualityRadio->SetValue(true);
    // Reads the radios back rather than assigning kRateQuality, so tradeoffMode agrees with
    // CheckedTradeoff.
    tradeoffMode = CheckedTradeoff();
    ApplyTradeoff();
    grid->Layout();
    // Column 1 becomes growable with proportion 1 after a first layout. The second Layout applies
    // the stretch.
    grid->AddGrowableCol(1, 1);
    grid->Layout();
}

int MyDialog::CheckedTradeoff() const {
    // With no radio checked, the answer is file size.
    return qualityRadio->GetValue()   ? kRateQuality
           : bitrateRadio->GetValue() ? kRateBitRate
                                      : kRateFileSize;
}

// Only sets the item's flag. The change shows after the next grid Layout, which each caller in
// this file triggers, directly or through ApplyTradeoff. Row numbers outside the grid are ignored.
void MyDialog::ShowRow(int row, bool visible) {
    const auto& rows = grid->Rows();
    if (row >= 0 && static_cast<size_t>(row) < rows.size())
        rows[static_cast<size_t>(row)]->visible = visible;
}

void MyDialog::OnCodecChanged(wxCommandEvent&) {
    // The derived fields read below (family, the no…Choice flags, isProRes4444) are those
    // ReadDialogToParams leaves after ValidateSettings and DescribeCodecInfo.
    ReadDialogToParams();
    const wxCodecInfo& info = *workingSettings;

    // H.264 RGB encodes RGB frames: neither a range nor a chroma subsampling applies.
    const bool rgb = info.codecKind == kCodecH264Rgb;
    rangeChoice->Enable(!rgb);
    chromaChoice->Enable(!rgb);
    // Back to the first entries, which ChoiceValue reads as 1, so no earlier pick stays stored
    // behind a disabled choice.
    if (rgb) {
        rangeChoice->SetSelection(0);
        chromaChoice->SetSelection(0);
    }
    UpdateProfileChoice();

    // Starts from every row hidden except the codec row. The x26x branch below then shows all rows
    // and hides some again.
    for (int row = 0; row < kGridRowCount; ++row)
        ShowRow(row, false);
    ShowRow(kRowCodec, true);
    // ApplyTradeoff keeps the quality, bitrate and file size rows hidden unless a family allows
    // them; only x26x does.
    qualityRowAllowed = bitrateRowAllowed = fileSizeRowAllowed = false;

    const bool hap = info.codecFamily == kCodecFamilyHap;
    ShowRow(kRowCompression, hap);
    ShowRow(kRowChunks, hap);

    if (info.codecFamily == kCodecFamilyX26x) {
        qualityRowAllowed = bitrateRowAllowed = fileSizeRowAllowed = true;
        for (int row = 0; row < kGridRowCount; ++row)
            ShowRow(row, true);
        const bool youtube = info.codecKind == kCodecH264YouTube;
        ShowRow(kRowColors, !youtube);
        ShowRow(kRowAlgorithm, false);
        ShowRow(kRowCompression, false);
        ShowRow(kRowChunks, false);
        // Misc is hidden for H.265 as well as for YouTube. Colours is hidden only for YouTube.
        ShowRow(kRowMisc, info.codecKind != kCodecH265 && !youtube);
        for (int row : {kRowTradeoff, kRowQuality, kRowBitRate, kRowGop})
            ShowRow(row, !youtube);
    }

    // These lines come after the family branch and override it for their rows. For example, an
    // x26x codec other than HAP ends with the algorithm row hidden.
    ShowRow(kRowAlphaDepth, alphaRowAllowed && info.isProRes4444);
    ShowRow(kRowAlgorithm, info.codecKind == kCodecHap);
    const bool gif = info.codecKind == kCodecAnimatedGif;
    ShowRow(kRowDownscale, gif);
    ShowRow(kRowGifQuality, gif);
    ShowRow(kRowAudioCodec, !info.noAudioCodecChoice);
    // Shown for AAC even where the codec row is hidden: MP4 forces AAC, whose rate still counts.
    ShowRow(kRowAudioBitrate, info.audioCodec == kAudioCodecAac);
    ShowRow(kRowVrMeta, !info.noVrChoice);
    ShowRow(kRowStreaming, !info.noStreamingChoice);
    ShowRow(kRowWorkflow, host->isPremiereFamily);
    // Needs both a Premiere-family host and a checked MultiRender box.
    ShowRow(kRowRemoveDuplicates, host->isPremiereFamily && multiRenderBox->GetValue());

    // Decides the quality, bitrate and file size rows last, overriding the show-all of the x26x
    // branch.
    ApplyTradeoff();
    // Copies quality and GOP back from the working settings, which validation may have changed.
    // The second read then makes the settings match the sliders.
    qualitySlider->SetIntValue(static_cast<long long>(info.quality));
    gopSlider->SetIntValue(static_cast<long long>(info.gop));

    ReadDialogToParams();
    mainPanel->Layout();
    mainPanel->Refresh();
    PageContentChanged(encodingPage);
}

void MyDialog::ApplyTradeoff() {
    switch (tradeoffMode) {
    case kRateQuality:
        qualityRadio->SetValue(true);
        break;
    case kRateBitRate:
        bitrateRadio->SetValue(true);
        break;
    case kRateFileSize:
        fileSizeRadio->SetValue(true);
        break;
    // An unknown mode checks no radio here, and all three value rows below end up hidden.
    default:
        break;
    }
    const bool youtube = workingSettings->codecKind == kCodecH264YouTube;
    // Worked case: in bitrate mode on a non-YouTube x26x codec, only the bitrate row shows. On a
    // HAP codec the Allowed flags are false, so all three stay hidden.
    ShowRow(kRowQuality, !youtube && tradeoffMode == kRateQuality && qualityRowAllowed);
    ShowRow(kRowBitRate, !youtube && tradeoffMode == kRateBitRate && bitrateRowAllowed);
    ShowRow(kRowFileSize, !youtube && tradeoffMode == kRateFileSize && fileSizeRowAllowed);
    grid->Layout();
    PageContentChanged(encodingPage);
}

void MyDialog::OnTradeoffChanged(wxCommandEvent&) {
    tradeoffMode = CheckedTradeoff();
    ApplyTradeoff();
}

void MyDialog::UpdateProfileChoice() {
    ReadDialogToParams();
    const bool enabled = !workingSettings->profileLocked;
    // Acts only when the lock state changes, so a slider move that keeps it does no relayout.
    // profileChoiceEnabled starts true, matching the enabled control.
    if (enabled == profileChoiceEnabled)
        return;
    profileChoiceEnabled = enabled;
    if (enabled) {
        profileChoice->Enable();
    } else {
        // x264 picks the profile the colours need.
        profileChoice->SetSelection(2);
        profileChoice->Disable();
    }
    ApplyTradeoff();
}

void MyDialog::OnSnappyToggled(wxCommandEvent&) {
    const auto& rows = grid->Rows();
    // Does nothing while the grid has no chunks row, as when it runs before the rows are added.
    if (rows.size() <= kRowChunks)
        return;
    // Chunks only split what Snappy compresses.
    const bool enable = !snappyBox->GetValue();
    const qmConditionalGridItem* chunks = rows[kRowChunks].get();
    // The item may hold a sizer or a window. For a sizer, each window directly in it is switched;
    // for a window, the window itself.
    if (chunks->controlIsSizer) {
        if (chunks->controlSizer != nullptr) {
            for (wxSizerItem* item : chunks->controlSizer->GetChildren()) {
                if (item->IsWindow())
                    item->GetWindow()->Enable(enable);
            }
        }
    } else if (chunks->control != nullptr) {
        chunks->control->Enable(enable);
    }
}

void MyDialog::OnMultiRenderToggled(wxCommandEvent&) {
    // Changes only the remove-duplicates row, without the full codec pass. The box sits in the
    // workflow row, which shows only on Premiere-family hosts.
    ShowRow(kRowRemoveDuplicates, multiRenderBox->GetValue());
    grid->Layout();
    PageContentChanged(encodingPage);
}
