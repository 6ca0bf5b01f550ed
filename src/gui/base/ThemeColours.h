// SPDX-License-Identifier: GPL-3.0-or-later
// The program's fixed colour set: every window takes its colours from these
// instead of the system's. They are made during static initialisation and
// never change or go away, so they must not be read from another static
// initialiser.
#pragma once

#include <wx/colour.h>

extern const wxColour* const colourAccent;
extern const wxColour* const colourText;
extern const wxColour* const colourDark1;
extern const wxColour* const colourDark2;
// The very object of colourAccent under the name its text users know.
extern const wxColour* const colourAccentText;
extern const wxColour* const colourTextDimmed;
extern const wxColour* const colourTextMuted;
extern const wxColour* const colourSeparator;
extern const wxColour* const colourBorder;
extern const wxColour* const colourGrey226;
extern const wxColour* const colourBackground;
extern const wxColour* const colourBackgroundAlt;
extern const wxColour* const colourWhite;
extern const wxColour* const colourTabStrip;
extern const wxColour* const colourGrey240;
extern const wxColour* const colourGrey230;
extern const wxColour* const colourGrey220;
// Behind a field's text that holds less than was typed.
extern const wxColour* const colourRefusal;

class wxWindow;

// Gives the window one of the fixed backgrounds and a fixed text colour with
// it, the program's text colour unless another is given. The desktop's theme
// chooses its text colour for its own backgrounds (a dark theme's is light):
// every text drawn over a fixed background, the window's own and its
// children's, takes the fixed one instead, through the toolkit's inheritance
// of the text colour, unless it has a colour of its own.
void setFixedColours(wxWindow* window, const wxColour& background, const wxColour& text = *colourText);
