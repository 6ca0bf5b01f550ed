// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/base/fonts.h"

#include <wx/gdicmn.h>

// Allocates each shared font on the first call of initFonts; until then both pointers are null.
wxFont* fontNormal = nullptr;
wxFont* fontSmall = nullptr;

void initFonts()
{
    if (fontNormal == nullptr) {
        fontNormal = new wxFont(*wxNORMAL_FONT);
    }
    if (fontSmall == nullptr) {
        fontSmall = new wxFont(*wxSMALL_FONT);
    }
}
