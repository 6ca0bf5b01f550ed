// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/panels/RotateJobPanel.h"


#include "gui/controls/SliderNumberCtrl.h"
#include "gui/jobs/JobPanelControls.h"
#include "processors/rotate.h"

// Sets the rotation with a single angle slider. The angle goes to the processor in degrees,
// unscaled, and its default is a fixed 0 instead of a value read from the processor. initialize()
// follows once the slider is bound.
RotateJobPanel::RotateJobPanel(wxWindow* parent, JobPage* page) : JobPanel(parent, page)
{
    m_processor = new RotateProcessor();
    m_processors.push_back(m_processor);

    m_degreesCtrl = createAngleSlider(this, _("Degrees"));

    setSettingColumn(this, {m_degreesCtrl});

    m_settingsBinding.addReal("degrees", m_degreesCtrl, 0);

    initialize();
}

void RotateJobPanel::bindControlEvents()
{
    bindSettingSliders(this, {m_degreesCtrl});
}

void RotateJobPanel::applyToProcessor()
{
    m_processor->degrees = m_degreesCtrl->getValue();
}

QUORIN_JOB_PANEL_FACTORY(RotateJobPanel)
