#pragma once

// Opening the settings dialog the way the deliverables do (ShowCodecDialog on a host and a
// settings object) and acting on its controls with the events the toolkit itself sends.

#include "core/model/wxCodecInfo.h"
#include "tests/shared/FileContents.h"
#include "tests/shared/GuiHarness.h"
#include "tests/shared/TestHost.h"
#include "ui/controls/qmConditionalGrid.h"
#include "ui/controls/qmSpinSlider.h"
#include "ui/controls/qmTabs.h"
#include "ui/dialog/CodecList.h"
#include "ui/dialog/MyDialog.h"
#include "ui/dialog/ShowCodecDialog.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include <wx/richtext/richtextctrl.h>
#include <wx/uiaction.h>

namespace tvx::test {

inline std::filesystem::path ConfigIniPath() {
    return ConfigFileIn(ConfigHome());
}

inline void WriteConfigIni(const std::string& content) {
    WriteFile(ConfigIniPath(), content);
}

// The value of one "key=value" line of Config.ini, or "<missing>".
inline std::string ConfigValue(const std::string& key) {
    std::istringstream lines(ReadFile(ConfigIniPath()));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    }
    return "<missing>";
}

// The first window of type T with that id below root, depth first: row labels share their
// control's id on some rows, so the type tells them apart.
template <typename T> T* FindControl(wxWindow* root, int id) {
    for (wxWindow* child : root->GetChildren()) {
        if (child->GetId() == id) {
            if (auto* found = dynamic_cast<T*>(child))
                return found;
        }
        if (T* found = FindControl<T>(child, id))
            return found;
    }
    return nullptr;
}

template <typename T> T& Control(wxWindow& root, int id) {
    T* control = FindControl<T>(&root, id);
    if (control == nullptr) {
        // Inside the dialog's event loop nothing can be thrown past the toolkit: stop here.
        std::fprintf(stderr, "the dialog has no control %d of the expected type\n", id);
        std::abort();
    }
    return *control;
}

// What the toolkit sends when the user picks an entry, ticks a box or clicks a radio.
inline void ChooseEntry(wxChoice& choice, int index) {
    choice.SetSelection(index);
    wxCommandEvent event(wxEVT_CHOICE, choice.GetId());
    event.SetEventObject(&choice);
    event.SetInt(index);
    event.SetString(choice.GetString(static_cast<unsigned>(index)));
    choice.ProcessWindowEvent(event);
}

inline void Tick(wxCheckBox& box, bool on) {
    box.SetValue(on);
    wxCommandEvent event(wxEVT_CHECKBOX, box.GetId());
    event.SetEventObject(&box);
    event.SetInt(on ? 1 : 0);
    box.ProcessWindowEvent(event);
}

inline void Click(wxRadioButton& radio) {
    radio.SetValue(true);
    wxCommandEvent event(wxEVT_RADIOBUTTON, radio.GetId());
    event.SetEventObject(&radio);
    event.SetInt(1);
    radio.ProcessWindowEvent(event);
}

// The slider moved to `position` by the user.
inline void MoveSlider(qmSpinSlider& control, int position) {
    control.slider->SetValue(position);
    wxCommandEvent event(wxEVT_SLIDER, control.slider->GetId());
    event.SetEventObject(control.slider);
    event.SetInt(position);
    control.slider->ProcessWindowEvent(event);
}

// Text typed into a real-valued slider's spin box.
inline void TypeIntoSpin(qmSpinSlider& control, const wxString& text) {
    wxCommandEvent event(wxEVT_TEXT, control.spinDouble->GetId());
    event.SetEventObject(control.spinDouble);
    event.SetString(text);
    control.spinDouble->ProcessWindowEvent(event);
}

inline void PressButton(wxDialog& dialog, int id) {
    auto* button = wxDynamicCast(dialog.FindWindow(id), wxButton);
    ASSERT_NE(button, nullptr);
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}
inline void PressOk(wxDialog& dialog) {
    PressButton(dialog, 2);
}
inline void PressCancel(wxDialog& dialog) {
    PressButton(dialog, 3);
}

