// SPDX-License-Identifier: GPL-3.0-or-later
// The two program-wide fonts, copies of the toolkit's normal and small stock
// fonts made once at start-up, before any window exists; never changed or
// freed afterwards.
#pragma once

#include <wx/font.h>

extern wxFont* fontNormal;
extern wxFont* fontSmall;

// Makes both fonts; the application object calls it at start-up. Calling it
// again keeps the fonts already made.
void initFonts();
