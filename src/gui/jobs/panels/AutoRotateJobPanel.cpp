// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/panels/AutoRotateJobPanel.h"


#include "gui/controls/SliderNumberCtrl.h"
#include "gui/jobs/JobPanelControls.h"
#include "processors/auto_rotate.h"

AutoRotateJobPanel::AutoRotateJobPanel(wxWindow* parent, JobPage* page) : JobPanel(parent, page)
{
    m_processor = new AutoRotateProcessor();
    m_processors.push_back(m_processor);

    // The threshold is a fraction in the processor and a percentage on the slider, so 0.25 there
    // is 25 here. The same scaled default goes to the slider and to the binding below, and the two
    // must stay equal.
    m_thresholdCtrl =
        createSettingSlider(this, SliderNumberCtrl::LABEL_ABOVE, 0, 100, m_processor->threshold * 100.0, 1, "0-1");
    m_thresholdCtrl->SetLabel(_("Threshold") + " (%)");
    m_thresholdCtrl->setIncrements(1, 10);
    m_minDegreesCtrl =
        createSettingSlider(this, SliderNumberCtrl::LABEL_ABOVE, 0, 45, m_processor->minDegrees, 2, "0-1");
    m_minDegreesCtrl->SetLabel(_("Minimum degrees"));
    m_minDegreesCtrl->setIncrements(1, 10);

    setSettingColumn(this, {m_thresholdCtrl, m_minDegreesCtrl});

    m_settingsBinding.addReal("threshold", m_thresholdCtrl, m_processor->threshold * 100.0);
    m_settingsBinding.addReal("minDegrees", m_minDegreesCtrl, m_processor->minDegrees);

    initialize();
}

// Needs both sliders to exist, so it can only run after the constructor has created them.
void AutoRotateJobPanel::bindControlEvents()
{
    bindSettingSliders(this, {m_thresholdCtrl, m_minDegreesCtrl});
}

void AutoRotateJobPanel::applyToProcessor()
{
    // Undoes the scaling of the constructor, 25 giving 0.25; the degrees are the same unit on both
    // sides and pass unchanged.
    m_processor->threshold = m_thresholdCtrl->getValue() / 100.0;
    m_processor->minDegrees = m_minDegreesCtrl->getValue();
}

QUORIN_JOB_PANEL_FACTORY(AutoRotateJobPanel)
