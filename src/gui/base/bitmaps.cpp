// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/base/bitmaps.h"

#include <cmath>

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/window.h>

#include "main/platform.h"
#include "main/utils.h"

// Loads pictures for a given screen scale and converts 96-DPI lengths. The loaders hand over to
// loadScaledBitmap, which reads the plain file up to scale 1 and above it rescales the "@2x" file,
// or the plain one where no "@2x" file exists.
wxBitmap loadBitmap(const wxString& path, wxBitmapType type, wxWindow* window)
{
    return loadScaledBitmap(path, type, window != nullptr ? window->GetContentScaleFactor() : 1.0);
}

wxBitmap loadResourceBitmap(const std::string& name, wxWindow* window)
{
    return loadBitmap(fromUtf8(resourcePath(name)), wxBITMAP_TYPE_PNG, window);
}

wxBitmap loadScaledBitmap(const wxString& path, wxBitmapType type, double scale)
{
    if (scale <= 1.0) {
        return wxBitmap(path, type);
    }
    wxFileName file(path);
    file.MakeAbsolute();
    wxFileName hiRes(file);
    hiRes.SetName(file.GetName() + "@2x");
    wxImage image;
    double fileScale = 1.0;
    if (hiRes.Exists()) {
        image.LoadFile(hiRes.GetFullPath(), type);
        fileScale = 2.0;
    } else {
        image.LoadFile(file.GetFullPath(), type);
    }
    if (!image.IsOk()) {
        return wxBitmap();
    }
    // At scale 1.5 a 32-pixel "@2x" picture gets factor 0.75, a 16-pixel plain one 1.5: both end
    // at 24 pixels.
    const double factor = scale / fileScale;
    const int width = static_cast<int>(image.GetWidth() * factor);
    const int height = static_cast<int>(image.GetHeight() * factor);
    image.Rescale(width, height, wxIMAGE_QUALITY_BICUBIC);
    // The toolkit draws a bitmap of the screen's scale at its logical size.
    return wxBitmap(image, -1, scale);
}

int dipToPixels(int value, wxWindow* window)
{
    if (window == nullptr) {
        return value;
    }
    const int converted = window->FromDIP(value);
    // FromDIP only tells whether a conversion is needed; the result comes from the content scale
    // factor, rounded down, so 3 at 1.5 gives 4.
    if (converted == value) {
        return value;
    }
    return static_cast<int>(std::floor(value * window->GetContentScaleFactor()));
}
