// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/controls/NumberCtrl.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

#include <wx/dcclient.h>
#include <wx/sizer.h>
#include <wx/utils.h>
#include <wx/valtext.h>

#include "gui/base/ThemeColours.h"
#include "main/platform.h"

// Turns keys, wheel, arrow presses and program writes into one text, from which the number is
// parsed back on each read. Steps and setters meet in formatValue, which clamps, rounds and puts
// the number in the user's notation; the resulting wxEVT_TEXT runs onText, which queues the entry
// event. changeValue causes no such event and so updates the hold and the refusal colours itself.
// Typed text stays unclamped until Enter or the loss of focus rewrites it. The arrow button knows
// no number: it only turns presses and timer ticks into spin events.
wxDEFINE_EVENT(EVT_NUMBER_ENTRY, NumberEntryEvent);

// With no stored increment, a range from 0 to 50 gives a small step of 0.5 and a large one of 5.
// Equal ends would give a step of 0, hence the fixed 1 and 10.
double effectiveIncrement(double increment, double minimum, double maximum, bool large)
{
    if (increment > 0.0) {
        return increment;
    }
    if (minimum != maximum) {
        return (maximum - minimum) / (large ? 10.0 : 100.0);
    }
    return large ? 10.0 : 1.0;
}

// Repeating starts after this long a press, then goes on at the interval.
static const int spinRepeatDelay = 400;
static const int spinRepeatInterval = 60;

NoTabSpinButton::NoTabSpinButton(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                 const wxString& name)
    : wxControl(parent, id, pos, size, wxBORDER_NONE, wxDefaultValidator, name), m_repeatTimer(this)
{
    // With this style nothing is erased beforehand, so onPaint has to fill the whole area itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetMinSize(GetBestSize());
    Bind(wxEVT_PAINT, &NoTabSpinButton::onPaint, this);
    Bind(wxEVT_LEFT_DOWN, &NoTabSpinButton::onLeftDown, this);
    // A quick second click arrives as a double click.
    Bind(wxEVT_LEFT_DCLICK, &NoTabSpinButton::onLeftDown, this);
    Bind(wxEVT_LEFT_UP, &NoTabSpinButton::onLeftUp, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &NoTabSpinButton::onCaptureLost, this);
    Bind(wxEVT_TIMER, &NoTabSpinButton::onTimer, this);
}

wxSize NoTabSpinButton::DoGetBestSize() const
{
    return FromDIP(wxSize(14, 20));
}

// Callers set m_pressed first, since its sign picks the event. ProcessEvent runs the handlers at
// once, so the step is done when this returns.
void NoTabSpinButton::sendSpin()
{
    wxSpinEvent event(m_pressed > 0 ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, GetId());
    event.SetEventObject(this);
    GetEventHandler()->ProcessEvent(event);
}

void NoTabSpinButton::stopRepeating()
{
    m_repeatTimer.Stop();
    m_pressed = 0;
    Refresh();
}

void NoTabSpinButton::onPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    const int half = size.y / 2;
    dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
    dc.Clear();
    dc.SetPen(wxPen(*colourBorder));
    for (int part : {1, -1}) {
        // The lower half takes the odd pixel: a height of 21 splits into 10 and 11, leaving no
        // gap. onLeftDown divides at the same row.
        const wxRect area(0, part > 0 ? 0 : half, size.x, part > 0 ? half : size.y - half);
        dc.SetBrush(wxBrush(m_pressed == part ? *colourGrey220 : *colourGrey240));
        dc.DrawRectangle(area);
        // A small triangle pointing the way the value goes.
        const int cx = area.x + area.width / 2;
        const int cy = area.y + area.height / 2;
        const int w = std::max(2, FromDIP(3));
        const int h = std::max(1, FromDIP(2));
        const wxPoint arrow[3] = {wxPoint(cx - w, cy + part * h), wxPoint(cx + w, cy + part * h),
                                  wxPoint(cx, cy - part * h)};
        const wxColour ink = IsEnabled() ? *colourText : *colourTextDimmed;
        dc.SetBrush(wxBrush(ink));
        dc.SetPen(wxPen(ink));
        dc.DrawPolygon(3, arrow);
        dc.SetPen(wxPen(*colourBorder));
    }
}

void NoTabSpinButton::onLeftDown(wxMouseEvent& event)
{
    m_pressed = event.GetY() < GetClientSize().y / 2 ? 1 : -1;
    // The capture brings the release here even when the pointer has left the button; without it
    // the repeating could go on.
    if (!HasCapture()) {
        CaptureMouse();
    }
    Refresh();
    sendSpin();
    // The timer is started for one shot at a time, after the spin was handled, so a slow handler
    // piles up no ticks. Held for a second, the button sends about twelve spins.
    m_repeatTimer.StartOnce(spinRepeatDelay);
}

