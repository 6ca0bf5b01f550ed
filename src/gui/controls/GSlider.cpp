// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/controls/GSlider.h"

#include <algorithm>
#include <cmath>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "gui/controls/NumberCtrl.h"
#include "gui/base/bitmaps.h"
#include "main/utils.h"

// Draws a slider from bitmaps, with one or more thumbs on a horizontal or vertical track, and
// turns mouse, wheel and arrow keys into values. A pointer position becomes a value through
// positionToValue and snapValue; changeThumbValue then clamps it, and layoutThumb turns it back
// into pixels for drawing. setThumbValue does the same and sends EVT_GSLIDER if the value changed,
// while changeThumbValue stays silent. The thumb list holds at least one thumb from the
// constructor on, and the size of the first sets the track's inset. That track rectangle must be
// laid out before pixels can be converted.
wxDEFINE_EVENT(EVT_GSLIDER, GSliderEvent);

// The mouse entry takes buttons, motion, wheel and leaving alike, all sorted out in onMouse. A
// window that captures the mouse must also handle the loss of the capture, or wxWidgets asserts.
wxBEGIN_EVENT_TABLE(GSlider, wxPanel)
    EVT_SIZE(GSlider::onSize)
    EVT_PAINT(GSlider::onPaint)
    EVT_SET_FOCUS(GSlider::onSetFocus)
    EVT_KILL_FOCUS(GSlider::onKillFocus)
    EVT_MOUSE_EVENTS(GSlider::onMouse)
    EVT_MOUSE_CAPTURE_LOST(GSlider::onMouseCaptureLost)
    EVT_KEY_DOWN(GSlider::onKeyDown)
wxEND_EVENT_TABLE()

static wxBitmap disabledLook(const wxBitmap& bitmap)
{
    // A null bitmap stays null, as it cannot be converted to an image.
    if (!bitmap.IsOk()) {
        return wxBitmap();
    }
    // The scale factor is carried over, so the greyed copy is drawn at the same logical size as
    // its source.
    return wxBitmap(bitmap.ConvertToImage().ConvertToDisabled(255), -1, bitmap.GetScaleFactor());
}

// Sizes in logical pixels: the size a bitmap of the screen's scale is drawn at.
static wxSize logicalSize(const wxBitmap& bitmap)
{
    if (!bitmap.IsOk()) {
        // A missing bitmap counts as having no size, so without a track bitmap the constructor's
        // minimum thickness applies.
        return wxSize(0, 0);
    }
    return wxSize(static_cast<int>(bitmap.GetLogicalWidth()), static_cast<int>(bitmap.GetLogicalHeight()));
}

// Creates the window in the body, after the members. The tick sizes therefore take their scale
// from the parent, as this window does not exist yet.
GSlider::GSlider(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                 const wxString& name, const wxBitmap& track, const wxBitmap&, const wxBitmap& thumb,
                 const wxBitmap&, const wxBitmap&, const wxBitmap& focusedThumb)
    : m_track(track),
      m_disabledTrack(disabledLook(track)),
      m_thumb(thumb),
      m_disabledThumb(disabledLook(thumb)),
      m_focusedThumb(focusedThumb),
      m_shortTickLength(wxWindow::FromDIP(1, parent)),
      m_longTickLength(wxWindow::FromDIP(3, parent)),
      m_tickOffset(wxWindow::FromDIP(3, parent)),
      m_shortTickColour(142, 142, 142),
      m_longTickColour(62, 62, 62)
{
    GSliderThumb first;
    const wxSize thumbSize = logicalSize(thumb);
    first.m_width = thumbSize.x;
    first.m_height = thumbSize.y;
    // The thumb is in the list before Create, so that a size event sent while the window is being
    // made already lays it out.
    m_thumbs.push_back(first);

    Create(parent, id, pos, size, style, name);
    // GTK gives the focus only to a window marked as able to take it; Tab is
    // the toolkit's own navigation, which asks AcceptsFocusFromKeyboard.
    SetCanFocus(true);
    // Only the thickness gets a minimum: a track bitmap 30 high makes a horizontal slider at least
    // 30 high, one of 6 leaves it at 22 (at normal scale). The length is left to the layout.
    const int minimum = FromDIP(22);
    const wxSize trackSize = logicalSize(track);
    if (isVertical()) {
        SetMinSize(wxSize(std::max(minimum, trackSize.x), -1));
    } else {
        SetMinSize(wxSize(-1, std::max(minimum, trackSize.y)));
    }
    // Makes the whole track the stretched middle; without this call drawTrack would find no bitmap
    // to draw.
    setEndPointSize(0);
}

