// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/panels/FixNegativeJobPanel.h"


#include "gui/controls/SliderNumberCtrl.h"
#include "gui/jobs/JobPanelControls.h"
#include "processors/fix_negative.h"

// Edits one gamma value for a FixNegativeProcessor. The constructor takes the default from the new
// processor and calls initialize() once slider and binding exist; applyToProcessor writes the
// slider value back unscaled.
FixNegativeJobPanel::FixNegativeJobPanel(wxWindow* parent, JobPage* page) : JobPanel(parent, page)
{
    m_processor = new FixNegativeProcessor();
    m_processors.push_back(m_processor);

    m_gammaCtrl =
        createSettingSlider(this, SliderNumberCtrl::LABEL_ABOVE, 0.01, 9.99, 1.0, 2, "gamma-correction");
    m_gammaCtrl->SetLabel(_("Gamma Correction"));

    setSettingColumn(this, {m_gammaCtrl});

    m_settingsBinding.addReal("gamma", m_gammaCtrl, m_processor->gamma);

    initialize();
}

void FixNegativeJobPanel::bindControlEvents()
{
    bindSettingSliders(this, {m_gammaCtrl});
}

// The job always applies its gamma.
void FixNegativeJobPanel::applyToProcessor()
{
    // Written on each call because no control or setting stands for it.
    m_processor->useGamma = 1.0;
    m_processor->gamma = m_gammaCtrl->getValue();
}

QUORIN_JOB_PANEL_FACTORY(FixNegativeJobPanel)