void NoTabSpinButton::onLeftUp(wxMouseEvent&)
{
    if (HasCapture()) {
        ReleaseMouse();
    }
    stopRepeating();
}

void NoTabSpinButton::onCaptureLost(wxMouseCaptureLostEvent&)
{
    stopRepeating();
}

void NoTabSpinButton::onTimer(wxTimerEvent&)
{
    // A tick queued before the release can still arrive after it; it must neither step nor start
    // the timer again.
    if (m_pressed == 0) {
        return;
    }
    sendSpin();
    m_repeatTimer.StartOnce(spinRepeatInterval);
}

static std::string fixedText(double value, int precision)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::fixed << std::setprecision(precision) << value;
    return out.str();
}

NumberCtrl::NumberCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, int options,
                       double first, double second, double value, int precision)
    : wxPanel(parent, id, pos, size, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"), m_options(options)
{
    wxBoxSizer* sizer = new wxBoxSizer(wxHORIZONTAL);

    // Keys that can be no part of a number in the user's notation are
    // refused as they are pressed; what comes past them (a paste, a drop, a
    // deletion that leaves no number) is refused whole by the hold.
    m_text = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER,
                            wxTextValidator(wxFILTER_INCLUDE_CHAR_LIST), "text");
    m_text->Bind(wxEVT_TEXT, &NumberCtrl::onText, this);
    m_text->Bind(wxEVT_TEXT_ENTER, &NumberCtrl::onTextEnter, this);
    m_text->Bind(wxEVT_KILL_FOCUS, &NumberCtrl::onKillFocus, this);
    m_text->Bind(wxEVT_KEY_DOWN, &NumberCtrl::onKeyDown, this);
    m_text->Bind(wxEVT_CHAR, &NumberCtrl::onChar, this);
    m_text->Bind(wxEVT_MOUSEWHEEL, &NumberCtrl::onMouseWheel, this);
    m_hold = TextHold(m_text, m_text, [this](const wxString& text, const wxString&) { return mayHold(text); });

    int textTopMargin = 0;
    if ((m_options & SPIN_BUTTON) != 0) {
        m_spinButton = new NoTabSpinButton(this, wxID_ANY);
        m_spinButton->Bind(wxEVT_SPIN_UP, &NumberCtrl::onSpinUp, this);
        m_spinButton->Bind(wxEVT_SPIN_DOWN, &NumberCtrl::onSpinDown, this);
        sizer->Add(m_spinButton, 0, wxALIGN_CENTER_VERTICAL);
        const int excess = m_spinButton->GetBestSize().y - m_text->GetBestSize().y;
        textTopMargin = excess > 0 ? excess / 2 : 0;
    }
    // The text goes in front of the button but is added after it, because its margin needs the
    // button's height: 40 against 34 gives 3.
    sizer->Insert(0, m_text, 1, wxALIGN_CENTER_VERTICAL | wxTOP, textTopMargin);

    SetSizer(sizer);
    // Range and precision come before the value, as formatValue clamps and rounds by them; at the
    // initial precision of 0 a 2.5 would lose its decimal.
    setRange(first, second);
    setPrecision(precision);
    setValue(value);
}

// At precision 0 exponents are refused along with decimals, since "1e-1" would count as 0.1.
bool NumberCtrl::mayHold(const wxString& text) const
{
    // A field that shows no decimals takes none: "12,5" there would show
    // twelve and a half and count as twelve.
    if (m_precision == 0 && text.find_first_of(wxString("eE") + m_separator) != wxString::npos) {
        return false;
    }
    return readTypedNumber(text, m_separator).form != TypedNumber::other;
}

double NumberCtrl::getValue() const
{
    // A text on its way to being refused holds no number: the one it
    // replaced still counts, as it will show again.
    const wxString text = m_text->GetValue();
    return readTypedNumber(mayHold(text) ? text : m_hold.allowed(), m_separator).value;
}

void NumberCtrl::setValue(double value)
{
    m_text->SetValue(formatValue(value));
}

// ChangeValue sends no wxEVT_TEXT, so onText does not run: the hold gets the new text and the
// refusal is cleared here instead.
void NumberCtrl::changeValue(double value)
{
    m_text->ChangeValue(formatValue(value));
    m_hold.allow(m_text->GetValue());
    showDecimalsRefused(false);
}

