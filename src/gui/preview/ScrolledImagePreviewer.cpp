// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/preview/ScrolledImagePreviewer.h"

#include <algorithm>
#include <cmath>

#include <wx/dc.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/settings.h>

#include "gui/base/fonts.h"
#include "gui/preview/PreviewerModeSelector.h"

namespace {

// Half away from zero.
int nearest(double value)
{
    return static_cast<int>(std::lround(value));
}

// Rounds up so that a partly used pixel or scroll unit still gets its room: 80.5 units become 81.
int ceiling(double value)
{
    return static_cast<int>(std::ceil(value));
}

// Room above the images for a caption.
const int captionGap = 26;

// The image reduced by the zoom with high-quality resampling; never to
// nothing, so that a tiny zoom still shows a pixel.
wxImage reduced(const wxImage& image, double zoom)
{
    if (!image.IsOk()) {
        return wxImage();
    }
    // A 1000 by 1 image at zoom 0.25 becomes 250 by 1: the height rounds to 0 and is lifted to 1,
    // since Scale needs positive sizes.
    const int width = std::max(1, nearest(image.GetWidth() * zoom));
    const int height = std::max(1, nearest(image.GetHeight() * zoom));
    return image.Scale(width, height, wxIMAGE_QUALITY_HIGH);
}

// The image centred on a canvas of the size, the rest in the colour. An image
// of the canvas's size is its own canvas (the pixels are shared, not copied).
wxImage onCanvas(const wxImage& image, const wxSize& size, const wxColour& colour)
{
    if (!image.IsOk() || size.x <= 0 || size.y <= 0) {
        return wxImage();
    }
    if (image.GetSize() == size) {
        return image;
    }
    // Half of the canvas minus half of the image puts the two centres together: an image 200 wide
    // on a canvas 420 wide starts at x 110.
    const wxPoint at(nearest(size.x * 0.5 - image.GetWidth() * 0.5), nearest(size.y * 0.5 - image.GetHeight() * 0.5));
    return image.Size(size, at, colour.Red(), colour.Green(), colour.Blue());
}

// An invalid image counts as empty, so the callers can take the maximum of two sizes without
// checking each image first.
wxSize sizeOf(const wxImage& image)
{
    return image.IsOk() ? image.GetSize() : wxSize(0, 0);
}

} // namespace

// The images are taken over as wxImage references that share their pixels with the caller's,
// unlike in the setters, which make deep copies.
ScrolledImagePreviewer::ScrolledImagePreviewer(wxWindow* parent, const wxImage& before, const wxImage& after)
    : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL, "panel"),
      m_before(before), m_after(after)
{
    updateView();
    setZoom(1.0);
    SetCursor(wxCursor(wxCURSOR_HAND));
    // A quick second press arrives as a double click instead of a button down, so both are bound;
    // otherwise that press could not start a drag.
    for (const wxEventTypeTag<wxMouseEvent>& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_DCLICK, wxEVT_LEFT_UP, wxEVT_RIGHT_UP, wxEVT_MOTION,
                             wxEVT_LEAVE_WINDOW, wxEVT_ENTER_WINDOW}) {
        Bind(type, &ScrolledImagePreviewer::onMouse, this);
    }
    // wxWidgets expects each window that captures the mouse to handle the loss of the capture,
    // which can come at any time during a drag.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &ScrolledImagePreviewer::onCaptureLost, this);
    SetDoubleBuffered(true);
}

ScrolledImagePreviewer::~ScrolledImagePreviewer()
{
    // A window must not be destroyed while it holds the mouse capture, as it does if the dialog
    // closes in the middle of a drag.
    if (HasCapture()) {
        ReleaseMouse();
    }
}

void ScrolledImagePreviewer::setBeforeImage(const wxImage& image)
{
    // Copy detaches the pixels from the caller's image, which may be changed afterwards without
    // affecting the view.
    m_before = image.Copy();
    // Zero marks the scaled images as stale. setZoom never yields a zoom below 0.001, so the
    // comparison in updateView is bound to see a difference and rebuild them.
    m_scaledZoom = 0.0;
    updateView();
}

void ScrolledImagePreviewer::setAfterImage(const wxImage& image)
{
    m_after = image.Copy();
    m_scaledZoom = 0.0;
    updateView();
}

void ScrolledImagePreviewer::setImages(const wxImage& before, const wxImage& after)
{
    m_before = before.Copy();
    m_after = after.Copy();
    // Set once after both images are in place, so that the scaled images and the common canvas are
    // made a single time for the pair.
    m_scaledZoom = 0.0;
    updateView();
}

