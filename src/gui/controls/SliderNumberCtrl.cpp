// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/controls/SliderNumberCtrl.h"

#include <algorithm>

#include <wx/image.h>
#include <wx/sizer.h>

#include "main/platform.h"
#include "gui/base/bitmaps.h"
#include "main/utils.h"

// Joins a slider and a number field into one control whose value is the field's. A slider move is
// written to the field by onSlider; the field's own event then reaches onNumberEntry, which moves
// the slider silently and sends the control's change event. Both kinds of input thus leave by the
// same door. The constructor builds the parts first, then sets precision and increments through
// the control's own methods, and last arranges everything for one of three layouts.
wxDEFINE_EVENT(EVT_SLIDER_NUMBER_CHANGED, NumberEntryEvent);

SliderNumberCtrl::SliderNumberCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                   long style, double first, double second, double value, int precision,
                                   const wxBitmap& track)
    : wxPanel(parent, id, pos, size, style | wxTAB_TRAVERSAL | wxNO_BORDER, "panel")
{
    const bool vertical = (style & VERTICAL) != 0;
    // VERTICAL wins when both style bits are set.
    const bool labelAbove = !vertical && (style & LABEL_ABOVE) != 0;

    const std::string knobName = vertical ? "bitmaps/slider/knob-vertical.png" : "bitmaps/slider/knob-horizontal.png";
    const wxBitmap knob = loadResourceBitmap(knobName, this);

    // The panels hand in horizontal tracks; a vertical slider stands them
    // upright, their left end at the top.
    const wxBitmap upright = vertical && track.IsOk() && track.GetWidth() > track.GetHeight()
                                 ? wxBitmap(track.ConvertToImage().Rotate90(true), -1, track.GetScaleFactor())
                                 : track;
    m_slider = new GSlider(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                           vertical ? GSlider::VERTICAL : GSlider::HORIZONTAL, wxEmptyString, upright, upright, knob,
                           knob, knob, knob);
    m_slider->setRange(first, second);
    m_slider->setDefault(value);
    m_slider->setValue(value);

    m_number = new NumberCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              NumberCtrl::ARROW_KEYS | NumberCtrl::SPIN_BUTTON, first, second, value, 0);
    m_number->setValue(value);

    // Needs m_number to exist already: it writes the field and measures it. The field was created
    // with precision 0 and gets the real one here.
    setPrecision(precision);
    setIncrements(-1.0, -1.0);
    m_slider->setTicks(11, 2);

    m_slider->Bind(EVT_GSLIDER, &SliderNumberCtrl::onSlider, this);
    m_number->Bind(EVT_NUMBER_ENTRY, &SliderNumberCtrl::onNumberEntry, this);

    // The one-row layout shows the label whole; the others cut it with an ellipsis.
    long labelStyle = vertical || labelAbove ? wxST_ELLIPSIZE_END : 0;
    if (vertical) {
        labelStyle |= wxALIGN_CENTRE_HORIZONTAL;
    }
    m_label = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, labelStyle,
                               "staticText");
    // A sizer gives a hidden window no room, so a control without a label leaves no gap. SetLabel
    // shows it once there is text.
    m_label->Hide();

    if (vertical) {
        wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
        column->Add(m_label, 0, wxEXPAND);
        column->Add(m_number, 0, wxALIGN_CENTER_HORIZONTAL | wxTOP | wxBOTTOM, FromDIP(3));
        // Proportion 1 hands the slider all the height that label and field leave over.
        column->Add(m_slider, 1, wxALIGN_CENTER_HORIZONTAL);
        SetSizer(column);
    } else if (labelAbove) {
        wxBoxSizer* outer = new wxBoxSizer(wxVERTICAL);
        wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(m_label, 1, wxALIGN_CENTER_VERTICAL);
        row->Add(m_number, 0, wxALIGN_CENTER_VERTICAL);
        outer->Add(row, 0, wxEXPAND);
        outer->Add(m_slider, 0, wxEXPAND);
        SetSizer(outer);
    } else {
        wxBoxSizer* outer = new wxBoxSizer(wxVERTICAL);
        wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
        // Centred: GTK's number field is taller than the slider.
        row->Add(m_label, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(7));
        row->Add(m_slider, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(7));
        row->Add(m_number, 0, wxALIGN_CENTER_VERTICAL);
        outer->Add(row, 0, wxEXPAND);
        SetSizer(outer);
    }

    m_slider->setEndPointSize(3);
}

