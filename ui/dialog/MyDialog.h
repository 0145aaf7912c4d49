#pragma once

#include "core/model/CodecTables.h"
#include "ui/dialog/CodecList.h"
#include "ui/dialog/HoverRect.h"
#include "ui/shell/ovPopup.h"

#include <array>
#include <memory>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/colour.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>

class TestFFmpeg;
class qmConditionalGrid;
class qmSpinSlider;
class wxCodecInfo;

// The settings dialog of every deliverable, on the themed shell: the Encoding page (one row per
// encoding setting, shown or hidden by codec), the Settings page (the global switches of
// Config.ini) and the help panel beside them. It edits a working copy of the caller's settings;
// the caller's object is written when the stored values needed repair (at once, on opening) and
// on OK, which also saves Config.ini. Cancel, Esc and the close box keep nothing.
class MyDialog : public ovPopup {
public:
    MyDialog(wxWindow* parent, const wxString& title, const wxPoint& pos, const wxSize& size,
             wxCodecInfo* settings, tvxHost* host, long style, int firstPage);
    ~MyDialog() override;

    MyDialog(const MyDialog&) = delete;
    MyDialog& operator=(const MyDialog&) = delete;

    void OnDialogClosing(bool closing, bool accepted) override;
    void OnHoverHelp(wxMouseEvent& event) override;
    void OnUpdateAvailable(int latestBuild) override;
    void OnPageChanged(bool byUser) override;

    // Copies every Encoding control into the working settings and derives them again.
    void ReadDialogToParams();
    // The controls' values before the stored settings are loaded.
    void ResetControlsToDefaults();
    // Checks the radio of the tradeoff and shows its value row.
    void ApplyTradeoff();
    // Rebuilds the hover map from one page panel's direct children.
    void CollectHoverRects(wxWindow* pagePanel);
    // Writes the help panel: the text of the control near the pointer (fromHover), or the page's
    // own text; page -1 when no page is given.
    void RefreshHelp(bool fromHover, int page);

    // What the dialog holds, for those who inspect it.
    const wxCodecInfo& WorkingSettings() const { return *workingSettings; }
    const qmConditionalGrid* EncodingGrid() const { return grid; }
    int TradeoffMode() const { return tradeoffMode; }
    int ShownHelpId() const { return shownHelpId; }
    int HoverCount() const { return hoverCount; }
    const tvx::HoverRect* HoverRects() const { return hoverRects.data(); }

    // The Encoding page's grid rows, in order.
    enum GridRow {
        kRowCodec,
        kRowTradeoff,
        kRowQuality,
        kRowBitRate,
        kRowFileSize,
        kRowSpeed,
        kRowAlphaDepth,
        kRowColors,
        kRowMisc,
        kRowGop,
        kRowAlgorithm,
        kRowCompression,
        kRowChunks,
        kRowAudioCodec,
        kRowAudioBitrate,
        kRowVrMeta,
        kRowStreaming,
        kRowDownscale,
        kRowGifQuality,
        kRowWorkflow,
        kRowRemoveDuplicates,
        kGridRowCount
    };

private:
    void BuildEncodingPage();
    // The Encoding page's steps, in the order BuildEncodingPage takes them: the controls are
    // made in the page's tab order, then themed, put in the grid's rows and bound.
    void CreateCodecChoice();
    void CreateRateControls();
    void CreateColourControls();
    void CreateCodecOptionControls();
    void CreateAudioControls();
    void CreateOutputControls();
    void ThemeEncodingControls();
    void AddEncodingGridRows();
    void BindEncodingHandlers();
    void ShowFirstTradeoff();
    // The tradeoff whose radio is checked.
    int CheckedTradeoff() const;
    void BuildSettingsPage();
    void BuildHelpPanel();
    // Stored values into the controls; a value out of range leaves its fallback and clears
    // recordValid.
    void LoadStoredValues();
    void LoadSettingsPageBoxes();
    void SaveSettingsPageBoxes();
    void ThemeAndBindHover(wxWindow* control);
    void ShowRow(int row, bool visible);
    void WritePageText();
    void WriteHelp(const wxString& text, bool withNotice);
    // Writes the help of the control `id` as the settings make it, or the page's text where the
    // control has none; true: the control's help.
    bool WriteControlHelpOrPageText(int id);
    // Has every change of an Encoding setting rewrite the help panel, after the change's own
    // handlers: the text on show again, with the summary and the texts that depend on the
    // settings read anew, wherever the pointer rests.
    void FollowSettingChanges();
    void RewriteShownHelp();
    // Whether the pointer is over the help panel, where the user reads what it shows.
    bool PointerOnHelpPanel() const;

