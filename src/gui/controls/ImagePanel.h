// SPDX-License-Identifier: GPL-3.0-or-later
// A panel that shows one image scaled down to fit (never enlarged), placed by
// the alignment bits of its style: right or centred across, else at the
// left; bottom or centred up and down, else at the top. The area around the
// image shows the panel's background, which its users choose.
#pragma once

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/panel.h>

class wxDC;

class ImagePanel : public wxPanel
{
public:
    ImagePanel(wxWindow* parent, const wxImage& image, long style);

    // False, and nothing changes, for an invalid image. Does not repaint.
    bool setImage(const wxImage& image);
    // Whether the fit is computed in physical pixels (the window's content
    // scale) or in device-independent ones; shows at the next rebuild.
    void setUseContentScale(bool use) { m_useContentScale = use; }
    void draw(wxDC& dc);

    // The size at which the image is drawn, for the last drawing area.
    wxSize getDisplaySize() const { return m_displaySize; }

private:
    void onPaint(wxPaintEvent& event);
    void onSize(wxSizeEvent& event);

    wxImage m_image;
    wxBitmap m_bitmap;
    // The drawing area m_bitmap was built for; (-1, -1) asks for a rebuild.
    wxSize m_drawnSize = wxSize(-1, -1);
    wxSize m_displaySize = wxSize(0, 0);
    wxSize m_imageSize = wxSize(0, 0);
    bool m_useContentScale = true;

    wxDECLARE_EVENT_TABLE();
};
