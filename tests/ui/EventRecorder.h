/*
 * Records each slider, double spin and radio button notification sent to it, in arrival order.
 * Each Entry keeps the event type and id, with either the integer or the double value filled and
 * the other left zero.
 */
#pragma once

#include <vector>
#include <wx/event.h>
#include <wx/spinctrl.h>

namespace tvx::test::dialog {

// Stands in for the settings dialog as the target of the custom controls' notifications.
class NotificationTarget : public wxEvtHandler {
public:
    struct Entry {
        wxEventType type;
        int id;
        long integer;
        double real;
    };

    NotificationTarget() {
        Bind(wxEVT_SLIDER, [this](wxCommandEvent& e) {
            entries.push_back({e.GetEventType(), e.GetId(), e.GetInt(), 0.0});
        });
        Bind(wxEVT_SPINCTRLDOUBLE, [this](wxSpinDoubleEvent& e) {
            entries.push_back({e.GetEventType(), e.GetId(), 0, e.GetValue()});
        });
        Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent& e) {
            entries.push_back({e.GetEventType(), e.GetId(), e.GetInt(), 0.0});
        });
    }

    std::vector<Entry> entries;
};

} // namespace tvx::test::dialog