double GSlider::getThumbValue(int thumb) const
{
    if (thumb < 0 || thumb >= getThumbCount()) {
        return 0.0;
    }
    return m_thumbs[thumb].m_value;
}

double GSlider::getValue() const
{
    return getThumbValue(0);
}

// Compares the values after clamping, so a request that ends where the thumb already stands sends
// nothing: at 10 in a range of 0 to 10, asking for 15 is silent.
void GSlider::setThumbValue(int thumb, double value)
{
    if (thumb < 0 || thumb >= getThumbCount()) {
        return;
    }
    const double old = m_thumbs[thumb].m_value;
    changeThumbValue(thumb, value);
    if (m_thumbs[thumb].m_value != old) {
        sendChangeEvent(thumb);
    }
}

void GSlider::setValue(double value)
{
    setThumbValue(0, value);
}

void GSlider::changeThumbValue(int thumb, double value)
{
    if (thumb < 0 || thumb >= getThumbCount()) {
        return;
    }
    // A value that is not a number would leave the thumb nowhere.
    m_thumbs[thumb].m_value = std::isnan(value) ? m_minimum : clamp(value, m_minimum, m_maximum);
    // The pixel position is derived from the value, so it has to follow each change at once.
    layoutThumb(thumb);
    Refresh();
}

void GSlider::changeValue(double value)
{
    changeThumbValue(0, value);
}

// The default is stored as given. It is clamped only when a double click applies it through
// setThumbValue.
void GSlider::setThumbDefault(int thumb, double value)
{
    if (thumb >= 0 && thumb < getThumbCount()) {
        m_thumbs[thumb].m_default = value;
    }
}

void GSlider::setDefault(double value)
{
    setThumbDefault(0, value);
}

// The order of the arguments gives the direction: setRange(10, 0) keeps 0 as minimum and 10 as
// maximum but puts 10 at the left or top end.
void GSlider::setRange(double a, double b)
{
    const double minimum = std::min(a, b);
    const double maximum = std::max(a, b);
    const bool reversed = a > b;
    if (minimum == m_minimum && maximum == m_maximum && reversed == m_reversed) {
        return;
    }
    m_minimum = minimum;
    m_maximum = maximum;
    m_reversed = reversed;
    // Runs after the new limits are set, since it clamps to them and lays each thumb out again.
    // When the range shrinks to 0 to 5, a thumb at 8 goes to 5 and sends an event; one at 3 keeps
    // its value and only moves on screen.
    for (int i = 0; i < getThumbCount(); ++i) {
        setThumbValue(i, m_thumbs[i].m_value);
    }
    Refresh();
}

double GSlider::getMin() const
{
    return m_minimum;
}

double GSlider::getMax() const
{
    return m_maximum;
}

// At 0 the step is worked out from the track's length; a negative step turns snapping off (see
// snapValue).
void GSlider::setSnapStep(double step)
{
    m_snapStep = step;
}

void GSlider::setSnapPixelFactor(double factor)
{
    m_snapPixelFactor = factor;
}

void GSlider::setIncrements(double small, double large)
{
    m_smallIncrement = small;
    m_largeIncrement = large;
}

// Sets how much of each end of the track bitmap is drawn unstretched. A track 20 long allows 9,
// which leaves a middle of 2; 10 is refused and the former setting stays.
void GSlider::setEndPointSize(int pixels)
{
    const wxSize trackSize = logicalSize(m_track);
    wxCHECK_RET(pixels < 1 || 2 * pixels < (isVertical() ? trackSize.y : trackSize.x),
                "the two end caps must leave a middle of the track bitmap");
    // Stored before the cuts, because cutTrack reads it.
    m_endPointSize = pixels;
    if (pixels < 1) {
        m_trackMiddle = m_track;
        m_disabledTrackMiddle = m_disabledTrack;
        return;
    }
    cutTrack(m_track, m_trackMiddle, m_trackStart, m_trackEnd);
    cutTrack(m_disabledTrack, m_disabledTrackMiddle, m_disabledTrackStart, m_disabledTrackEnd);
}

