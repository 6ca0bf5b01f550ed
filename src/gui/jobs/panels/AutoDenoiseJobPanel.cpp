// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/panels/AutoDenoiseJobPanel.h"

#include <wx/sizer.h>

#include "gui/controls/SliderNumberCtrl.h"
#include "gui/jobs/JobPanelControls.h"
#include "processors/auto_denoise.h"

AutoDenoiseJobPanel::AutoDenoiseJobPanel(wxWindow* parent, JobPage* page) : JobPanel(parent, page)
{
    m_processor = new AutoDenoiseProcessor();
    m_processors.push_back(m_processor);

    // The processor holds a fraction and the slider shows percent. The same number serves as the
    // slider's double-click value and as the first value bound below, so the two agree.
    const double strength = m_processor->strength * 100;
    m_strengthCtrl = createSettingSlider(this, SliderNumberCtrl::LABEL_ABOVE, 0, 300, strength, 0, "0-1");
    m_strengthCtrl->SetLabel(_("Strength") + " (%)");
    m_strengthCtrl->setTicks(25, 4);
    m_strengthCtrl->setIncrements(1, 10);
    m_strengthCtrl->setSnapStep(1);
    m_radiusCtrl = createSettingSlider(this, SliderNumberCtrl::LABEL_ABOVE, 0, 5, m_processor->radius, 1, "0-1");
    m_radiusCtrl->SetLabel(_("Noise Radius") + " (pixels)");
    m_radiusCtrl->setTicks(11, 6);
    m_radiusCtrl->setIncrements(0.1, 1);

    wxStaticBoxSizer* advanced = createGroup(this, _("Advanced"));
    advanced->Add(m_strengthCtrl, 0, wxEXPAND);
    advanced->AddSpacer(FromDIP(8));
    advanced->Add(m_radiusCtrl, 0, wxEXPAND);
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(advanced, 0, wxEXPAND);
    SetSizer(sizer);

    // Bound as a real although the slider shows whole percents, so the stored form is a decimal
    // number and not an integer.
    m_settingsBinding.addReal("strength", m_strengthCtrl, strength);
    m_settingsBinding.addReal("radius", m_radiusCtrl, m_processor->radius);

    // Has to follow the bindings and the creation of both sliders, which the overridden methods
    // use.
    initialize();
}

void AutoDenoiseJobPanel::bindControlEvents()
{
    bindSettingSliders(this, {m_strengthCtrl, m_radiusCtrl});
}

// Only the strength is rescaled: 150 percent gives 1.5, and the slider's end of 300 gives 3, so
// the processor gets factors above 1. The radius is in pixels on both sides.
void AutoDenoiseJobPanel::applyToProcessor()
{
    m_processor->strength = m_strengthCtrl->getValue() / 100.0;
    m_processor->radius = m_radiusCtrl->getValue();
}

QUORIN_JOB_PANEL_FACTORY(AutoDenoiseJobPanel)
