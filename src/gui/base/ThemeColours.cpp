// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/base/ThemeColours.h"

#include <wx/window.h>

// Defined in this order on purpose: colourAccentText copies the pointer of
// colourAccent, which static initialisation has made by then.
const wxColour* const colourAccent = new wxColour(0, 174, 239);
// These definitions get external linkage from the extern declarations in the header; a const at
// namespace scope would otherwise stay private to this file.
const wxColour* const colourText = new wxColour(38, 38, 38);
const wxColour* const colourDark1 = new wxColour(59, 59, 59);
// Equal in value to colourDark1 but an object of its own, so either can change without the other;
// colourAccentText, in contrast, follows colourAccent.
const wxColour* const colourDark2 = new wxColour(59, 59, 59);
const wxColour* const colourAccentText = colourAccent;
const wxColour* const colourTextDimmed = new wxColour(150, 150, 150);
const wxColour* const colourTextMuted = new wxColour(135, 135, 135);
const wxColour* const colourSeparator = new wxColour(190, 190, 190);
const wxColour* const colourBorder = new wxColour(218, 218, 218);
const wxColour* const colourGrey226 = new wxColour(226, 226, 226);
const wxColour* const colourBackground = new wxColour(247, 247, 247);
const wxColour* const colourBackgroundAlt = new wxColour(247, 247, 247);
const wxColour* const colourWhite = new wxColour(255, 255, 255);
const wxColour* const colourTabStrip = new wxColour(232, 232, 232);
const wxColour* const colourGrey240 = new wxColour(240, 240, 240);
const wxColour* const colourGrey230 = new wxColour(230, 230, 230);
const wxColour* const colourGrey220 = new wxColour(220, 220, 220);
const wxColour* const colourRefusal = new wxColour(255, 205, 205);

// The default text colour is read through colourText at each call, so a call needs static
// initialisation to have reached that pointer.
void setFixedColours(wxWindow* window, const wxColour& background, const wxColour& text)
{
    window->SetBackgroundColour(background);
    window->SetForegroundColour(text);
}