void NumberCtrl::setValueKeepCaret(double value)
{
    writeKeepingCaret(value, true);
}

void NumberCtrl::changeValueKeepCaret(double value)
{
    writeKeepingCaret(value, false);
}

// A caret at the end stays at the end: stepping from 99 to 100 moves it from 2 to 3. Elsewhere it
// keeps its index, cut to the new length.
void NumberCtrl::writeKeepingCaret(double value, bool notify)
{
    const long caret = m_text->GetInsertionPoint();
    const bool atEnd = caret == m_text->GetLastPosition();
    if (notify) {
        setValue(value);
    } else {
        changeValue(value);
    }
    const long last = m_text->GetLastPosition();
    m_text->SetInsertionPoint(atEnd ? last : std::min(caret, last));
}

void NumberCtrl::setRange(double first, double second)
{
    const double minimum = std::min(first, second);
    const double maximum = std::max(first, second);
    // Setting the same range again leaves a half-typed text alone, while a new one rewrites the
    // text at once, clamped to its ends. Equal ends mean no range, so nothing is clamped.
    if (minimum == m_minimum && maximum == m_maximum) {
        return;
    }
    m_minimum = minimum;
    m_maximum = maximum;
    setValue(getValue());
}

void NumberCtrl::setClamping(bool atMinimum, bool atMaximum)
{
    m_clampAtMinimum = atMinimum;
    m_clampAtMaximum = atMaximum;
    setValue(getValue());
}

void NumberCtrl::setIncrements(double small, double large)
{
    m_smallIncrement = small;
    m_largeIncrement = large;
}

double NumberCtrl::getSmallIncrement() const
{
    return effectiveIncrement(m_smallIncrement, m_minimum, m_maximum, false);
}

double NumberCtrl::getLargeIncrement() const
{
    return effectiveIncrement(m_largeIncrement, m_minimum, m_maximum, true);
}

// A text already in the field keeps its decimals until the next write; only what is accepted from
// now on changes here.
void NumberCtrl::setPrecision(int precision)
{
    m_precision = std::max(0, precision);
    wxTextValidator* keys = wxDynamicCast(m_text->GetValidator(), wxTextValidator);
    if (keys != nullptr) {
        // The decimal marks come through to be refused with their decimals.
        keys->SetCharIncludes(wxString("0123456789+-.,") + m_separator + (m_precision > 0 ? "eE" : ""));
    }
}

// The sum passes through the text, so it is rounded before the next step starts from it: at
// precision 1, 2.5 plus 0.16 becomes 2.7. An end that clamps stops it in formatValue.
void NumberCtrl::step(bool up, bool large)
{
    const double increment = large ? getLargeIncrement() : getSmallIncrement();
    setValueKeepCaret(getValue() + (up ? increment : -increment));
}

wxString NumberCtrl::formatValue(double value) const
{
    double v = std::isfinite(value) ? value : 0.0;
    // Without a range there is nothing to clamp to.
    if (hasRange()) {
        if (m_clampAtMinimum) {
            v = std::max(v, m_minimum);
        }
        if (m_clampAtMaximum) {
            v = std::min(v, m_maximum);
        }
    }
    // Zero is judged at six decimals whatever the precision: 0.0000004 gives an empty text, but
    // 0.001 at precision 2 is still written out.
    if (m_emptyWhenZero && fixedText(v, 6) == fixedText(0.0, 6)) {
        return wxString();
    }
    std::string text = fixedText(v, m_precision);
    // The test for the point keeps "100" from shrinking to "1". "2.500" becomes "2.5", and "2.000"
    // becomes "2." and then "2".
    if (m_stripZeros && text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0') {
            text.pop_back();
        }
        while (!text.empty() && text.back() == '.') {
            text.pop_back();
        }
    }
    return inUserNotation(text, m_separator);
}

// Both ends are measured because the lower one can be the wider, as in -100 to 5.
int NumberCtrl::getFittingWidth() const
{
    const int textWidth =
        std::max(m_text->GetTextExtent(formatValue(m_minimum)).x, m_text->GetTextExtent(formatValue(m_maximum)).x);
    int width = m_text->GetSizeFromTextSize(textWidth).x;
    if (m_spinButton != nullptr) {
        width += m_spinButton->GetBestSize().x;
    }
    return width;
}

void NumberCtrl::sendNumberEntryEvent()
{
    NumberEntryEvent event(EVT_NUMBER_ENTRY, GetId());
    event.SetEventObject(this);
    event.setValue(getValue());
    // The queue gets a copy holding the value of this moment; by the time a handler runs, the
    // field may show another.
    wxPostEvent(GetEventHandler(), event);
}

