// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/controls/TransparentStaticText.h"

// Hands parent, label and style to wxStaticText, with the toolkit's default position and size.
TransparentStaticText::TransparentStaticText(wxWindow* parent, const wxString& label, long style)
    : wxStaticText(parent, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, style, "staticText")
{
}
