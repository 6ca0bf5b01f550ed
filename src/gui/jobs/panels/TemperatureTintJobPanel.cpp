// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/panels/TemperatureTintJobPanel.h"

#include "gui/controls/SliderNumberCtrl.h"
#include "gui/jobs/JobPanelControls.h"
#include "processors/color_balance.h"

// Turns two signed sliders into the red, green and blue shifts of a ColorBalanceProcessor. The
// constructor creates the processor and sliders and registers them before initialize(). The
// sliders do not map one to one onto the channels, so applyToProcessor does the conversion.
TemperatureTintJobPanel::TemperatureTintJobPanel(wxWindow* parent, JobPage* page) : JobPanel(parent, page)
{
    m_processor = new ColorBalanceProcessor();
    m_processors.push_back(m_processor);

    m_temperatureCtrl = createSettingSlider(this, SliderNumberCtrl::LABEL_ABOVE, -100, 100, 0, 0, "temperature");
    m_temperatureCtrl->SetLabel(_("Temperature"));
    m_temperatureCtrl->setTicks(11, 3);
    m_tintCtrl = createSettingSlider(this, SliderNumberCtrl::LABEL_ABOVE, -100, 100, 0, 0, "tint");
    m_tintCtrl->SetLabel(_("Tint"));
    m_tintCtrl->setTicks(11, 3);

    setSettingColumn(this, {m_temperatureCtrl, m_tintCtrl});

    m_settingsBinding.addInteger("temperature", m_temperatureCtrl, 0);
    m_settingsBinding.addInteger("tint", m_tintCtrl, 0);
    initialize();
}

void TemperatureTintJobPanel::bindControlEvents()
{
    bindSettingSliders(this, {m_temperatureCtrl, m_tintCtrl});
}

void TemperatureTintJobPanel::applyToProcessor()
{
    // Warmer raises red; cooler raises blue, so that both directions of the
    // slider do what they say.
    const double t = m_temperatureCtrl->getValue() / 100.0;
    // At most one of red and blue is above zero, and neither is negative: 40 gives red 0.4 and
    // blue 0, -40 gives red 0 and blue 0.4.
    m_processor->red = t > 0.0 ? t : 0.0;
    // Tint keeps its sign, so -25 gives -0.25.
    m_processor->green = m_tintCtrl->getValue() / 100.0;
    m_processor->blue = t < 0.0 ? -t : 0.0;
}

QUORIN_JOB_PANEL_FACTORY(TemperatureTintJobPanel)