// A change of mode costs no resampling: the scaled images and the canvases are built for all modes
// together, and updateView only derives the new content size and scroll range.
void ScrolledImagePreviewer::setMode(int mode)
{
    if (mode != m_mode) {
        m_mode = mode;
        updateView();
    }
}

void ScrolledImagePreviewer::setZoom(double zoom)
{
    // The zoom is kept from 0.001 to 32. Zero, negative values and NaN end at 0.001, infinity at
    // 32, so later divisions by the display factor do not meet a zero zoom.
    m_zoom = std::isnan(zoom) ? 0.001 : std::min(32.0, std::max(0.001, zoom));
    updateView();
}

void ScrolledImagePreviewer::setMargin(int margin)
{
    m_margin = margin;
    // The canvases carry the margin: they are made again.
    m_scaledZoom = 0.0;
    updateView();
}

bool ScrolledImagePreviewer::SetBackgroundColour(const wxColour& colour)
{
    const bool changed = wxScrolledWindow::SetBackgroundColour(colour);
    // The canvases are filled with the background colour.
    m_scaledZoom = 0.0;
    updateView();
    return changed;
}

// Window units per pixel of the image that is drawn. Below zoom 1 the scaled images already
// contain the zoom, so only the pixel scale is left; above it the images are unscaled and the zoom
// comes in here. With a pixel scale of 1, zoom 0.5 gives 1 and zoom 2 gives 2.
double ScrolledImagePreviewer::displayFactor() const
{
    return m_zoom > 1.0 ? m_pixelScale * m_zoom : m_pixelScale;
}

void ScrolledImagePreviewer::updateScaledImages()
{
    // The old value decides below whether a rebuild can be skipped, so it is read before being
    // overwritten. Going from 2 to 3 skips it, from 0.5 to 2 does not, and a stale mark of 0 never
    // does.
    const double previous = m_scaledZoom;
    m_scaledZoom = m_zoom;
    // Above zoom 1 the images are drawn from themselves: nothing to make again.
    if (previous >= 1.0 && m_zoom >= 1.0) {
        return;
    }
    if (m_zoom < 1.0) {
        // Both start from the full images, not from the last reduced ones, so repeated zooming
        // does not add up losses.
        m_beforeScaled = reduced(m_before, m_zoom);
        m_afterScaled = reduced(m_after, m_zoom);
    } else {
        m_beforeScaled = m_before;
        m_afterScaled = m_after;
    }
    const wxSize before = sizeOf(m_beforeScaled);
    const wxSize after = sizeOf(m_afterScaled);
    // Both images get a canvas of one size, so that the same position means the same place in
    // either. Images of 400 by 300 and 200 by 500 with a margin of 10 share a canvas of 420 by
    // 520. The margin is added after scaling.
    const wxSize canvas(std::max(before.x, after.x) + 2 * m_margin, std::max(before.y, after.y) + 2 * m_margin);
    m_beforeCanvas = onCanvas(m_beforeScaled, canvas, GetBackgroundColour());
    m_afterCanvas = onCanvas(m_afterScaled, canvas, GetBackgroundColour());
}

