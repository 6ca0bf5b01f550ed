// SPDX-License-Identifier: GPL-3.0-or-later
// A note panel: an optional bold title in the accent colour over a grey text,
// both in the program's small font and wrapped to the panel's width.
#pragma once

#include <wx/panel.h>

class Sidenote : public wxPanel
{
public:
    // An empty title shows the text alone.
    Sidenote(wxWindow* parent, const wxString& title, const wxString& text);
};
