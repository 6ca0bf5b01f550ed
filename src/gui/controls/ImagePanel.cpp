// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/controls/ImagePanel.h"

#include <algorithm>
#include <cmath>

#include <wx/dcclient.h>

// Draws an image fitted to the panel and rebuilds the scaled bitmap only when the drawing area
// differs from the one it was built for. Setting an image marks the bitmap as outdated, painting
// goes through draw(), and a resize asks for a repaint in which draw() meets the new area. Scaling
// starts from the kept original, so repeated resizing does not add up losses.
wxBEGIN_EVENT_TABLE(ImagePanel, wxPanel)
    EVT_PAINT(ImagePanel::onPaint)
    EVT_SIZE(ImagePanel::onSize)
wxEND_EVENT_TABLE()

ImagePanel::ImagePanel(wxWindow* parent, const wxImage& image, long style)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, style)
{
    setImage(image);
}

bool ImagePanel::setImage(const wxImage& image)
{
    if (!image.IsOk()) {
        return false;
    }
    m_image = image;
    m_imageSize = wxSize(m_image.GetWidth(), m_image.GetHeight());
    m_displaySize = m_imageSize;
    m_drawnSize = wxSize(-1, -1);
    return true;
}

void ImagePanel::draw(wxDC& dc)
{
    // Nothing to draw before the first valid image.
    if (!m_image.IsOk()) {
        return;
    }
    const wxSize area = dc.GetSize();
    const double dipScale = FromDIP(10000) / 10000.0;
    const double ratio = GetContentScaleFactor() / dipScale;

    if (area != m_drawnSize) {
        const double availableWidth = m_useContentScale ? area.x * ratio : area.x / dipScale;
        const double availableHeight = m_useContentScale ? area.y * ratio : area.y / dipScale;
        double scale = 1.0;
        // With one side at least as long as the room for it, the smaller quotient is at most 1, so
        // the image never grows.
        if (m_imageSize.x >= availableWidth || m_imageSize.y >= availableHeight) {
            scale = std::min(availableWidth / m_imageSize.x, availableHeight / m_imageSize.y);
        }
        const long fitWidth = std::lround(scale * m_imageSize.x);
        const long fitHeight = std::lround(scale * m_imageSize.y);
        double pixelScale = scale;
        if (m_useContentScale) {
            // At ratio 2, a 400x200 image in a 200x200 area has 400 pixels of room: scale stays 1,
            // the display size becomes 200x100 and the bitmap keeps its 400 pixels at a scale
            // factor of 2.
            m_displaySize = wxSize(static_cast<int>(fitWidth / ratio), static_cast<int>(fitHeight / ratio));
        } else {
            m_displaySize = wxSize(static_cast<int>(fitWidth * dipScale), static_cast<int>(fitHeight * dipScale));
            if (dipScale > 1.0) {
                pixelScale = scale * dipScale;
            }
        }
        wxImage pixels = m_image;
        if (pixelScale != 1.0) {
            // An empty area gives scale 0, and wxImage cannot be scaled to an empty size.
            const int width = std::max(1, static_cast<int>(m_imageSize.x * pixelScale));
            const int height = std::max(1, static_cast<int>(m_imageSize.y * pixelScale));
            pixels = m_image.Scale(width, height, wxIMAGE_QUALITY_BICUBIC);
        }
        // The bitmap's scale factor makes the toolkit draw it at the display size.
        const double bitmapScale =
            m_displaySize.x > 0 ? static_cast<double>(pixels.GetWidth()) / m_displaySize.x : 1.0;
        m_bitmap = wxBitmap(pixels, -1, bitmapScale > 0.0 ? bitmapScale : 1.0);
        m_drawnSize = area;
    }

    int x = 0;
    if (HasFlag(wxALIGN_RIGHT)) {
        x = area.x - m_displaySize.x;
    } else if (HasFlag(wxALIGN_CENTER_HORIZONTAL)) {
        x = area.x / 2 - m_displaySize.x / 2;
    }
    int y = 0;
    if (HasFlag(wxALIGN_BOTTOM)) {
        y = area.y - m_displaySize.y;
    } else if (HasFlag(wxALIGN_CENTER_VERTICAL)) {
        y = area.y / 2 - m_displaySize.y / 2;
    }
    dc.DrawBitmap(m_bitmap, x, y, false);
}

void ImagePanel::onPaint(wxPaintEvent&)
{
    // The paint DC must exist even when draw() returns at once, or Windows keeps asking for the
    // repaint.
    wxPaintDC dc(this);
    draw(dc);
}

void ImagePanel::onSize(wxSizeEvent& event)
{
    Refresh(true);
    event.Skip();
}
