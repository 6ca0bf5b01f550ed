// SPDX-License-Identifier: GPL-3.0-or-later
// The sample text of the font dialog, drawn in the window's font and
// foreground colour, clipped a little inside the window's edges.
#pragma once

#include <wx/window.h>

class FontPreviewer : public wxWindow
{
public:
    explicit FontPreviewer(wxWindow* parent);

private:
    void onPaint(wxPaintEvent& event);

    wxDECLARE_EVENT_TABLE();
};
