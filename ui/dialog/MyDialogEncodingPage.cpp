// The Encoding page: one grid row per setting, shown or hidden by codec, family, tradeoff and
// host; the handlers that keep the rows in step with the user's choices.

#include "core/host/tvxHost.h"
#include "core/model/wxCodecInfo.h"
#include "ui/controls/qmConditionalGrid.h"
#include "ui/controls/qmConditionalGridItem.h"
#include "ui/controls/qmSpinSlider.h"
#include "ui/dialog/DialogTables.h"
#include "ui/dialog/EncodingLabels.h"
#include "ui/dialog/MyDialog.h"

#include <variant>

namespace {

template <size_t N>
wxChoice* MakeChoice(wxWindow* parent, wxWindowID id, const std::array<const char*, N>& entries) {
    auto* choice = new wxChoice(parent, id, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0,
                                wxDefaultValidator, "choice");
    for (const char* entry : entries)
        choice->Append(wxString::FromUTF8(entry));
    return choice;
}

wxRadioButton* MakeRadio(wxWindow* parent, wxWindowID id, const char* text, bool groupStart) {
    return new wxRadioButton(parent, id, text, wxDefaultPosition, wxDefaultSize,
                             groupStart ? wxRB_GROUP : 0, wxDefaultValidator, "radioButton");
}

wxCheckBox* MakeCheckBox(wxWindow* parent, wxWindowID id, const char* text) {
    return new wxCheckBox(parent, id, text, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                          "check");
}

// One grid row as the page adds it: the label's id, the control (a window or a group of
// windows in a row sizer), how the control sits in its cell, the gap above the row and whether
// a separator line goes above it.
struct RowPlan {
    wxWindowID labelId;
    std::variant<wxWindow*, wxSizer*> control;
    int flags;
    int border;
    int gap;
    bool separator;
};

} // namespace

void MyDialog::ThemeAndBindHover(wxWindow* control) {
    host->ApplyThemeToControl(control);
    if (auto* slider = dynamic_cast<qmSpinSlider*>(control))
        host->ApplyThemeToCompound(slider);
    BindHoverHelp(control);
}

