// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/panels/VibranceJobPanel.h"

#include "gui/controls/SliderNumberCtrl.h"
#include "gui/jobs/JobPanelControls.h"
#include "processors/vibrance.h"

// Two percentage sliders are kept in step with a processor that works in fractions. The
// constructor creates the processor first, because its starting values, times 100, go into the
// settings binding beside each slider, and calls initialize() last, when controls and bindings
// exist. applyToProcessor() goes the other way and divides by 100.
VibranceJobPanel::VibranceJobPanel(wxWindow* parent, JobPage* page) : JobPanel(parent, page)
{
    m_processor = new VibranceProcessor();
    m_processors.push_back(m_processor);

    m_vibranceCtrl = createSettingSlider(this, SliderNumberCtrl::LABEL_ABOVE, -100, 100, 0, 0, "0-1-0");
    m_vibranceCtrl->SetLabel(_("Vibrance"));
    m_vibranceCtrl->setTicks(11, 3);
    m_saturationCtrl = createSettingSlider(this, SliderNumberCtrl::LABEL_ABOVE, -100, 100, 0, 0, "saturation-red");
    m_saturationCtrl->SetLabel(_("Saturation"));

    setSettingColumn(this, {m_vibranceCtrl, m_saturationCtrl});

    m_settingsBinding.addInteger("vibrance", m_vibranceCtrl, m_processor->vibrance * 100.0);
    m_settingsBinding.addInteger("saturation", m_saturationCtrl, m_processor->saturation * 100.0);
    initialize();
}

void VibranceJobPanel::bindControlEvents()
{
    bindSettingSliders(this, {m_vibranceCtrl, m_saturationCtrl});
}

void VibranceJobPanel::applyToProcessor()
{
    // Percent to fraction: 25 is stored as 0.25 and -100 as -1.0.
    m_processor->vibrance = m_vibranceCtrl->getValue() / 100.0;
    m_processor->saturation = m_saturationCtrl->getValue() / 100.0;
}

QUORIN_JOB_PANEL_FACTORY(VibranceJobPanel)