// The common end of every change to images, mode, zoom, margin or background: it refreshes the
// pixel scale, rebuilds stale images, derives the virtual size from them and then resets the
// scrollbars. The order matters, since each step uses the result of the one before.
void ScrolledImagePreviewer::updateView()
{
    // FromDIP returns whole numbers, so a large value is converted and divided again to keep four
    // decimals of the factor.
    m_pixelScale = FromDIP(10000) / 10000.0 / GetContentScaleFactor();
    if (m_zoom != m_scaledZoom) {
        updateScaledImages();
    }
    const double q = displayFactor();
    wxSize content;
    if (m_mode == PreviewModeBefore) {
        content = sizeOf(m_beforeScaled);
    } else if (m_mode == PreviewModeAfter) {
        content = sizeOf(m_afterScaled);
    } else if (m_mode >= PreviewModeHorizontal && m_mode <= PreviewModeVerticalOverlap) {
        // The range test above relies on the four modes with two images having consecutive values.
        // A mode outside the tested ones leaves the content empty, and draw paints nothing for it.
        content = sizeOf(m_beforeCanvas);
    }
    // Side by side needs room for two canvases along one axis; the overlap modes lay both on the
    // same place and need one. A canvas 400 wide at display factor 2 gives 800, or 1600 in
    // horizontal mode.
    m_virtualWidth = ceiling(content.x * q) * (m_mode == PreviewModeHorizontal ? 2 : 1);
    m_virtualHeight = ceiling(content.y * q) * (m_mode == PreviewModeVertical ? 2 : 1);
    const int unitsX = ceiling(m_virtualWidth / static_cast<double>(m_scrollUnit));
    const int unitsY = ceiling(m_virtualHeight / static_cast<double>(m_scrollUnit));

    // The point in the middle of the window stays there.
    int viewX = 0;
    int viewY = 0;
    GetViewStart(&viewX, &viewY);
    const wxSize client = GetClientSize();
    const int clientUnitsX = nearest(client.x / static_cast<double>(m_scrollUnit));
    const int clientUnitsY = nearest(client.y / static_cast<double>(m_scrollUnit));
    // Scales the middle of the view by new units over old ones. With 40 client units, a view start
    // of 30 and content growing from 100 to 200 units, the middle moves from 50 to 100 and the
    // start to 80. If the old content was smaller than the window, the window's own size is the
    // base, so the view opens at the middle.
    const int newX = nearest((viewX + clientUnitsX * 0.5) *
                                 (unitsX / static_cast<double>(std::max(1, std::max(clientUnitsX, m_virtualUnitsX)))) -
                             clientUnitsX * 0.5);
    const int newY = nearest((viewY + clientUnitsY * 0.5) *
                                 (unitsY / static_cast<double>(std::max(1, std::max(clientUnitsY, m_virtualUnitsY)))) -
                             clientUnitsY * 0.5);
    // Stored only now, because the formulas above still need the units of the previous call.
    m_virtualUnitsX = unitsX;
    m_virtualUnitsY = unitsY;
    // The last argument keeps SetScrollbars from refreshing by itself; the Refresh that follows
    // repaints once, also when the scroll range stayed the same.
    SetScrollbars(m_scrollUnit, m_scrollUnit, unitsX, unitsY, std::max(0, newX), std::max(0, newY), true);
    Refresh();
}

// Measures the original images, not the scaled ones, so that the fitted zoom does not depend on
// the zoom in force.
wxSize ScrolledImagePreviewer::fitContentSize() const
{
    const wxSize before = sizeOf(m_before);
    const wxSize after = sizeOf(m_after);
    if (m_mode == PreviewModeBefore) {
        return before;
    }
    if (m_mode == PreviewModeAfter) {
        return after;
    }
    wxSize size(std::max(before.x, after.x), std::max(before.y, after.y));
    if (m_mode == PreviewModeHorizontal) {
        size.x *= 2;
    } else if (m_mode == PreviewModeVertical) {
        size.y *= 2;
    }
    return size;
}

void ScrolledImagePreviewer::zoomToWindow(bool fill)
{
    // The outer size does not change when scrollbars come and go. Taking their thickness off in
    // every case keeps the result independent of whether they are shown at present.
    const wxSize window = GetSize();
    const double availableWidth = window.x - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
    const double availableHeight = window.y - wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, this);
    const wxSize content = fitContentSize();
    const int fw = nearest(content.x * m_pixelScale) + 2 * m_margin;
    const int fh = nearest(content.y * m_pixelScale) + 2 * m_margin;
    // Nothing to fit without a valid image; the zoom stays as it is and the divisions below are
    // avoided.
    if (fw <= 0 || fh <= 0) {
        return;
    }
    const double x = availableWidth / fw;
    const double y = availableHeight / fh;
    // The smaller ratio shows the whole content, the larger one covers the window. For 800 by 600
    // available and content of 1600 by 900 without margin, the ratios are 0.5 and 0.667: fit takes
    // 0.5, fill 0.667.
    setZoom(fill ? std::max(x, y) : std::min(x, y));
}

void ScrolledImagePreviewer::zoomToFit()
{
    zoomToWindow(false);
}

void ScrolledImagePreviewer::zoomToFill()
{
    zoomToWindow(true);
}

void ScrolledImagePreviewer::OnDraw(wxDC& dc)
{
    // The drawing is in client pixels; the scroll position only chooses which
    // part of each image is cut out.
    dc.SetDeviceOrigin(0, 0);
    draw(dc);
}