void MyDialog::BuildEncodingPage() {
    wxWindow* page = encodingPage;
    const auto intFormatter = [](bool (*format)(int, wxString&)) {
        return qmSpinSlider::IntFormatter(
            [format](int value, wxString& text) { format(value, text); });
    };
    const auto realFormatter = [](bool (*format)(double, wxString&)) {
        return qmSpinSlider::RealFormatter(
            [format](double value, wxString& text) { format(value, text); });
    };

    codecChoice = new wxChoice(page, 1006, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0,
                               wxDefaultValidator, "choice");
    for (uint64_t position = 0; position < codecs.count; ++position)
        codecChoice->Append(
            wxString::FromUTF8(tvx::CodecChoiceEntry(codecs.codecAtPosition[position])));

    qualityRadio = MakeRadio(page, 1002, "Quality", true);
    bitrateRadio = MakeRadio(page, 1003, "BitRate", false);
    fileSizeRadio = MakeRadio(page, 1004, "FileSize", false);
    tradeoffRow = new wxBoxSizer(wxHORIZONTAL);
    for (wxRadioButton* radio : {qualityRadio, bitrateRadio, fileSizeRadio})
        tradeoffRow->Add(radio, 0, 0, 0);

    qualitySlider =
        new qmSpinSlider(page, host, 1008, this, "%", 70LL, 0LL, 100LL, nullptr, 76, false);
    bitrateSlider = new qmSpinSlider(page, host, 1009, this, "mbps", 4.0, 0.01, 900.0,
                                     realFormatter(tvx::FormatBitrateLabel));
    fileSizeSlider = new qmSpinSlider(page, host, 1011, this, "GB", 0.7, 0.001, 400.0,
                                      realFormatter(tvx::FormatFileSizeLabel));
    speedSlider = new qmSpinSlider(page, host, 1014, this, "     ", 5LL, 0LL, 8LL,
                                   intFormatter(tvx::FormatSpeedLabel), 76, false);

    alpha8Radio = MakeRadio(page, 1016, "8 bits", true);
    alpha16Radio = MakeRadio(page, 1017, "16 bits", false);
    alphaRow = new wxBoxSizer(wxHORIZONTAL);
    alphaRow->Add(alpha8Radio, 0, 0, 0);
    alphaRow->Add(alpha16Radio, 0, 0, 0);

    bitDepthChoice = MakeChoice(page, 1025, tvx::BitDepthChoices);
    rangeChoice = MakeChoice(page, 1026, tvx::RangeChoices);
    chromaChoice = MakeChoice(page, 1027, tvx::ChromaChoices);
    coloursRow = new wxBoxSizer(wxHORIZONTAL);
    coloursRow->Add(bitDepthChoice, 1, wxRIGHT, 4);
    coloursRow->Add(rangeChoice, 1, wxLEFT | wxRIGHT, 4);
    coloursRow->Add(chromaChoice, 1, wxLEFT, 4);

    profileChoice = MakeChoice(page, 1029, tvx::ProfileChoices);
    tuneChoice = MakeChoice(page, 1030, tvx::TuneChoices);
    miscRow = new wxBoxSizer(wxHORIZONTAL);
    miscRow->Add(tuneChoice, 1, wxRIGHT, 4);
    miscRow->Add(profileChoice, 1, wxLEFT, 4);

    gopSlider = new qmSpinSlider(page, host, 1032, this, "Frames", 0LL, 0LL, 300LL,
                                 intFormatter(tvx::FormatGopLabel), 100, false);
    dxtChoice = MakeChoice(page, 1047, tvx::DxtEncoderChoices);
    snappyBox = MakeCheckBox(page, 1034, "Disable Snappy compression");
    chunksSlider =
        new qmSpinSlider(page, host, 1036, this, "Core(s)", 1LL, 1LL, 16LL, nullptr, 0, false);

    audioAutoRadio = MakeRadio(page, 1038, "Auto", true);
    audioAacRadio = MakeRadio(page, 1039, "AAC", false);
    audioWaveRadio = MakeRadio(page, 1040, "WAVE (Uncompressed)", false);
    audioRow = new wxBoxSizer(wxHORIZONTAL);
    for (wxRadioButton* radio : {audioAutoRadio, audioAacRadio, audioWaveRadio})
        audioRow->Add(radio, 0, 0, 0);

    audioBitrateSlider = new qmSpinSlider(page, host, 1043, this, "Per Stereo", 0LL, 0LL, 512LL,
                                          intFormatter(tvx::FormatAudioBitrateLabel), 0, true);
    vrChoice = MakeChoice(page, 1045, tvx::VrModeChoices);
    streamingBox = MakeCheckBox(page, 1023, "Fast Start : prepare for streaming");
    downscaleSlider = new qmSpinSlider(page, host, 1049, this, "%", 18LL, 0LL, 18LL,
                                       intFormatter(tvx::FormatPercentLabel), 0, true);
    gifQualitySlider = new qmSpinSlider(page, host, 1051, this, "%", 18LL, 0LL, 18LL,
                                        intFormatter(tvx::FormatPercentLabel), 0, true);
    multiRenderBox = MakeCheckBox(
        page, 1073,
        "MultiRender : batch export parts of the timeline according to its markers prefixed by _");
    removeDuplicatesBox = MakeCheckBox(
        page, 1097,
        "Remove duplicates and export only uniquely named Markers (Adobe bug workaround)");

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

    grid = new qmConditionalGrid(0, 12, 2, host->GetThemeColour(4), page, 0);
    grid->host = host;
    page->SetSizer(grid);

    // Every host lays the page out compactly: the borders and gaps of rows 0, 7, 8 and 15 are
    // the compact ones.
    const RowPlan rows[] = {
        {1005, codecChoice, wxEXPAND | wxTOP, -4, 4, false},
        {1001, tradeoffRow, wxTOP, 0, 16, false},
        {1007, qualitySlider, wxEXPAND | wxTOP | wxRIGHT, -2, 18, false},
        {1009, bitrateSlider, wxEXPAND | wxTOP, -2, 18, false},
        {1011, fileSizeSlider, wxEXPAND | wxTOP, -2, 18, false},
        {1013, speedSlider, wxEXPAND | wxTOP, -2, 18, false},
        {1015, alphaRow, wxTOP, 0, 16, false},
        {1024, coloursRow, wxEXPAND | wxTOP, -4, 24, false},
        {1028, miscRow, wxEXPAND | wxTOP, -4, 24, false},
        {1031, gopSlider, wxEXPAND | wxTOP, -2, 18, false},
        {1046, dxtChoice, wxEXPAND | wxTOP, 0, 16, false},
        {1033, snappyBox, wxEXPAND | wxTOP, 0, 16, false},
        {1035, chunksSlider, wxEXPAND | wxTOP, -2, 18, false},
        {1037, audioRow, wxTOP, 0, 16, true},
        {1042, audioBitrateSlider, wxEXPAND | wxTOP, -2, 18, false},
        {1044, vrChoice, wxEXPAND | wxTOP, -4, 24, true},
        {1022, streamingBox, wxEXPAND | wxTOP, 0, 16, false},
        {1048, downscaleSlider, wxEXPAND | wxTOP | wxRIGHT, -2, 18, false},
        {1050, gifQualitySlider, wxEXPAND | wxTOP | wxRIGHT, -2, 18, false},
        {1073, multiRenderBox, wxEXPAND | wxTOP, 0, 16, false},
        {1098, removeDuplicatesBox, wxEXPAND | wxTOP, 0, 16, false},
    };
    static_assert(std::size(rows) == kGridRowCount);
    static_assert(tvx::GridRowLabels.size() == kGridRowCount);
    for (size_t i = 0; i < std::size(rows); ++i) {
        const RowPlan& plan = rows[i];
        const wxString label = wxString::FromUTF8(tvx::GridRowLabels[i]);
        qmConditionalGridItem* row = std::visit(
            [&](auto* control) {
                return new qmConditionalGridItem(label, control, page, host, plan.flags,
                                                 plan.border, plan.gap, plan.labelId,
                                                 plan.separator);
            },
            plan.control);
        grid->AddGridItem(row);
    }

    Bind(wxEVT_CHOICE, &MyDialog::OnCodecChanged, this, 1006);
    for (wxRadioButton* radio : {qualityRadio, bitrateRadio, fileSizeRadio})
        radio->Bind(wxEVT_RADIOBUTTON, &MyDialog::OnTradeoffChanged, this);
    for (wxRadioButton* radio : {audioAutoRadio, audioAacRadio, audioWaveRadio})
        radio->Bind(wxEVT_RADIOBUTTON, &MyDialog::OnCodecChanged, this);
    const auto profileHandler = [this](wxCommandEvent&) { UpdateProfileChoice(); };
    Bind(wxEVT_CHOICE, profileHandler, 1025);
    Bind(wxEVT_CHOICE, profileHandler, 1027);
    // Every integer slider posts its changes to the dialog, with id 0.
    Bind(wxEVT_SLIDER, profileHandler);
    snappyBox->Bind(wxEVT_CHECKBOX, &MyDialog::OnSnappyToggled, this);
    multiRenderBox->Bind(wxEVT_CHECKBOX, &MyDialog::OnMultiRenderToggled, this);

    for (qmConditionalGridItem* row : grid->Rows())
        BindHoverHelp(row->label);
    qualityRadio->SetValue(true);
    tradeoffMode = qualityRadio->GetValue() ? 1 : bitrateRadio->GetValue() ? 2 : 3;
    ApplyTradeoff();
    grid->Layout();
    grid->AddGrowableCol(1, 1);
    grid->Layout();
}

