// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/panels/BrightnessContrastJobPanel.h"

#include <wx/sizer.h>

#include "gui/jobs/JobPanelControls.h"
#include "gui/controls/SliderNumberCtrl.h"
#include "processors/brightness_contrast.h"

// Both sliders run from -100 to 100 around a neutral middle, so 0 is the start value as well as
// the default of both bindings. That default is written out here and not read from the processor,
// as the processor works in fractions.
BrightnessContrastJobPanel::BrightnessContrastJobPanel(wxWindow* parent, JobPage* page) : JobPanel(parent, page)
{
    m_processor = new BrightnessContrastProcessor();
    m_processors.push_back(m_processor);

    m_brightnessCtrl = createSettingSlider(this, SliderNumberCtrl::LABEL_ABOVE, -100, 100, 0, 0, "0-1-0");
    m_brightnessCtrl->SetLabel(_("Brightness") + " (%)");
    m_brightnessCtrl->setTicks(11, 3);
    m_contrastCtrl = createSettingSlider(this, SliderNumberCtrl::LABEL_ABOVE, -100, 100, 0, 0, "1-0-1");
    m_contrastCtrl->SetLabel(_("Contrast") + " (%)");
    m_contrastCtrl->setTicks(11, 3);

    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_brightnessCtrl, 0, wxEXPAND);
    sizer->AddSpacer(FromDIP(8));
    sizer->Add(m_contrastCtrl, 0, wxEXPAND);
    SetSizer(sizer);

    // Bound as integers, so the settings hold whole percents and not the fractions given to the
    // processor.
    m_settingsBinding.addInteger("brightness", m_brightnessCtrl, 0);
    m_settingsBinding.addInteger("contrast", m_contrastCtrl, 0);

    initialize();
}

void BrightnessContrastJobPanel::bindControlEvents()
{
    m_brightnessCtrl->Bind(EVT_SLIDER_NUMBER_CHANGED, &JobPanel::onControlChanged, this);
    m_contrastCtrl->Bind(EVT_SLIDER_NUMBER_CHANGED, &JobPanel::onControlChanged, this);
}

void BrightnessContrastJobPanel::applyToProcessor()
{
    // Dividing by 100.0 and not by 100 makes it a floating-point division whatever type getValue
    // returns. The range becomes -1.0 to 1.0, so -50 gives -0.5.
    m_processor->brightness = m_brightnessCtrl->getValue() / 100.0;
    m_processor->contrast = m_contrastCtrl->getValue() / 100.0;
}

QUORIN_JOB_PANEL_FACTORY(BrightnessContrastJobPanel)