void ScrolledImagePreviewer::draw(wxDC& dc)
{
    // Silences wxWidgets log messages until the end of this method, so that a failing image
    // operation cannot bring up a message on each repaint.
    wxLogNull quiet;
    const wxSize client = GetClientSize();
    wxRect area(0, 0, client.x, client.y);
    // Content smaller than the window is centred, each axis on its own: 300 in a client width of
    // 500 gives an area from 100 to 400. Otherwise the area spans the whole client width.
    if (m_virtualWidth < client.x) {
        area.x = nearest(client.x * 0.5 - m_virtualWidth * 0.5);
        area.width = m_virtualWidth;
    }
    if (m_virtualHeight < client.y) {
        area.y = nearest(client.y * 0.5 - m_virtualHeight * 0.5);
        area.height = m_virtualHeight;
    }
    switch (m_mode) {
    case PreviewModeBefore:
        drawSingle(dc, m_beforeScaled, _("Before"), area);
        break;
    case PreviewModeAfter:
        drawSingle(dc, m_afterScaled, _("After"), area);
        break;
    case PreviewModeHorizontal:
        drawSideBySide(dc, area, wxHORIZONTAL);
        break;
    case PreviewModeHorizontalOverlap:
        drawOverlap(dc, area, wxHORIZONTAL);
        break;
    case PreviewModeVertical:
        drawSideBySide(dc, area, wxVERTICAL);
        break;
    case PreviewModeVerticalOverlap:
        drawOverlap(dc, area, wxVERTICAL);
        break;
    default:
        break;
    }
}

// Paints one piece of an image. x, y, w and h are the area in the window that the image as a whole
// occupies; dx, dy, pw and ph are the piece of that area to fill. The area decides which part of
// the image is scrolled into view, the piece only cuts from it, so two calls with the same area
// line up exactly.
void ScrolledImagePreviewer::drawImagePart(wxDC& dc, const wxImage& image, int x, int y, int w, int h, int dx,
                                           int dy, int pw, int ph)
{
    if (!image.IsOk() || w <= 0 || h <= 0 || pw <= 0 || ph <= 0) {
        return;
    }
    int viewX = 0;
    int viewY = 0;
    GetViewStart(&viewX, &viewY);
    const wxSize client = GetClientSize();
    const double scrollX = viewX * m_scrollUnit;
    const double scrollY = viewY * m_scrollUnit;
    // Scroll position as a fraction from 0 to 1. The range is rounded up to whole scroll units, so
    // the end can lie a little beyond the content: 805 in a window of 400 with units of 10 scrolls
    // to 410 of 405, hence the limit of 1.
    const double fx = m_virtualWidth > client.x ? std::min(1.0, scrollX / (m_virtualWidth - client.x)) : 0.0;
    const double fy = m_virtualHeight > client.y ? std::min(1.0, scrollY / (m_virtualHeight - client.y)) : 0.0;

    const double q = displayFactor();
    const double areaWidth = w / q;
    const double areaHeight = h / q;
    const int iw = image.GetWidth();
    const int ih = image.GetHeight();
    // The scroll position selects the same fraction of every image.
    const auto origin = [](double visible, int size, double fraction) {
        // The bound is the part that does not fit. An image 1000 wide with 400 visible has a bound
        // of 600 and starts at 300 for a fraction of 0.5; an image that fits starts at 0.
        const int bound = size - std::min(nearest(visible), size);
        return bound <= 0 ? 0 : std::min(bound, std::max(0, nearest((size - visible) * fraction)));
    };
    const int left = ceiling(dx / q) + origin(areaWidth, iw, fx);
    const int top = ceiling(dy / q) + origin(areaHeight, ih, fy);
    const int width = std::min(iw - left, nearest(pw / q));
    const int height = std::min(ih - top, nearest(ph / q));
    // Rounding or a piece beyond the image's edge can leave nothing to show, and GetSubImage
    // demands a rectangle inside the image.
    if (left < 0 || top < 0 || width <= 0 || height <= 0) {
        return;
    }
    wxImage part = image.GetSubImage(wxRect(left, top, width, height));
    // Enlarging comes after cutting, so only the visible part grows; at zoom 32 the whole image
    // would need 1024 times its pixels. Nearest-neighbour scaling keeps single pixels visible as
    // sharp blocks.
    if (m_zoom > 1.0) {
        part.Rescale(std::max(1, nearest(width * m_zoom)), std::max(1, nearest(height * m_zoom)),
                     wxIMAGE_QUALITY_NEAREST);
    }
    // The bitmap's scale factor is the inverse of the pixel scale: at a pixel scale of 0.5 it is
    // 2, so 200 bitmap pixels stand for 100 window units.
    dc.DrawBitmap(wxBitmap(part, -1, 1.0 / m_pixelScale), x + dx, y + dy, true);
}

