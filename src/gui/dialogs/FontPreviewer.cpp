// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/FontPreviewer.h"

#include <wx/dcclient.h>

wxBEGIN_EVENT_TABLE(FontPreviewer, wxWindow)
    EVT_PAINT(FontPreviewer::onPaint)
wxEND_EVENT_TABLE()

FontPreviewer::FontPreviewer(wxWindow* parent)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_SUNKEN, "panel")
{
}

void FontPreviewer::onPaint(wxPaintEvent&)
{
    // A paint handler has to create its wxPaintDC even when it draws nothing, so this comes before
    // the font check.
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    const wxFont font = GetFont();
    if (!font.IsOk()) {
        return;
    }
    dc.SetFont(font);
    dc.SetTextForeground(GetForegroundColour());
    dc.SetClippingRegion(FromDIP(2), FromDIP(2), size.x - FromDIP(4), size.y - FromDIP(4));
    // One letter gives the line height: 20 in a window 100 high puts the text at y = 40.
    const int height = dc.GetTextExtent("X").y;
    dc.DrawText(_("ABCDEabcde12345"), 10, (size.y - height) / 2);
    dc.DestroyClippingRegion();
}