// Picks a codec in the codec choice by kind, as the user would.
inline void ChooseCodec(MyDialog& dialog, int64_t kind) {
    auto& choice = Control<wxChoice>(dialog, 1006);
    const int index = choice.FindString(wxString::FromUTF8(tvx::CodecChoiceEntry(kind)), true);
    ASSERT_NE(index, wxNOT_FOUND) << "codec " << kind << " is not listed";
    ChooseEntry(choice, index);
}

// The grid rows that are visible, checked against what the last layout really shows.
inline std::set<int> VisibleRows(MyDialog& dialog) {
    dialog.EncodingGrid()->GetContainingWindow()->Layout();
    std::set<int> visible;
    const auto& rows = dialog.EncodingGrid()->Rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]->visible, rows[i]->label->IsShown()) << "row " << i;
        if (rows[i]->visible)
            visible.insert(static_cast<int>(i));
    }
    return visible;
}

// Clicks a tab of the shell's strip with the real pointer, as the user switches pages.
inline void ClickTab(MyDialog& dialog, int index) {
    qmTabs& strip = *dialog.tabStrip;
    const tvx::TabBox& box = strip.LastLayout().boxes[static_cast<size_t>(index)];
    const wxPoint at = strip.ClientToScreen(wxPoint(box.x + box.width / 2, box.y + box.height / 2));
    EXPECT_TRUE(MovePointerOnto(strip, at));
    wxUIActionSimulator sim;
    sim.MouseClick();
    EXPECT_TRUE(PumpUntil([&] { return dialog.currentPage == index; })) << "tab " << index;
    Pump(30);
}

inline tvxOS RecordOf(const wxCodecInfo& info) {
    tvxOS record;
    tvxOS_FromCodecInfo(record, info);
    return record;
}

inline wxString HelpText(MyDialog& dialog) {
    return dialog.helpText->GetValue();
}

// A settings object as a host holds it after reading a confirmed record (reset flag clear).
inline std::unique_ptr<wxCodecInfo> ConfirmedSettings() {
    auto info = std::make_unique<wxCodecInfo>();
    info->recordReset = false;
    info->recordValid = true;
    return info;
}

class SettingsDialogFixture : public testing::Test {
protected:
    void SetUp() override {
        TVX_REQUIRE_DISPLAY();
        screenLock = std::make_unique<XInputLock>();
        RecordedBoxes().clear();
        std::error_code ignored;
        std::filesystem::remove(ConfigIniPath(), ignored);
    }
    void TearDown() override { Pump(20); }

    // A host of that kind as its deliverable makes it before the dialog: Config.ini loaded.
    std::unique_ptr<tvxHost> MakeHost(int kind) {
        auto made = MakeAdapterHost(kind);
        made->LoadGlobalSettings();
        return made;
    }

    // Opens the dialog through the one entry every deliverable uses and runs `script` in it.
    // The pointer first rests in a corner that the centred dialog does not cover: a window
    // mapped under the pointer hears of it, and the help panel would follow it.
    int OpenDialog(tvxHost& hostObject, wxCodecInfo& settings, int firstPage,
                   const std::function<void(MyDialog&)>& script) {
        ParkPointer(wxPoint(2, 2));
        return RunNextModal(
            [&] { return ShowCodecDialog(&hostObject, nullptr, &settings, firstPage); },
            [&](wxDialog& shown) {
                auto* dialog = dynamic_cast<MyDialog*>(&shown);
                ASSERT_NE(dialog, nullptr) << "the dialog shown is not the settings dialog";
                PumpUntil([&] { return dialog->IsShownOnScreen(); });
                // Until it is placed (a window manager's placement answered, the window
                // centred), the window's size and position are not final.
                EXPECT_TRUE(PumpUntil([&] { return !dialog->IsBeingPlaced(); }, 10000))
                    << "the dialog was never placed";
                Pump(50);
                script(*dialog);
            });
    }

    std::unique_ptr<XInputLock> screenLock;
};

} // namespace tvx::test

// Failure messages show texts as text, not as lists of characters.
inline void PrintTo(const wxString& text, std::ostream* out) {
    *out << '"' << text.utf8_string() << '"';
}
