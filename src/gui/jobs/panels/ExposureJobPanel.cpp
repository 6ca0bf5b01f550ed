// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/panels/ExposureJobPanel.h"

#include "gui/controls/SliderNumberCtrl.h"
#include "gui/jobs/JobPanelControls.h"
#include "processors/exposure.h"

// Edits an exposure and a gamma value for an ExposureProcessor. The two use different scales:
// exposure is a percentage on the slider and a fraction in the processor, while gamma is the same
// number in both. A change to the exposure scale must be made in the constructor's binding and in
// applyToProcessor together.
ExposureJobPanel::ExposureJobPanel(wxWindow* parent, JobPage* page) : JobPanel(parent, page)
{
    m_processor = new ExposureProcessor();
    m_processors.push_back(m_processor);

    m_exposureCtrl = createSettingSlider(this, SliderNumberCtrl::LABEL_ABOVE, -100, 100, 0, 0, "0-1-0");
    m_exposureCtrl->SetLabel(_("Exposure") + " (%)");
    m_exposureCtrl->setTicks(11, 3);
    m_gammaCtrl = createSettingSlider(this, SliderNumberCtrl::LABEL_ABOVE, 0.01, 9.99, 1.0, 2, "gamma-correction");
    m_gammaCtrl->SetLabel(_("Gamma Correction"));

    setSettingColumn(this, {m_exposureCtrl, m_gammaCtrl});

    m_settingsBinding.addInteger("exposure", m_exposureCtrl, m_processor->exposure * 100.0);
    m_settingsBinding.addReal("gamma", m_gammaCtrl, m_processor->gammaCorrection);
    initialize();
}

void ExposureJobPanel::bindControlEvents()
{
    bindSettingSliders(this, {m_exposureCtrl, m_gammaCtrl});
}

void ExposureJobPanel::applyToProcessor()
{
    // The range is symmetric around 0, so the sign carries through: -50 becomes -0.5 and 100
    // becomes 1.0.
    m_processor->exposure = m_exposureCtrl->getValue() / 100.0;
    m_processor->gammaCorrection = m_gammaCtrl->getValue();
}

QUORIN_JOB_PANEL_FACTORY(ExposureJobPanel)