void NumberCtrl::onText(wxCommandEvent&)
{
    // A text the hold refuses reports nothing: it is on its way back.
    const wxString text = m_text->GetValue();
    if (!mayHold(text)) {
        return;
    }
    showDecimalsRefused(false);
    const TypedNumber typed = readTypedNumber(text, m_separator);
    // A number outside the range stays in the field unreported: with 10 to 100, typing "50" is
    // silent at "5" and reported at "50". Meanwhile getValue does return 5.
    if (hasRange() && (typed.value < m_minimum || typed.value > m_maximum)) {
        return;
    }
    sendNumberEntryEvent();
}

void NumberCtrl::onChar(wxKeyEvent& event)
{
    const wxUniChar c = event.GetUnicodeKey();
    long from = 0;
    long to = 0;
    m_text->GetSelection(&from, &to);
    // A mark the field takes no decimals after (any in a whole number, the
    // other notation's in a decimal one) is refused with the digits typed
    // after it: they are its decimals, and joined to the number before it
    // they would make it ten times as large with each.
    const bool refusedMark = isDecimalMark(c) && (m_precision == 0 || c != m_separator);
    // Traced for "12.5" at precision 0: the point is refused at caret 2, and as nothing is
    // inserted the caret stays there, so the 5 is refused too. At another position, or over a
    // selection, a digit is an ordinary edit.
    const bool refusedDecimal = m_refusedDecimalsAt >= 0 && from == to && from == m_refusedDecimalsAt &&
                                c >= '0' && c <= '9';
    if (refusedMark || refusedDecimal) {
        wxBell();
        m_refusedDecimalsAt = from;
        showDecimalsRefused(true);
        return;
    }
    event.Skip();
}

void NumberCtrl::showDecimalsRefused(bool refused)
{
    if (!refused) {
        m_refusedDecimalsAt = -1;
    }
    if (refused == m_showsRefusal) {
        return;
    }
    m_showsRefusal = refused;
    // Until the field takes an edit, it says that it holds less than was typed.
    m_text->SetBackgroundColour(refused ? *colourRefusal : wxNullColour);
    m_text->SetForegroundColour(refused ? *colourText : wxNullColour);
    m_text->Refresh();
}

// With 0 to 10 clamped at both ends, a typed "50" is formatted as "10", differs from the text and
// is rewritten. An unfinished "-" counts as 0.
void NumberCtrl::reformatTypedText(bool keepCaret)
{
    // Rewriting the same text would report a change that nobody made.
    const double value = getValue();
    if (formatValue(value) == m_text->GetValue()) {
        return;
    }
    if (keepCaret) {
        setValueKeepCaret(value);
    } else {
        setValue(value);
    }
}

void NumberCtrl::onTextEnter(wxCommandEvent& event)
{
    reformatTypedText(true);
    event.Skip();
}

void NumberCtrl::onKillFocus(wxFocusEvent& event)
{
    reformatTypedText(false);
    event.Skip();
}

void NumberCtrl::onKeyDown(wxKeyEvent& event)
{
    if ((m_options & ARROW_KEYS) != 0) {
        const int key = event.GetKeyCode();
        const bool up = key == WXK_UP || key == WXK_NUMPAD_UP;
        const bool down = key == WXK_DOWN || key == WXK_NUMPAD_DOWN;
        if (up || down) {
            step(up, event.ShiftDown());
            // Passed on, GTK would move the focus to the neighbouring control.
            return;
        }
    }
    event.Skip();
}

void NumberCtrl::onMouseWheel(wxMouseEvent& event)
{
    const wxWindow* focus = FindFocus();
    // Without the focus the wheel event is passed on, so scrolling with the pointer over the field
    // does not change its number.
    if ((m_options & MOUSE_WHEEL) == 0 || (focus != this && focus != m_text)) {
        event.Skip();
        return;
    }
    const int rotation = event.GetWheelRotation();
    // Only the sign of the rotation counts: each event is one small step, however far the wheel
    // turned.
    if (rotation > 0) {
        setValueKeepCaret(getValue() + getSmallIncrement());
    } else if (rotation < 0) {
        setValueKeepCaret(getValue() - getSmallIncrement());
    }
}

void NumberCtrl::onSpinUp(wxSpinEvent&)
{
    // The spin event carries no modifier keys, so Shift is asked for at each step; pressing it
    // while the button repeats switches to large steps.
    step(true, wxGetKeyState(WXK_SHIFT));
}

void NumberCtrl::onSpinDown(wxSpinEvent&)
{
    step(false, wxGetKeyState(WXK_SHIFT));
}
