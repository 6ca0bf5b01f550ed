// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/controls/OneWayScroll.h"

#include <cstdlib>
#include <memory>

#include <wx/scrolwin.h>

// Makes a scrolled window scroll in one orientation whatever the input asks for. The wheel handler
// turns rotation into whole lines and sends them as line-scroll events in that orientation. The
// second set of handlers catches scroll events of the other orientation and sends them again in
// the wanted one.
void scrollOneWay(wxScrolledWindow* window, wxOrientation orientation)
{
    // A touchpad turns the wheel by fractions of a notch: they add up.
    std::shared_ptr<int> turned = std::make_shared<int>(0);
    window->Bind(wxEVT_MOUSEWHEEL, [window, orientation, turned](wxMouseEvent& event) {
        // Onwards: down, or to the right sideways.
        const bool sideways = event.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL;
        *turned += sideways ? event.GetWheelRotation() : -event.GetWheelRotation();
        const int delta = event.GetWheelDelta() > 0 ? event.GetWheelDelta() : 120;
        // Division truncates towards zero and the remainder stays in the sum with its sign: with a
        // delta of 120, three turns of 50 make 150, which is one notch with 30 left over.
        const int notches = *turned / delta;
        *turned -= notches * delta;
        const int lines = notches * (sideways ? event.GetColumnsPerAction() : event.GetLinesPerAction());
        wxScrollWinEvent step(lines > 0 ? wxEVT_SCROLLWIN_LINEDOWN : wxEVT_SCROLLWIN_LINEUP, 0, orientation);
        step.SetEventObject(window);
        for (int i = 0; i < std::abs(lines); ++i) {
            window->ProcessWindowEvent(step);
        }
    });
    for (const wxEventTypeTag<wxScrollWinEvent>& type :
         {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP, wxEVT_SCROLLWIN_LINEDOWN,
          wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN}) {
        window->Bind(type, [window, orientation](wxScrollWinEvent& event) {
            // This branch also ends the detour below: the event sent again has the wanted
            // orientation, so it goes on to the window's own scrolling instead of round again.
            if (event.GetOrientation() == orientation) {
                event.Skip();
                return;
            }
            wxScrollWinEvent turned(event.GetEventType(), event.GetPosition(), orientation);
            turned.SetEventObject(window);
            window->ProcessWindowEvent(turned);
        });
    }
}
