// SPDX-License-Identifier: GPL-3.0-or-later
// The standard setting control of the job panels: an optional label, a
// GSlider and a NumberCtrl kept in step. The value lives in the number field;
// every change, from either part, ends in one EVT_SLIDER_NUMBER_CHANGED sent
// synchronously, one turn of the event loop after the field was written.
#pragma once

#include <wx/panel.h>
#include <wx/stattext.h>

#include "gui/controls/GSlider.h"
#include "gui/controls/NumberCtrl.h"

wxDECLARE_EVENT(EVT_SLIDER_NUMBER_CHANGED, NumberEntryEvent);

class SliderNumberCtrl : public wxPanel
{
public:
    // Style bits; without either, label, slider and number field share one row.
    enum { VERTICAL = 2, LABEL_ABOVE = 4 };

    // The ends may come in either order; the first lies at the slider's left
    // (top) end. The value is also the slider's double-click default.
    SliderNumberCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                     double first, double second, double value, int precision, const wxBitmap& track);

    double getValue() const;
    // Like a user edit: the change event follows.
    void setValue(double value);
    // Moves both parts without any event.
    void changeValue(double value);
    void setRange(double first, double second);
    void setPrecision(int precision);
    void setClamping(bool atMinimum, bool atMaximum);
    void setIncrements(double small, double large);
    void setSnapStep(double step);
    void setSnapPixelFactor(double factor);
    void setTicks(int shortCount, int longCount);
    void setStripZeros(bool strip);
    bool getStripZeros() const;
    void setEmptyWhenZero(bool empty);
    bool getEmptyWhenZero() const;

    // Shows the label while its text is not empty; the caller lays out.
    void SetLabel(const wxString& label) override;
    bool Enable(bool enable = true) override;

    void sendChangeEvent();

    GSlider* getSlider() const { return m_slider; }
    NumberCtrl* getNumberCtrl() const { return m_number; }
    wxStaticText* getLabel() const { return m_label; }

private:
    void fitNumberField();
    void onSlider(GSliderEvent& event);
    void onNumberEntry(NumberEntryEvent& event);

    GSlider* m_slider = nullptr;
    NumberCtrl* m_number = nullptr;
    wxStaticText* m_label = nullptr;
};