// Read from the field and not from the slider, which follows the field only when onNumberEntry
// runs.
double SliderNumberCtrl::getValue() const
{
    return m_number->getValue();
}

// Writes the field alone. The slider catches up in onNumberEntry, so until then it can still stand
// at the old value.
void SliderNumberCtrl::setValue(double value)
{
    m_number->setValue(value);
}

// Has to write both parts itself: without the field's event, onNumberEntry does not run to bring
// the slider along.
void SliderNumberCtrl::changeValue(double value)
{
    m_slider->changeValue(value);
    m_number->changeValue(value);
}

void SliderNumberCtrl::setRange(double first, double second)
{
    m_slider->setRange(first, second);
    m_number->setRange(first, second);
    // The current value is written again after the new range is in place, by the same route as a
    // user edit. Callers should be ready for a change event from a mere change of range.
    m_number->setValue(m_number->getValue());
    fitNumberField();
}

void SliderNumberCtrl::setPrecision(int precision)
{
    m_number->setPrecision(precision);
    m_number->setValue(m_number->getValue());
    fitNumberField();
}

// Has to run again whenever range or precision change, as both can alter how wide the numbers get.
// The height of -1 leaves that side to the field.
void SliderNumberCtrl::fitNumberField()
{
    // 66 pixels hold the numbers with a slim field; GTK's field has wider
    // margins, so it gets the room its numbers need.
    m_number->SetMinSize(wxSize(std::max(FromDIP(66), m_number->getFittingWidth()), -1));
    // Drops the cached best size so that the next layout asks for it anew; no layout is started
    // here.
    InvalidateBestSize();
}

void SliderNumberCtrl::setClamping(bool atMinimum, bool atMaximum)
{
    m_number->setClamping(atMinimum, atMaximum);
}

void SliderNumberCtrl::setIncrements(double small, double large)
{
    m_number->setIncrements(small, large);
    m_slider->setIncrements(small, large);
}

// Only the slider gets the step. A number typed into the field is not rounded to it, since
// onNumberEntry copies from the field to the slider and not back.
void SliderNumberCtrl::setSnapStep(double step)
{
    m_slider->setSnapStep(step);
}

void SliderNumberCtrl::setSnapPixelFactor(double factor)
{
    m_slider->setSnapPixelFactor(factor);
}

void SliderNumberCtrl::setTicks(int shortCount, int longCount)
{
    m_slider->setTicks(shortCount, longCount);
}

void SliderNumberCtrl::setStripZeros(bool strip)
{
    m_number->setStripZeros(strip);
}

bool SliderNumberCtrl::getStripZeros() const
{
    return m_number->getStripZeros();
}

void SliderNumberCtrl::setEmptyWhenZero(bool empty)
{
    m_number->setEmptyWhenZero(empty);
}

bool SliderNumberCtrl::getEmptyWhenZero() const
{
    return m_number->getEmptyWhenZero();
}

void SliderNumberCtrl::SetLabel(const wxString& label)
{
    // The panel keeps the text too, so that GetLabel() on the control returns it.
    wxPanel::SetLabel(label);
    m_label->SetLabel(label);
    m_label->Show(!label.empty());
    Refresh();
}

bool SliderNumberCtrl::Enable(bool enable)
{
    const bool changed = wxPanel::Enable(enable);
    if (changed) {
        Refresh();
    }
    return changed;
}

// Runs the handlers before it returns, with the field's value as it stands at that moment.
void SliderNumberCtrl::sendChangeEvent()
{
    NumberEntryEvent event(EVT_SLIDER_NUMBER_CHANGED, GetId());
    event.SetEventObject(this);
    event.setValue(m_number->getValue());
    GetEventHandler()->ProcessEvent(event);
}

void SliderNumberCtrl::onSlider(GSliderEvent& event)
{
    // setValue and not changeValue: the control's own change event hangs on the field reporting
    // this write.
    m_number->setValue(event.getValue());
    event.Skip();
}

void SliderNumberCtrl::onNumberEntry(NumberEntryEvent& event)
{
    // The silent changeValue breaks the circle: a slider event here would write the field again
    // through onSlider.
    m_slider->changeValue(m_number->getValue());
    sendChangeEvent();
    event.Skip();
}