// Splits the bitmap along the slider's direction. With caps of 4, a track 20 wide gives a start of
// 0 to 4, a middle of 4 to 16 and an end of 16 to 20. A source that cannot be cut leaves the three
// results untouched.
void GSlider::cutTrack(const wxBitmap& source, wxBitmap& middle, wxBitmap& start, wxBitmap& end) const
{
    // GTK takes the rectangle of a sub-bitmap in logical pixels.
    const wxSize size = logicalSize(source);
    const int n = m_endPointSize;
    if (!source.IsOk() || 2 * n >= (isVertical() ? size.y : size.x)) {
        return;
    }
    if (isVertical()) {
        middle = source.GetSubBitmap(wxRect(0, n, size.x, size.y - 2 * n));
        start = source.GetSubBitmap(wxRect(0, 0, size.x, n));
        end = source.GetSubBitmap(wxRect(0, size.y - n, size.x, n));
    } else {
        middle = source.GetSubBitmap(wxRect(n, 0, size.x - 2 * n, size.y));
        start = source.GetSubBitmap(wxRect(0, 0, n, size.y));
        end = source.GetSubBitmap(wxRect(size.x - n, 0, n, size.y));
    }
}

bool GSlider::Enable(bool enable)
{
    const bool changed = wxPanel::Enable(enable);
    // The disabled state has its own bitmaps, so a change must be painted.
    if (changed) {
        Refresh();
    }
    return changed;
}

void GSlider::setTicks(int shortCount, int longCount)
{
    m_shortTickCount = shortCount;
    m_longTickCount = longCount;
}

double GSlider::snapValue(double fraction) const
{
    const double range = m_maximum - m_minimum;
    double step = m_snapStep;
    if (step == 0.0) {
        const int length = isVertical() ? m_trackRect.height : m_trackRect.width;
        // An even number of steps lets the thumb rest exactly in the middle. A track of 201 pixels
        // counts as 200, which makes a range of 100 move by 0.5 per pixel at factor 1.
        const int evenLength = 2 * (length / 2);
        step = evenLength > 0 ? range / evenLength * m_snapPixelFactor : 0.0;
    }
    // Written as a negation so that a step that is not a number is caught too. The value is then
    // left unsnapped.
    if (!(step > 0.0) || !std::isfinite(step)) {
        return m_minimum + fraction * range;
    }
    return std::round(fraction * range / step) * step + m_minimum;
}

// The inverse of layoutThumb for a thumb's centre. On a track from 10 with length 200, pixel 60 is
// a quarter of the way: 25 in a range of 0 to 100, or 75 when reversed. A pixel beyond the track
// gives a value outside the range, which the caller's changeThumbValue clamps.
double GSlider::positionToValue(double pixel) const
{
    const int origin = isVertical() ? m_trackRect.y : m_trackRect.x;
    const int length = isVertical() ? m_trackRect.height : m_trackRect.width;
    double fraction = length != 0 ? (pixel - origin) / length : 0.0;
    if (m_reversed) {
        fraction = 1.0 - fraction;
    }
    return snapValue(fraction);
}

void GSlider::layoutThumb(int thumb)
{
    if (thumb < 0 || thumb >= getThumbCount()) {
        return;
    }
    const wxSize client = GetClientSize();
    // The track is inset by half a thumb, so that the thumb's centre can reach both ends without
    // the thumb leaving the window. In a width of 220, a thumb of 20 gives a track from 10 with
    // length 200.
    const int half = (isVertical() ? m_thumbs[0].m_height : m_thumbs[0].m_width) / 2;
    m_trackRect = wxRect(half, half, client.x - 2 * half, client.y - 2 * half);

    GSliderThumb& t = m_thumbs[thumb];
    const double range = m_maximum - m_minimum;
    // In an empty range the thumb rests at the minimum's end, and nothing is divided by zero.
    const double fraction = range != 0.0 ? (t.m_value - m_minimum) / range : 0.0;
    const double position = m_reversed ? 1.0 - fraction : fraction;
    if (isVertical()) {
        t.m_x = (client.x - t.m_width) / 2;
        t.m_y = m_trackRect.y + position * m_trackRect.height - t.m_height / 2;
    } else {
        t.m_x = m_trackRect.x + position * m_trackRect.width - t.m_width / 2;
        t.m_y = (client.y - t.m_height) / 2;
    }
}

