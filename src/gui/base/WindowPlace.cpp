// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/base/WindowPlace.h"

#include <algorithm>

#include <gtk/gtk.h>
#include <wx/display.h>
#include <wx/toplevel.h>

// Centres the window over its parent's top-level window, or in the screen's usable area when it
// has no parent, then shifts it so that it lies inside that area.
void placeOverParent(wxTopLevelWindow* window)
{
    gtk_widget_realize(window->GetHandle());
    wxWindow* parent = window->GetParent() != nullptr ? wxGetTopLevelParent(window->GetParent()) : nullptr;
    const wxRect area = wxDisplay(parent != nullptr ? parent : window).GetClientArea();
    wxRect place = window->GetRect().CentreIn(parent != nullptr ? parent->GetScreenRect() : area);
    // The outer max decides last, so a window too wide keeps its left edge in view: area 0 to 1919
    // and width 2000 give min(place.x, -80), then 0.
    place.x = std::max(area.x, std::min(place.x, area.GetRight() + 1 - place.width));
    place.y = std::max(area.y, std::min(place.y, area.GetBottom() + 1 - place.height));
    window->Move(place.GetTopLeft());
}
