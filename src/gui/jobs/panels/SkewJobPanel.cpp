// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/panels/SkewJobPanel.h"


#include "gui/controls/SliderNumberCtrl.h"
#include "gui/jobs/JobPanelControls.h"
#include "processors/skew.h"

// Feeds two shear angles from sliders into a SkewProcessor, in degrees on both sides, so
// applyToProcessor copies them unscaled. The constructor creates the processor, the sliders and
// their settings before it calls initialize(). After that the sliders report changes, and
// applyToProcessor carries their values over.
SkewJobPanel::SkewJobPanel(wxWindow* parent, JobPage* page) : JobPanel(parent, page)
{
    m_processor = new SkewProcessor();
    m_processors.push_back(m_processor);

    m_xDegreesCtrl = createAngleSlider(this, _("Horizontal (degrees)"));
    m_yDegreesCtrl = createAngleSlider(this, _("Vertical (degrees)"));

    setSettingColumn(this, {m_xDegreesCtrl, m_yDegreesCtrl});

    m_settingsBinding.addReal("xDegrees", m_xDegreesCtrl, 0);
    m_settingsBinding.addReal("yDegrees", m_yDegreesCtrl, 0);

    initialize();
}

void SkewJobPanel::bindControlEvents()
{
    bindSettingSliders(this, {m_xDegreesCtrl, m_yDegreesCtrl});
}

void SkewJobPanel::applyToProcessor()
{
    m_processor->xDegrees = m_xDegreesCtrl->getValue();
    m_processor->yDegrees = m_yDegreesCtrl->getValue();
}

QUORIN_JOB_PANEL_FACTORY(SkewJobPanel)