// The handlers run before this returns, so they may already have changed the slider again when the
// caller goes on.
void GSlider::sendChangeEvent(int thumb)
{
    GSliderEvent event(EVT_GSLIDER, GetId());
    event.SetEventObject(this);
    event.setValue(getThumbValue(thumb));
    event.setThumb(thumb);
    GetEventHandler()->ProcessEvent(event);
}

// The new thumb copies the first to get its size. Spreading then overwrites the values and
// defaults of all thumbs, the old ones included.
void GSlider::addThumb()
{
    m_thumbs.push_back(m_thumbs[0]);
    spreadThumbs();
}

void GSlider::removeThumb()
{
    if (m_thumbs.size() > 1) {
        m_thumbs.pop_back();
    }
    // The active index must stay within the list, as the wheel, the keys and endDrag use it.
    m_activeThumb = std::min(m_activeThumb, getThumbCount() - 1);
    spreadThumbs();
}

// Places the thumbs at equal distances, clear of both ends: three in a range of 0 to 100 go to 25,
// 50 and 75, and a single one to 50. Each thumb whose value changes sends its own event.
void GSlider::spreadThumbs()
{
    const int n = getThumbCount();
    for (int i = 0; i < n; ++i) {
        const double value = m_minimum + (i + 1) * (m_maximum - m_minimum) / (n + 1);
        m_thumbs[i].m_default = value;
        setThumbValue(i, value);
    }
}

wxRect GSlider::getThumbRect(int thumb) const
{
    if (thumb < 0 || thumb >= getThumbCount()) {
        return wxRect();
    }
    const GSliderThumb& t = m_thumbs[thumb];
    return wxRect(std::lround(t.m_x), std::lround(t.m_y), t.m_width, t.m_height);
}

// Paints from back to front: ticks, track, then the thumbs in order, so a later thumb covers an
// earlier one. The disabled look takes precedence over the focused one.
void GSlider::draw(wxDC& dc)
{
    drawTicks(dc, m_shortTickCount, m_shortTickColour, false);
    drawTicks(dc, m_longTickCount, m_longTickColour, true);
    drawTrack(dc);
    for (const GSliderThumb& t : m_thumbs) {
        const wxBitmap& bitmap = !IsEnabled() ? m_disabledThumb : t.m_focused ? m_focusedThumb : m_thumb;
        if (bitmap.IsOk()) {
            dc.DrawBitmap(bitmap, std::lround(t.m_x), std::lround(t.m_y), false);
        }
    }
}

void GSlider::drawTicks(wxDC& dc, int count, const wxColour& colour, bool longTicks)
{
    // One tick has no span to sit on; like no tick, it is not drawn.
    if (count < 2) {
        return;
    }
    const int length = isVertical() ? m_trackRect.height : m_trackRect.width;
    const int origin = (isVertical() ? m_thumbs[0].m_height : m_thumbs[0].m_width) / 2;
    const int a = m_tickOffset;
    const int b = m_longTickLength;
    const int c = m_shortTickLength;
    const int width = GetClientSize().x;
    dc.SetPen(wxPen(colour, dipToPixels(1, this), wxPENSTYLE_SOLID));
    for (int i = 0; i < count; ++i) {
        // The count includes both ends, and the origin is the track's inset, so ticks stand where
        // a thumb's centre can come to rest. Five ticks on a length of 200 with origin 10 fall on
        // 10, 60, 110, 160 and 210.
        const int p = static_cast<int>(std::round(static_cast<double>(length) / (count - 1) * i) + origin);
        if (isVertical()) {
            // Long and short ticks share the end that faces the track; the long ones reach further
            // out towards the window's edge.
            const int from = width - a - b;
            dc.DrawLine(from, p, longTicks ? width - a : from + c, p);
        } else {
            dc.DrawLine(p, longTicks ? a : a + b - c, p, a + b);
        }
    }
}