    void OnCodecChanged(wxCommandEvent& event);
    void OnTradeoffChanged(wxCommandEvent& event);
    void UpdateProfileChoice();
    void OnSnappyToggled(wxCommandEvent& event);
    void OnMultiRenderToggled(wxCommandEvent& event);

    int hoverCount = -1;
    std::array<tvx::HoverRect, 100> hoverRects{};
    wxCodecInfo* callerSettings = nullptr;
    std::unique_ptr<wxCodecInfo> workingSettings;
    // No help written yet: unlike every answer of the hover map.
    static constexpr int kNoHelpShown = -2;
    int shownHelpId = kNoHelpShown;
    // The last control whose help text the panel showed on this page: the pointer on its way to
    // the help panel passes places near no control, and the panel shows that control's text
    // again when the pointer reaches it, to be read to its end.
    int lastControlHelpId = kNoHelpShown;
    bool helpRewritePending = false;

    wxChoice* codecChoice = nullptr;
    qmSpinSlider* qualitySlider = nullptr;
    qmSpinSlider* bitrateSlider = nullptr;
    qmSpinSlider* fileSizeSlider = nullptr;
    qmSpinSlider* gopSlider = nullptr;
    wxChoice* vrChoice = nullptr;
    wxChoice* dxtChoice = nullptr;
    qmSpinSlider* downscaleSlider = nullptr;
    qmSpinSlider* gifQualitySlider = nullptr;

    // The row sizers that group a row's controls are the dialog's; the grid only places them.
    std::unique_ptr<wxBoxSizer> tradeoffRow;
    bool qualityRowAllowed = true;
    bool bitrateRowAllowed = true;
    bool fileSizeRowAllowed = true;
    wxRadioButton* qualityRadio = nullptr;
    wxRadioButton* bitrateRadio = nullptr;
    wxRadioButton* fileSizeRadio = nullptr;

    std::unique_ptr<wxBoxSizer> audioRow;
    wxRadioButton* audioAutoRadio = nullptr;
    wxRadioButton* audioAacRadio = nullptr;
    wxRadioButton* audioWaveRadio = nullptr;

    int tradeoffMode = kRateQuality;

    std::unique_ptr<wxBoxSizer> alphaRow;
    wxRadioButton* alpha8Radio = nullptr;
    wxRadioButton* alpha16Radio = nullptr;
    bool alphaRowAllowed = true;

    qmSpinSlider* speedSlider = nullptr;
    wxCheckBox* streamingBox = nullptr;

    std::unique_ptr<wxBoxSizer> coloursRow;
    wxChoice* bitDepthChoice = nullptr;
    wxChoice* rangeChoice = nullptr;
    wxChoice* chromaChoice = nullptr;
    std::unique_ptr<wxBoxSizer> miscRow;
    wxChoice* profileChoice = nullptr;
    wxChoice* tuneChoice = nullptr;

    wxCheckBox* snappyBox = nullptr;
    qmSpinSlider* chunksSlider = nullptr;
    qmSpinSlider* audioBitrateSlider = nullptr;
    wxCheckBox* multiRenderBox = nullptr;
    wxCheckBox* removeDuplicatesBox = nullptr;

    tvx::CodecList codecs;
    qmConditionalGrid* grid = nullptr;

    wxFlexGridSizer* settingsGrid = nullptr;
    wxCheckBox* avx512Box = nullptr;
    wxCheckBox* openFolderBox = nullptr;
    wxCheckBox* writeLogBox = nullptr;
    wxCheckBox* xmpBox = nullptr; // only outside Premiere Pro and Media Encoder
    wxCheckBox* timecodeBox = nullptr;
    wxCheckBox* appendOptionsBox = nullptr;

    TestFFmpeg* probe = nullptr;
    wxColour foundColour{15, 160, 5};
    wxColour missingColour{180, 15, 5};
    bool profileChoiceEnabled = true;
};
