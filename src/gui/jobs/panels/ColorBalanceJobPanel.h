// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the colour balance job: three colour axes for each of the
// shadows, midtones and highlights, one range shown at a time, and whether
// the luminosity is kept.
#pragma once

#include "gui/jobs/JobPanel.h"

class ColorBalanceProcessor;
class SliderNumberCtrl;
class wxCheckBox;
class wxRadioButton;

class ColorBalanceJobPanel : public JobPanel
{
public:
    // The tone ranges, in page order.
    enum ToneRange { SHADOWS, MIDTONES, HIGHLIGHTS };

    ColorBalanceJobPanel(wxWindow* parent, JobPage* page);

    void bindControlEvents() override;
    void applyToProcessor() override;
    void initControls() override;

    void onShadowsSelected(wxCommandEvent& event);
    void onMidtonesSelected(wxCommandEvent& event);
    void onHighlightsSelected(wxCommandEvent& event);

    // Cyan/red, magenta/green and yellow/blue of a range.
    SliderNumberCtrl* getSlider(ToneRange range, int axis) const { return m_sliders[range][axis]; }
    wxPanel* getPage(ToneRange range) const { return m_pages[range]; }
    wxRadioButton* getRadioButton(ToneRange range) const { return m_radioButtons[range]; }
    wxCheckBox* getPreserveLumBox() const { return m_preserveLumBox; }
    ColorBalanceProcessor* getProcessor() const { return m_processor; }

private:
    void createToneRangePanels();
    void showPage(ToneRange range);

    SliderNumberCtrl* m_sliders[3][3] = {};
    wxPanel* m_pages[3] = {};
    wxRadioButton* m_radioButtons[3] = {};
    wxCheckBox* m_preserveLumBox = nullptr;
    ColorBalanceProcessor* m_processor = nullptr;
};
