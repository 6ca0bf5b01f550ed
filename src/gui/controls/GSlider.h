// SPDX-License-Identifier: GPL-3.0-or-later
// The slider of the settings panels: a panel drawn from bitmaps (a track cut
// into end caps and a stretched middle, and a knob) that moves one or more
// thumbs over a range of doubles. Every user change and every set operation
// is reported at once with EVT_GSLIDER; the change operations are silent.
#pragma once

#include <vector>

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/panel.h>

class wxDC;

class GSliderEvent : public wxCommandEvent
{
public:
    explicit GSliderEvent(wxEventType type = wxEVT_NULL, int id = 0) : wxCommandEvent(type, id) {}

    double getValue() const { return m_value; }
    int getThumb() const { return m_thumb; }
    void setValue(double value) { m_value = value; }
    void setThumb(int thumb) { m_thumb = thumb; }
    wxEvent* Clone() const override { return new GSliderEvent(*this); }

private:
    double m_value = 0.0;
    int m_thumb = 0;
};

wxDECLARE_EVENT(EVT_GSLIDER, GSliderEvent);

struct GSliderThumb
{
    bool m_focused = false;
    // Top-left corner of the thumb bitmap in client pixels.
    double m_x = 0.0;
    double m_y = 0.0;
    int m_width = 0;
    int m_height = 0;
    double m_dragStartX = 0.0;
    double m_dragStartY = 0.0;
    double m_value = 0.0;
    double m_default = 0.0;
    // Pointer position minus the thumb's centre at the press.
    int m_grabOffsetX = 0;
    int m_grabOffsetY = 0;
};

class GSlider : public wxPanel
{
public:
    // Style bits.
    enum { WHEEL_MODE = 1, HORIZONTAL = 4, VERTICAL = 8 };

    // The range must be set before the slider is shown. The second track and
    // the second and third thumb have no state that draws them.
    GSlider(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
            const wxString& name, const wxBitmap& track, const wxBitmap& track2, const wxBitmap& thumb,
            const wxBitmap& thumb2, const wxBitmap& thumb3, const wxBitmap& focusedThumb);

    virtual double getThumbValue(int thumb) const;
    virtual double getValue() const;
    virtual void setThumbValue(int thumb, double value);
    virtual void setValue(double value);
    virtual void changeThumbValue(int thumb, double value);
    virtual void changeValue(double value);
    virtual void setThumbDefault(int thumb, double value);
    virtual void setDefault(double value);
    // a lies at the left (top) end of the track, b at the right (bottom) end.
    virtual void setRange(double a, double b);
    virtual double getMin() const;
    virtual double getMax() const;
    // 0 derives the step from the track's pixel length.
    virtual void setSnapStep(double step);
    virtual void setSnapPixelFactor(double factor);
    // Values of 0 or less are automatic.
    virtual void setIncrements(double small, double large);
    // Cuts the track bitmaps into end caps of this many pixels and a middle;
    // the two caps must leave a middle.
    virtual void setEndPointSize(int pixels);

    bool Enable(bool enable = true) override;
    // Tab never stops on the slider; a click gives it the focus.
    bool AcceptsFocusFromKeyboard() const override { return false; }

    void setTicks(int shortCount, int longCount);
    double snapValue(double fraction) const;
    double positionToValue(double pixel) const;
    void layoutThumb(int thumb);
    // Reports the thumb's value with EVT_GSLIDER, at once.
    void sendChangeEvent(int thumb);
    void addThumb();
    void removeThumb();
    int getThumbCount() const { return static_cast<int>(m_thumbs.size()); }
    wxRect getThumbRect(int thumb) const;
    bool isDragging() const { return m_dragging; }

    // Ticks, track and thumbs, over whatever the DC holds.
    void draw(wxDC& dc);

private:
    bool isVertical() const { return HasFlag(VERTICAL); }
    bool isWheelMode() const { return HasFlag(WHEEL_MODE); }
    double getSmallIncrement() const;
    double getLargeIncrement() const;
    int hitThumb(const wxPoint& position) const;
    void startDrag(int thumb, const wxPoint& position);
    void endDrag();
    void markThumbsFocused(bool focused);
    void spreadThumbs();
    void cutTrack(const wxBitmap& source, wxBitmap& middle, wxBitmap& start, wxBitmap& end) const;
    void drawTicks(wxDC& dc, int count, const wxColour& colour, bool longTicks);
    void drawTrack(wxDC& dc);

    void onSize(wxSizeEvent& event);
    void onPaint(wxPaintEvent& event);
    void onSetFocus(wxFocusEvent& event);
    void onKillFocus(wxFocusEvent& event);
    void onMouse(wxMouseEvent& event);
    void onMouseCaptureLost(wxMouseCaptureLostEvent& event);
    void onKeyDown(wxKeyEvent& event);

    double m_minimum = 0.0;
    double m_maximum = 0.0;
    bool m_reversed = false;
    wxRect m_trackRect;
    bool m_dragging = false;
    int m_activeThumb = 0;
    double m_snapStep = 0.0;
    double m_snapPixelFactor = 1.0;
    double m_smallIncrement = -1.0;
    double m_largeIncrement = -1.0;
    int m_shortTickCount = 0;
    int m_longTickCount = 0;
    int m_endPointSize = 0;

    wxBitmap m_track;
    wxBitmap m_trackMiddle;
    wxBitmap m_trackStart;
    wxBitmap m_trackEnd;
    wxBitmap m_disabledTrack;
    wxBitmap m_disabledTrackMiddle;
    wxBitmap m_disabledTrackStart;
    wxBitmap m_disabledTrackEnd;
    wxBitmap m_thumb;
    wxBitmap m_disabledThumb;
    wxBitmap m_focusedThumb;

    int m_shortTickLength;
    int m_longTickLength;
    int m_tickOffset;
    wxColour m_shortTickColour;
    wxColour m_longTickColour;

    std::vector<GSliderThumb> m_thumbs;

    wxDECLARE_EVENT_TABLE();
};
