// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/panels/TemperatureJobPanel.h"

#include "gui/controls/SliderNumberCtrl.h"
#include "gui/documents/JobSettings.h"
#include "gui/jobs/JobPanelControls.h"
#include "processors/temperature.h"

// Sets a colour temperature and a tint strength on a TemperatureProcessor through two sliders. The
// constructor registers both as integer settings, starting from the processor's own values. From
// then on applyToProcessor is the way back, turning the slider values into the processor's units.
TemperatureJobPanel::TemperatureJobPanel(wxWindow* parent, JobPage* page) : JobPanel(parent, page)
{
    m_processor = new TemperatureProcessor();
    m_processors.push_back(m_processor);

    // Built at 0, below the range: the control holds 1000, which a double
    // click restores.
    m_kelvinCtrl = createSettingSlider(this, SliderNumberCtrl::LABEL_ABOVE, 1000, 40000, 0, 0, "temperature-kelvin");
    m_kelvinCtrl->SetLabel(_("Kelvin"));
    m_kelvinCtrl->setSnapStep(100);
    m_strengthCtrl = createSettingSlider(this, SliderNumberCtrl::LABEL_ABOVE, 0, 100, 50, 0, "0-1");
    m_strengthCtrl->SetLabel(_("Strength"));

    setSettingColumn(this, {m_kelvinCtrl, m_strengthCtrl});

    m_settingsBinding.addInteger("kelvin", m_kelvinCtrl, m_processor->kelvin);
    // The processor holds a fraction and the slider a percentage: 0.5 becomes 50 here, and
    // applyToProcessor turns 50 back into 0.5. Both factors must change together.
    m_settingsBinding.addInteger("strength", m_strengthCtrl, m_processor->strength * 100.0);
    initialize();
}

void TemperatureJobPanel::bindControlEvents()
{
    bindSettingSliders(this, {m_kelvinCtrl, m_strengthCtrl});
}

void TemperatureJobPanel::applyToProcessor()
{
    m_processor->kelvin = truncateToInt(m_kelvinCtrl->getValue());
    m_processor->strength = m_strengthCtrl->getValue() / 100.0;
}

QUORIN_JOB_PANEL_FACTORY(TemperatureJobPanel)
