// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures and lengths for a window's screen: the resources' PNGs at the
// window's content scale (the "@2x" file above scale 1) and 96-DPI lengths
// in pixels.
#pragma once

#include <string>

#include <wx/bitmap.h>
#include <wx/string.h>

class wxWindow;

wxBitmap loadBitmap(const wxString& path, wxBitmapType type, wxWindow* window);
wxBitmap loadScaledBitmap(const wxString& path, wxBitmapType type, double scale);
// A PNG of the resources folder ("bitmaps/...") at the window's scale.
wxBitmap loadResourceBitmap(const std::string& name, wxWindow* window);

// A 96-DPI length in pixels of the window's screen.
int dipToPixels(int value, wxWindow* window);

