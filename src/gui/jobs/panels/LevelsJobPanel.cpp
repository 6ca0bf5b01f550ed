// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/panels/LevelsJobPanel.h"

#include <wx/sizer.h>

#include "gui/controls/SliderNumberCtrl.h"
#include "gui/jobs/JobPanelControls.h"
#include "processors/levels.h"

namespace {

// Sets the five values of one LevelsProcessor with sliders, three for input and two for output.
// The constructor creates the processor, the sliders and the layout, then binds each slider to a
// key with the processor's initial value as default. applyToProcessor() takes the values back. The
// four shadow and highlight points are percentages in the sliders and fractions in the processor,
// while gamma has the same unit on both sides.
SliderNumberCtrl* createLevelSlider(wxWindow* parent, double minimum, double maximum, double value, int precision,
                                    const std::string& track, const wxString& label)
{
    SliderNumberCtrl* slider =
        createSettingSlider(parent, SliderNumberCtrl::LABEL_ABOVE, minimum, maximum, value, precision, track);
    slider->setSnapPixelFactor(0.5);
    slider->SetLabel(label);
    return slider;
}

// Two sliders side by side, 10 device-independent pixels apart.
void addSideBySide(wxSizer* row, SliderNumberCtrl* left, SliderNumberCtrl* right)
{
    // Equal proportions of 1 split the remaining width evenly between the two sliders.
    row->Add(left, 1);
    // A free function has no window of its own, so the pixel scale is taken from the parent of the
    // left slider.
    row->AddSpacer(left->GetParent()->FromDIP(10));
    row->Add(right, 1);
}

} // namespace

LevelsJobPanel::LevelsJobPanel(wxWindow* parent, JobPage* page) : JobPanel(parent, page)
{
    m_processor = new LevelsProcessor();
    m_processors.push_back(m_processor);

    const wxString shadow = _("Shadow") + " (%)";
    const wxString highlight = _("Highlight") + " (%)";
    // The input and output pairs share labels and ranges, so the group boxes tell them apart.
    // Their tracks run in opposite directions: "w-b" for input shadow, "b-w" for output shadow.
    m_inLowCtrl = createLevelSlider(this, 0, 100, 0, 1, "w-b", shadow);
    m_inHighCtrl = createLevelSlider(this, 0, 100, 100, 1, "b-w", highlight);
    // The range starts at 0.01, which keeps gamma above zero. Two decimals are needed here, as
    // that minimum could not be shown with the single decimal of the other sliders.
    m_gammaCtrl = createLevelSlider(this, 0.01, 9.99, 1.0, 2, "gamma-correction", _("Gamma Correction"));
    m_outLowCtrl = createLevelSlider(this, 0, 100, 0, 1, "b-w", shadow);
    m_outHighCtrl = createLevelSlider(this, 0, 100, 100, 1, "w-b", highlight);

    wxBoxSizer* inputRow = new wxBoxSizer(wxHORIZONTAL);
    addSideBySide(inputRow, m_inLowCtrl, m_inHighCtrl);
    wxStaticBoxSizer* input = createGroup(this, _("Input"));
    input->Add(inputRow, 0, wxEXPAND);
    input->AddSpacer(FromDIP(8));
    input->Add(m_gammaCtrl, 0, wxEXPAND);
    // The output group holds a single row, so its own sizer is horizontal. The input group needs a
    // nested row because the gamma slider goes below the pair.
    wxStaticBoxSizer* output = new wxStaticBoxSizer(wxHORIZONTAL, this, _("Output"));
    addSideBySide(output, m_outLowCtrl, m_outHighCtrl);

    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(input, 0, wxEXPAND);
    sizer->Add(output, 0, wxEXPAND);
    SetSizer(sizer);

    // An initial fraction of 1.0 becomes a default of 100. Gamma is bound without a factor, and
    // applyToProcessor() must treat the same fields alike.
    m_settingsBinding.addReal("inLow", m_inLowCtrl, m_processor->inLow * 100.0);
    m_settingsBinding.addReal("inHigh", m_inHighCtrl, m_processor->inHigh * 100.0);
    m_settingsBinding.addReal("gamma", m_gammaCtrl, m_processor->gammaCorrection);
    m_settingsBinding.addReal("outLow", m_outLowCtrl, m_processor->outLow * 100.0);
    m_settingsBinding.addReal("outHigh", m_outHighCtrl, m_processor->outHigh * 100.0);
    initialize();
}

void LevelsJobPanel::bindControlEvents()
{
    bindSettingSliders(this, {m_inLowCtrl, m_inHighCtrl, m_gammaCtrl, m_outLowCtrl, m_outHighCtrl});
}

// A shadow of 12.5 percent becomes 0.125, while a gamma of 1.8 is stored as 1.8.
void LevelsJobPanel::applyToProcessor()
{
    m_processor->inLow = m_inLowCtrl->getValue() / 100.0;
    m_processor->inHigh = m_inHighCtrl->getValue() / 100.0;
    m_processor->gammaCorrection = m_gammaCtrl->getValue();
    m_processor->outLow = m_outLowCtrl->getValue() / 100.0;
    m_processor->outHigh = m_outHighCtrl->getValue() / 100.0;
}

QUORIN_JOB_PANEL_FACTORY(LevelsJobPanel)
