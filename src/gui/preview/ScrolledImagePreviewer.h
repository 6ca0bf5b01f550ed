// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing surface of the zoom dialog: a before and an after image in one
// of the six preview modes, at a zoom from 0.1 % to 3200 %, with captions
// and a dashed split line, panned by dragging. Every paint cuts out only the
// visible part of each image and enlarges only that part; reductions (zoom
// below 1) are made once per zoom value and kept.
#pragma once

#include <wx/image.h>
#include <wx/scrolwin.h>

class ScrolledImagePreviewer : public wxScrolledWindow
{
public:
    ScrolledImagePreviewer(wxWindow* parent, const wxImage& before, const wxImage& after);
    ~ScrolledImagePreviewer() override;

    void setBeforeImage(const wxImage& image);
    void setAfterImage(const wxImage& image);
    void setImages(const wxImage& before, const wxImage& after);
    // A PreviewMode, 1 to 6.
    void setMode(int mode);
    int getMode() const { return m_mode; }
    // Clamped to 0.001 .. 32; not a number gives 0.001.
    void setZoom(double zoom);
    double getZoom() const { return m_zoom; }
    void zoomToFit();
    void zoomToFill();
    void setMargin(int margin);
    int getMargin() const { return m_margin; }
    // The canvases around smaller images take the new colour.
    bool SetBackgroundColour(const wxColour& colour) override;

    void OnDraw(wxDC& dc) override;
    // Paints the view as it stands into a device context of its client size,
    // in client pixels.
    void draw(wxDC& dc);

    // The scrollable content in window pixels, and the reduced before image
    // the paints use (the image itself at zoom 1 and above).
    wxSize getContentSize() const { return wxSize(m_virtualWidth, m_virtualHeight); }
    const wxImage& getBeforeScaled() const { return m_beforeScaled; }
    bool isDragging() const { return m_dragging; }

private:
    void updateView();
    void updateScaledImages();
    // Window pixels per image pixel of what is drawn.
    double displayFactor() const;
    wxSize fitContentSize() const;
    void zoomToWindow(bool fill);
    void drawImagePart(wxDC& dc, const wxImage& image, int x, int y, int w, int h, int dx, int dy, int pw, int ph);
    void drawCaption(wxDC& dc, const wxString& text, int x, int y, int w, int h, int alignment);
    void drawSplitLine(wxDC& dc, int position, wxOrientation orientation);
    void drawSingle(wxDC& dc, const wxImage& image, const wxString& caption, const wxRect& area);
    void drawSideBySide(wxDC& dc, const wxRect& area, wxOrientation orientation);
    void drawOverlap(wxDC& dc, const wxRect& area, wxOrientation orientation);
    void onMouse(wxMouseEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);
    void endDrag();

    wxImage m_before;
    wxImage m_after;
    wxImage m_beforeScaled;
    wxImage m_beforeCanvas;
    wxImage m_afterScaled;
    wxImage m_afterCanvas;
    int m_virtualWidth = 0;
    int m_virtualHeight = 0;
    int m_virtualUnitsX = 0;
    int m_virtualUnitsY = 0;
    double m_pixelScale = 1.0;
    double m_zoom = 1.0;
    double m_scaledZoom = 0.0;
    static constexpr int m_scrollUnit = 5;
    int m_margin = 0;
    int m_mode = 2;
    int m_dragViewX = 0;
    int m_dragViewY = 0;
    int m_dragMouseX = 0;
    int m_dragMouseY = 0;
    bool m_dragging = false;
};