void ScrolledImagePreviewer::drawCaption(wxDC& dc, const wxString& text, int x, int y, int w, int h, int alignment)
{
    if (text.empty()) {
        return;
    }
    if (fontSmall != nullptr) {
        dc.SetFont(*fontSmall);
    }
    dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
    dc.SetTextBackground(wxColour(0, 0, 0, 76));
    dc.SetTextForeground(*wxWHITE);
    const int inset = 5;
    dc.DrawLabel(" " + text + " ", wxRect(x + inset, y + inset, w - 2 * inset, h - 2 * inset), alignment);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
}

// The orientation is that of the line itself, so images next to each other horizontally are parted
// by a wxVERTICAL line.
void ScrolledImagePreviewer::drawSplitLine(wxDC& dc, int position, wxOrientation orientation)
{
    dc.SetPen(wxPen(wxColour(0, 0, 0, 38), 1, wxPENSTYLE_SHORT_DASH));
    const wxSize size = dc.GetSize();
    // Two strokes, one on either side of the boundary, centre the line on it.
    for (int at : {position - 1, position}) {
        if (orientation == wxVERTICAL) {
            dc.DrawLine(at, 0, at, size.y);
        } else {
            dc.DrawLine(0, at, size.x, at);
        }
    }
}

void ScrolledImagePreviewer::drawSingle(wxDC& dc, const wxImage& image, const wxString& caption, const wxRect& area)
{
    drawImagePart(dc, image, area.x, area.y, area.width, area.height, 0, 0, area.width, area.height);
    // The caption's box starts above the image where there is room. If the image reaches the top
    // of the window, the box is held at 0 and the text lies over the image, which is why it is
    // drawn last.
    drawCaption(dc, caption, area.x, std::max(0, area.y - captionGap), area.width, area.height,
                wxALIGN_CENTER_HORIZONTAL | wxALIGN_TOP);
}

void ScrolledImagePreviewer::drawSideBySide(wxDC& dc, const wxRect& area, wxOrientation orientation)
{
    const wxSize client = GetClientSize();
    if (orientation == wxHORIZONTAL) {
        const int m = nearest(client.x * 0.5);
        int beforeX = 0;
        int beforeWidth = m;
        int afterWidth = client.x - m;
        if (m_virtualWidth < client.x) {
            // Both images meet at the middle of the window. A virtual width of 600 in a client
            // width of 1000 gives halves of 300: before from 200 to 500, after from 500 to 800.
            // The virtual width is even here, as updateView doubled it.
            const int half = m_virtualWidth / 2;
            beforeX = m - half;
            beforeWidth = half;
            afterWidth = half;
        }
        // Each half is its own area, so both canvases scroll by the same fraction and show the
        // same place. With canvases 800 wide in halves of 500, the full scroll moves each by 300.
        drawImagePart(dc, m_beforeCanvas, beforeX, area.y, beforeWidth, area.height, 0, 0, beforeWidth, area.height);
        drawImagePart(dc, m_afterCanvas, m, area.y, afterWidth, area.height, 0, 0, afterWidth, area.height);
        drawSplitLine(dc, m, wxVERTICAL);
        const int top = std::max(0, area.y - captionGap);
        drawCaption(dc, _("Before"), beforeX, top, beforeWidth, area.height, wxALIGN_RIGHT | wxALIGN_TOP);
        drawCaption(dc, _("After"), m, top, afterWidth, area.height, wxALIGN_LEFT | wxALIGN_TOP);
        return;
    }
    const int m = nearest(client.y * 0.5);
    int beforeY = 0;
    int beforeHeight = m;
    int afterHeight = client.y - m;
    if (m_virtualHeight < client.y) {
        const int half = m_virtualHeight / 2;
        beforeY = m - half;
        beforeHeight = half;
        afterHeight = half;
    }
    drawImagePart(dc, m_beforeCanvas, area.x, beforeY, area.width, beforeHeight, 0, 0, area.width, beforeHeight);
    drawImagePart(dc, m_afterCanvas, area.x, m, area.width, afterHeight, 0, 0, area.width, afterHeight);
    drawSplitLine(dc, m, wxHORIZONTAL);
    // Free space under the after image, at most the caption gap. The caption's box grows by it, so
    // the bottom-aligned text moves below the image as far as there is room, and over it
    // otherwise.
    const int below = std::max(0, std::min(dc.GetSize().y - m - afterHeight, captionGap));
    drawCaption(dc, _("Before"), area.x, std::max(0, beforeY - captionGap), area.width, beforeHeight,
                wxALIGN_CENTER_HORIZONTAL | wxALIGN_TOP);
    drawCaption(dc, _("After"), area.x, m, area.width, afterHeight + below, wxALIGN_CENTER_HORIZONTAL | wxALIGN_BOTTOM);
}