void MyDialog::ShowRow(int row, bool visible) {
    const auto& rows = grid->Rows();
    if (row >= 0 && static_cast<size_t>(row) < rows.size())
        rows[static_cast<size_t>(row)]->visible = visible;
}

void MyDialog::OnCodecChanged(wxCommandEvent&) {
    ReadDialogToParams();
    const wxCodecInfo& info = *workingSettings;

    // H.264 RGB encodes RGB frames: neither a range nor a chroma subsampling applies.
    const bool rgb = info.codecKind == kCodecH264Rgb;
    rangeChoice->Enable(!rgb);
    chromaChoice->Enable(!rgb);
    if (rgb) {
        rangeChoice->SetSelection(0);
        chromaChoice->SetSelection(0);
    }
    UpdateProfileChoice();

    for (int row = 0; row < kGridRowCount; ++row)
        ShowRow(row, false);
    ShowRow(kRowCodec, true);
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
        ShowRow(kRowMisc, info.codecKind != kCodecH265 && !youtube);
        for (int row : {kRowTradeoff, kRowQuality, kRowBitRate, kRowGop})
            ShowRow(row, !youtube);
    }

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
    ShowRow(kRowRemoveDuplicates, host->isPremiereFamily && multiRenderBox->GetValue());

    ApplyTradeoff();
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
    default:
        break;
    }
    const bool youtube = workingSettings->codecKind == kCodecH264YouTube;
    ShowRow(kRowQuality, !youtube && tradeoffMode == kRateQuality && qualityRowAllowed);
    ShowRow(kRowBitRate, !youtube && tradeoffMode == kRateBitRate && bitrateRowAllowed);
    ShowRow(kRowFileSize, !youtube && tradeoffMode == kRateFileSize && fileSizeRowAllowed);
    grid->Layout();
    PageContentChanged(encodingPage);
}

void MyDialog::OnTradeoffChanged(wxCommandEvent&) {
    tradeoffMode = qualityRadio->GetValue()   ? kRateQuality
                   : bitrateRadio->GetValue() ? kRateBitRate
                                              : kRateFileSize;
    ApplyTradeoff();
}

void MyDialog::UpdateProfileChoice() {
    ReadDialogToParams();
    const bool enabled = !workingSettings->profileLocked;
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
    if (rows.size() <= kRowChunks)
        return;
    // Chunks only split what Snappy compresses.
    const bool enable = !snappyBox->GetValue();
    const qmConditionalGridItem* chunks = rows[kRowChunks];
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
    ShowRow(kRowRemoveDuplicates, multiRenderBox->GetValue());
    grid->Layout();
    PageContentChanged(encodingPage);
}
