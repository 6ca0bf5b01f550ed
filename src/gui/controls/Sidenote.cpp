// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/controls/Sidenote.h"

#include <wx/gdicmn.h>
#include <wx/sizer.h>

#include "gui/base/ThemeColours.h"
#include "gui/controls/WrappingStaticText.h"
#include "gui/base/fonts.h"

// Stacks an optional heading over a body text in a vertical sizer, both children of the panel and
// stretched to its width. The theme colours are dereferenced unchecked, so they must exist before
// the first note is made; only the font has a fallback.
Sidenote::Sidenote(wxWindow* parent, const wxString& title, const wxString& text)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER)
{
    // The application makes the small font at start-up; before that the
    // toolkit's own serves.
    const wxFont small = fontSmall != nullptr ? *fontSmall : *wxSMALL_FONT;
    SetForegroundColour(*colourTextDimmed);
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    if (!title.empty()) {
        WrappingStaticText* heading = new WrappingStaticText(this, title, 0);
        heading->SetForegroundColour(*colourAccent);
        // Bold() returns a new font, so the shared small font stays as it is.
        heading->SetFont(small.Bold());
        sizer->Add(heading, 0, wxEXPAND);
    }
    WrappingStaticText* body = new WrappingStaticText(this, text, 0);
    body->SetFont(small);
    body->SetForegroundColour(*colourTextMuted);
    sizer->Add(body, 0, wxEXPAND);
    SetSizer(sizer);
}
