// SPDX-License-Identifier: GPL-3.0-or-later
// A static text that wraps its label anew, at 99 % of the width that its
// sizer offers, at every horizontal layout pass; widening un-wraps it again.
#pragma once

#include <wx/stattext.h>

class WrappingStaticText : public wxStaticText
{
public:
    WrappingStaticText(wxWindow* parent, const wxString& label, long style = 0);

    bool InformFirstDirection(int direction, int size, int availableOtherDir) override;

private:
    wxString m_unwrappedLabel;
};
