// SPDX-License-Identifier: GPL-3.0-or-later
// A static text drawn without a background of its own, over whatever its
// parent paints (the splash window). GTK's labels draw no background, so the
// plain static text already is one.
#pragma once

#include <wx/stattext.h>

class TransparentStaticText : public wxStaticText
{
public:
    TransparentStaticText(wxWindow* parent, const wxString& label, long style = 0);
};