void GSlider::drawTrack(wxDC& dc)
{
    const bool enabled = IsEnabled();
    const wxBitmap& middle = enabled ? m_trackMiddle : m_disabledTrackMiddle;
    const wxBitmap& start = enabled ? m_trackStart : m_disabledTrackStart;
    const wxBitmap& end = enabled ? m_trackEnd : m_disabledTrackEnd;
    if (!middle.IsOk()) {
        return;
    }
    const wxSize client = GetClientSize();
    const wxSize middleSize = logicalSize(middle);
    // The caps keep their size while the middle fills the rest: with caps of 4 in a width of 220,
    // the middle is stretched to 212 and the end cap starts at 216. The drawn track spans the
    // whole window, half a thumb more at each end than the track the values use.
    const int e = m_endPointSize;
    wxMemoryDC source;
    source.SelectObjectAsSource(middle);
    if (isVertical()) {
        const int x = client.x / 2 - middleSize.x / 2;
        dc.StretchBlit(x, e, middleSize.x, client.y - 2 * e, &source, 0, 0, middleSize.x, middleSize.y, wxCOPY, false);
        if (e > 0 && start.IsOk() && end.IsOk()) {
            dc.DrawBitmap(start, x, 0, false);
            dc.DrawBitmap(end, x, client.y - e, false);
        }
    } else {
        const int y = client.y / 2 - middleSize.y / 2;
        dc.StretchBlit(e, y, client.x - 2 * e, middleSize.y, &source, 0, 0, middleSize.x, middleSize.y, wxCOPY, false);
        if (e > 0 && start.IsOk() && end.IsOk()) {
            dc.DrawBitmap(start, 0, y, false);
            dc.DrawBitmap(end, client.x - e, y, false);
        }
    }
}

double GSlider::getSmallIncrement() const
{
    return effectiveIncrement(m_smallIncrement, m_minimum, m_maximum, false);
}

double GSlider::getLargeIncrement() const
{
    return effectiveIncrement(m_largeIncrement, m_minimum, m_maximum, true);
}

// Edges count as hits, and where thumbs overlap the lowest index is returned; -1 means none.
int GSlider::hitThumb(const wxPoint& position) const
{
    for (int i = 0; i < getThumbCount(); ++i) {
        const GSliderThumb& t = m_thumbs[i];
        if (position.x >= t.m_x && position.x <= t.m_x + t.m_width && position.y >= t.m_y &&
            position.y <= t.m_y + t.m_height) {
            return i;
        }
    }
    return -1;
}

void GSlider::startDrag(int thumb, const wxPoint& position)
{
    SetFocus();
    GSliderThumb& t = m_thumbs[thumb];
    // Keeps the pointer's distance from the thumb's centre, so that the thumb does not jump under
    // the pointer on the first move. A thumb at 50 and 20 wide, pressed at 64, gives 4. The start
    // position is kept for scaling the travel in onMouse.
    t.m_grabOffsetX = static_cast<int>(position.x - (t.m_x + t.m_width / 2));
    t.m_grabOffsetY = static_cast<int>(position.y - (t.m_y + t.m_height / 2));
    t.m_dragStartX = t.m_x;
    t.m_dragStartY = t.m_y;
    m_dragging = true;
    m_activeThumb = thumb;
    // Focus gained as a whole marks all thumbs; taking one with the mouse leaves the mark on that
    // one alone.
    for (int i = 0; i < getThumbCount(); ++i) {
        const bool focused = i == thumb;
        if (m_thumbs[i].m_focused != focused) {
            m_thumbs[i].m_focused = focused;
            Refresh();
        }
    }
    // The capture lets a drag go on outside the window. Wheel mode does without it, and there
    // onMouse ends the drag when the pointer leaves.
    if (!isWheelMode() && !HasCapture()) {
        CaptureMouse();
    }
}

// Also runs on a button release that ends no drag and after a lost capture, so the mouse is
// released only if it is held: releasing it otherwise would assert.
void GSlider::endDrag()
{
    m_dragging = false;
    m_thumbs[m_activeThumb].m_grabOffsetX = 0;
    m_thumbs[m_activeThumb].m_grabOffsetY = 0;
    if (HasCapture()) {
        ReleaseMouse();
    }
}

void GSlider::markThumbsFocused(bool focused)
{
    bool changed = false;
    for (GSliderThumb& t : m_thumbs) {
        if (t.m_focused != focused) {
            t.m_focused = focused;
            changed = true;
        }
    }
    if (changed) {
        Refresh();
    }
}

// The values stay and only their pixels change, so no event is sent. The layout also renews the
// track rectangle used for converting positions.
void GSlider::onSize(wxSizeEvent& event)
{
    for (int i = 0; i < getThumbCount(); ++i) {
        layoutThumb(i);
    }
    Refresh();
    event.Skip();
}

void GSlider::onPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    draw(dc);
}

void GSlider::onSetFocus(wxFocusEvent& event)
{
    markThumbsFocused(true);
    event.Skip();
}

void GSlider::onKillFocus(wxFocusEvent& event)
{
    markThumbsFocused(false);
    event.Skip();
}