void ScrolledImagePreviewer::drawOverlap(wxDC& dc, const wxRect& area, wxOrientation orientation)
{
    const int top = std::max(0, area.y - captionGap);
    if (orientation == wxHORIZONTAL) {
        const int s = nearest(area.width * 0.5);
        // Both calls pass the full area and differ only in the piece, so the after image continues
        // at the split exactly where the before image stops.
        drawImagePart(dc, m_beforeCanvas, area.x, area.y, area.width, area.height, 0, 0, s, area.height);
        drawImagePart(dc, m_afterCanvas, area.x, area.y, area.width, area.height, s, 0, area.width - s, area.height);
        drawSplitLine(dc, area.x + s, wxVERTICAL);
        drawCaption(dc, _("Before"), area.x, top, s, area.height, wxALIGN_RIGHT | wxALIGN_TOP);
        drawCaption(dc, _("After"), area.x + s, top, area.width - s, area.height, wxALIGN_LEFT | wxALIGN_TOP);
        return;
    }
    const int s = nearest(area.height * 0.5);
    drawImagePart(dc, m_beforeCanvas, area.x, area.y, area.width, area.height, 0, 0, area.width, s);
    drawImagePart(dc, m_afterCanvas, area.x, area.y, area.width, area.height, 0, s, area.width, area.height - s);
    drawSplitLine(dc, area.y + s, wxHORIZONTAL);
    // As in the side-by-side view: the second piece ends at the bottom of the area, and what is
    // left beneath it, up to the caption gap, is given to the caption.
    const int below = std::max(0, std::min(dc.GetSize().y - (area.y + s) - (area.height - s), captionGap));
    drawCaption(dc, _("Before"), area.x, top, area.width, s, wxALIGN_CENTER_HORIZONTAL | wxALIGN_TOP);
    drawCaption(dc, _("After"), area.x, area.y + s, area.width, area.height - s + below,
                wxALIGN_CENTER_HORIZONTAL | wxALIGN_BOTTOM);
}

void ScrolledImagePreviewer::onMouse(wxMouseEvent& event)
{
    if (event.LeftDown() || event.LeftDClick()) {
        SetFocus();
        m_dragging = true;
        // The view and mouse positions at the press are the fixed base for the whole drag.
        GetViewStart(&m_dragViewX, &m_dragViewY);
        m_dragMouseX = event.GetX();
        m_dragMouseY = event.GetY();
        if (!HasCapture()) {
            CaptureMouse();
        }
        return;
    }
    if (event.LeftUp()) {
        endDrag();
    } else if (event.Dragging() && m_dragging) {
        // Counted from the start of the drag, not from the last event, so that rounding to scroll
        // units does not add up. With units of 10, a view start of 20 and a move of 45 to the
        // right, the view goes to 15: the image follows the hand.
        Scroll(m_dragViewX - nearest((event.GetX() - m_dragMouseX) / static_cast<double>(m_scrollUnit)),
               m_dragViewY - nearest((event.GetY() - m_dragMouseY) / static_cast<double>(m_scrollUnit)));
        event.Skip();
        return;
    } else if (event.RightUp() && !m_dragging && GetParent() != nullptr) {
        // Mouse events do not travel up to parent windows by themselves, so the parent is handed
        // the right click directly. During a drag it is held back.
        GetParent()->GetEventHandler()->ProcessEvent(event);
    }
    if (!m_dragging) {
        event.Skip();
    }
}

void ScrolledImagePreviewer::onCaptureLost(wxMouseCaptureLostEvent&)
{
    // The capture is already gone when this event arrives, so ReleaseMouse must not be called here
    // as it is in endDrag.
    m_dragging = false;
}

void ScrolledImagePreviewer::endDrag()
{
    m_dragging = false;
    if (HasCapture()) {
        ReleaseMouse();
    }
}
