// SPDX-License-Identifier: GPL-3.0-or-later
// Numeric entry of the settings panels: a text field holding one number, with
// an optional spin button. The value lives in the text: every read parses it,
// every write formats into it, in the user's notation (NumberText.h). The
// field holds a number or the beginning of one, a whole one where it shows
// no decimals: a change to any other text is refused whole, so the field
// never keeps another number than it shows. A decimal mark it takes no
// decimals after is refused as it is typed, and so are the digits typed
// after it, each with the bell, the field showing the refusal in its colours
// until its next edit: "12,5" typed where only whole numbers go leaves 12,
// never 125.
// Each change to a number inside the range is reported by a queued
// EVT_NUMBER_ENTRY.
#pragma once

#include <wx/event.h>
#include <wx/panel.h>
#include <wx/control.h>
#include <wx/spinbutt.h>
#include <wx/timer.h>
#include <wx/textctrl.h>

#include "gui/controls/NumberText.h"
#include "gui/controls/TextHold.h"

class NumberEntryEvent : public wxCommandEvent
{
public:
    explicit NumberEntryEvent(wxEventType type = wxEVT_NULL, int id = 0) : wxCommandEvent(type, id) {}

    double getValue() const { return m_value; }
    void setValue(double value) { m_value = value; }
    wxEvent* Clone() const override { return new NumberEntryEvent(*this); }

private:
    double m_value = 0.0;
};

wxDECLARE_EVENT(EVT_NUMBER_ENTRY, NumberEntryEvent);

// The up/down arrows beside the field, drawn by the control itself: GTK's
// spin button cannot be squeezed below about 70 x 34 pixels, which leaves a
// 66-pixel number field no room for its text. A press on either half sends
// wxEVT_SPIN_UP or wxEVT_SPIN_DOWN, repeating while the button is held. Tab
// moves from the text field straight past it, and a click leaves the focus
// where it was.
class NoTabSpinButton : public wxControl
{
public:
    NoTabSpinButton(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, const wxString& name = "spinButton");

    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }
    // The half being pressed: 1 up, -1 down, 0 none.
    int getPressedHalf() const { return m_pressed; }

protected:
    wxSize DoGetBestSize() const override;

private:
    void sendSpin();
    void stopRepeating();
    void onPaint(wxPaintEvent& event);
    void onLeftDown(wxMouseEvent& event);
    void onLeftUp(wxMouseEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);
    void onTimer(wxTimerEvent& event);

    int m_pressed = 0;
    wxTimer m_repeatTimer;
};

// The step of keys, wheel and spin button: a stored increment above 0, else a
// hundredth (small) or a tenth (large) of the range, else 1 or 10.
double effectiveIncrement(double increment, double minimum, double maximum, bool large);

class NumberCtrl : public wxPanel
{
public:
    // Bits of the options.
    enum { ARROW_KEYS = 1, MOUSE_WHEEL = 2, SPIN_BUTTON = 4 };

    // The two ends may come in either order.
    NumberCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, int options, double first,
               double second, double value, int precision);

    double getValue() const;
    // Writes like a user edit: the text-changed check follows and may post EVT_NUMBER_ENTRY.
    void setValue(double value);
    // Writes without any notification.
    void changeValue(double value);
    void setValueKeepCaret(double value);
    void changeValueKeepCaret(double value);

    void setRange(double first, double second);
    double getMinimum() const { return m_minimum; }
    double getMaximum() const { return m_maximum; }
    void setClamping(bool atMinimum, bool atMaximum);
    void setIncrements(double small, double large);
    double getSmallIncrement() const;
    double getLargeIncrement() const;
    void setPrecision(int precision);
    void setStripZeros(bool strip) { m_stripZeros = strip; }
    bool getStripZeros() const { return m_stripZeros; }
    void setEmptyWhenZero(bool empty) { m_emptyWhenZero = empty; }
    bool getEmptyWhenZero() const { return m_emptyWhenZero; }

    void step(bool up, bool large);
    wxString formatValue(double value) const;
    void sendNumberEntryEvent();
    // The width that shows both ends of the range, as written now, in full.
    int getFittingWidth() const;

    wxTextCtrl* getTextCtrl() const { return m_text; }
    NoTabSpinButton* getSpinButton() const { return m_spinButton; }

private:
    bool hasRange() const { return m_minimum != m_maximum; }
    // Whether the text is a number of the field or the beginning of one.
    bool mayHold(const wxString& text) const;
    void writeKeepingCaret(double value, bool notify);
    // Enter and leaving the field clamp and re-format what was typed.
    void reformatTypedText(bool keepCaret);

    void onText(wxCommandEvent& event);
    void onTextEnter(wxCommandEvent& event);
    void onKillFocus(wxFocusEvent& event);
    void onKeyDown(wxKeyEvent& event);
    void onChar(wxKeyEvent& event);
    // Shows or clears the refusal of a decimal mark (clearing forgets where it came).
    void showDecimalsRefused(bool refused);
    void onMouseWheel(wxMouseEvent& event);
    void onSpinUp(wxSpinEvent& event);
    void onSpinDown(wxSpinEvent& event);

    int m_options;
    // The notation of the user's numbers, as the field reads and writes them.
    wxUniChar m_separator = userDecimalSeparator();
    wxTextCtrl* m_text = nullptr;
    TextHold m_hold;
    NoTabSpinButton* m_spinButton = nullptr;
    double m_minimum = 0.0;
    double m_maximum = 0.0;
    bool m_clampAtMinimum = true;
    bool m_clampAtMaximum = true;
    bool m_stripZeros = false;
    bool m_emptyWhenZero = false;
    int m_precision = 0;
    double m_smallIncrement = -1.0;
    double m_largeIncrement = -1.0;
    // Where a decimal mark was refused, -1 when none is: digits typed there are its decimals.
    long m_refusedDecimalsAt = -1;
    bool m_showsRefusal = false;
};