// The order matters: a press may start a drag and a release end it before the drag branch looks at
// m_dragging. That branch returns without passing the event on.
void GSlider::onMouse(wxMouseEvent& event)
{
    const wxPoint position = event.GetPosition();
    const int hit = hitThumb(position);
    const bool single = getThumbCount() == 1;

    if (event.LeftDown()) {
        // A single thumb first jumps to the pressed spot, so startDrag measures its offset from
        // the new place. With several thumbs it is unclear which one is meant, so none moves.
        if (hit < 0 && single) {
            setThumbValue(0, positionToValue(isVertical() ? position.y : position.x));
        }
        if (hit >= 0 || single) {
            startDrag(hit >= 0 ? hit : 0, position);
        }
    }
    if (event.LeftDClick()) {
        for (int i = 0; i < getThumbCount(); ++i) {
            setThumbValue(i, m_thumbs[i].m_default);
        }
    }
    if (event.LeftDown() && hit < 0) {
        GetParent()->GetEventHandler()->ProcessEvent(event);
    }

    bool passOn = true;
    if (isWheelMode() && HasFocus()) {
        // While a wheel-mode slider has the focus it keeps the mouse events to itself, so that a
        // scrolling parent does not move as well. One wheel event is one small increment, whatever
        // its rotation, and turning up raises the value even in a reversed range.
        passOn = false;
        if (event.GetEventType() == wxEVT_MOUSEWHEEL && event.GetWheelRotation() != 0) {
            const double step = event.GetWheelRotation() > 0 ? getSmallIncrement() : -getSmallIncrement();
            setThumbValue(m_activeThumb, getThumbValue(m_activeThumb) + step);
        }
    }

    if (event.LeftUp() || (isWheelMode() && event.Leaving())) {
        endDrag();
    }

    if (m_dragging) {
        if (event.Dragging()) {
            GSliderThumb& t = m_thumbs[m_activeThumb];
            const int k = (isVertical() ? t.m_height : t.m_width) / 2;
            const double m = isVertical() ? position.y : position.x;
            const double g = isVertical() ? t.m_grabOffsetY : t.m_grabOffsetX;
            const double d = isVertical() ? t.m_dragStartY : t.m_dragStartX;
            // The wanted centre is the one at the start of the drag plus the scaled travel.
            // Starting from centre 60 with a grab offset of 4, a pointer at 104 has travelled 40;
            // at factor 0.5 the centre goes to 80, at factor 1 to 100.
            const double c = (d + k) + ((m - g) - (d + k)) * m_snapPixelFactor;
            changeThumbValue(m_activeThumb, positionToValue(c));
            // Sent for each drag movement, even if snapping left the value as it was.
            sendChangeEvent(m_activeThumb);
        }
        return;
    }

    if (event.RightUp()) {
        GetParent()->GetEventHandler()->ProcessEvent(event);
    }
    event.Skip(passOn);
}

void GSlider::onMouseCaptureLost(wxMouseCaptureLostEvent&)
{
    // The toolkit took the capture away (another window grabbed the pointer):
    // the drag ends as on a release.
    endDrag();
}

// Arrows follow the screen, not the value: in a reversed range the sign is turned, so Right still
// moves the thumb to the right while its value falls. Up lowers the value in an ordinary vertical
// slider, whose minimum is at the top. Shift takes the large increment.
void GSlider::onKeyDown(wxKeyEvent& event)
{
    double step = event.ShiftDown() ? getLargeIncrement() : getSmallIncrement();
    if (m_reversed) {
        step = -step;
    }
    const int key = event.GetKeyCode();
    double delta = 0.0;
    if (isVertical()) {
        if (key == WXK_UP || key == WXK_NUMPAD_UP) {
            delta = -step;
        } else if (key == WXK_DOWN || key == WXK_NUMPAD_DOWN) {
            delta = step;
        }
    } else {
        if (key == WXK_LEFT || key == WXK_NUMPAD_LEFT) {
            delta = -step;
        } else if (key == WXK_RIGHT || key == WXK_NUMPAD_RIGHT) {
            delta = step;
        }
    }
    if (delta != 0.0) {
        setThumbValue(m_activeThumb, getThumbValue(m_activeThumb) + delta);
    }
    // Each key is passed on, used or not, so that the toolkit's own handling, such as Tab, still
    // gets it.
    event.Skip();
}
