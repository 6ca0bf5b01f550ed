// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/panels/AutoDecolorizeJobPanel.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "gui/controls/SliderNumberCtrl.h"
#include "gui/jobs/JobPanelControls.h"
#include "processors/decolorize.h"

// Builds the controls, lays them out, binds them to their keys and initializes last, when
// everything the base works with exists.
AutoDecolorizeJobPanel::AutoDecolorizeJobPanel(wxWindow* parent, JobPage* page) : JobPanel(parent, page)
{
    m_processor = new DecolorizeProcessor();
    m_processors.push_back(m_processor);

    // 180 degrees is the greatest distance two hues can have on the colour circle. The 0.5 is the
    // slider's double-click value; the value of a new job is the processor's, bound below.
    m_thresholdCtrl = createSettingSlider(this, SliderNumberCtrl::LABEL_ABOVE, 0, 180, 0.5, 1, "0-1");
    m_thresholdCtrl->SetLabel(_("HUE deviation threshold") + " (degrees)");
    m_borderCtrl = createSettingSlider(this, SliderNumberCtrl::LABEL_ABOVE, 0, 25, 0, 0, "0-1");
    m_borderCtrl->SetLabel(_("Detection border") + " (%)");
    wxStaticBoxSizer* advanced = createGroup(this, _("Advanced"));
    // The controls of the group are made children of its static box, the parent wxWidgets
    // recommends for windows inside a static box sizer.
    wxWindow* frame = advanced->GetStaticBox();
    m_intensityCtrl = createSettingSlider(frame, SliderNumberCtrl::LABEL_ABOVE, 0, 100, 50, 0, "0-1");
    m_intensityCtrl->SetLabel(_("Intensity") + " (%)");
    m_midtonesBox = new wxCheckBox(frame, wxID_ANY, _("Only midtones"));
    m_dynamicBox = new wxCheckBox(frame, wxID_ANY, _("Use HUE deviation mask"));

    advanced->Add(m_intensityCtrl, 0, wxEXPAND);
    advanced->AddSpacer(FromDIP(8));
    advanced->Add(m_midtonesBox, 0, wxEXPAND);
    advanced->AddSpacer(FromDIP(8));
    advanced->Add(m_dynamicBox, 0, wxEXPAND);
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_thresholdCtrl, 0, wxEXPAND);
    sizer->Add(m_borderCtrl, 0, wxEXPAND);
    sizer->AddSpacer(FromDIP(8));
    sizer->Add(advanced, 0, wxEXPAND);
    SetSizer(sizer);

    // The first values come from the new processor, so its defaults are kept in one place. Border
    // and intensity are fractions there and percents here: 0.5 is shown as 50.
    m_settingsBinding.addReal("maxHueDeviation", m_thresholdCtrl, m_processor->maxHueDeviation);
    m_settingsBinding.addInteger("detectionBorder", m_borderCtrl, m_processor->autoDetectBorder * 100);
    m_settingsBinding.addInteger("intensity", m_intensityCtrl, m_processor->intensity * 100);
    m_settingsBinding.addBoolean("midtones", m_midtonesBox, m_processor->midtones);
    m_settingsBinding.addBoolean("dynamic", m_dynamicBox, m_processor->dynamic);

    initialize();
}

// The sliders share one helper; the check boxes report straight to the panel's change handler.
void AutoDecolorizeJobPanel::bindControlEvents()
{
    bindSettingSliders(this, {m_thresholdCtrl, m_borderCtrl, m_intensityCtrl});
    m_midtonesBox->Bind(wxEVT_CHECKBOX, &JobPanel::onControlChanged, this);
    m_dynamicBox->Bind(wxEVT_CHECKBOX, &JobPanel::onControlChanged, this);
}

void AutoDecolorizeJobPanel::applyToProcessor()
{
    // No control stands for this flag, so it is set on each apply to make the processor detect the
    // cast.
    m_processor->autoDetect = true;
    m_processor->maxHueDeviation = m_thresholdCtrl->getValue();
    // Back from percent to fraction, the reverse of the constructor's factor: 5 gives 0.05. The
    // threshold above stays in degrees.
    m_processor->autoDetectBorder = m_borderCtrl->getValue() / 100.0;
    m_processor->intensity = m_intensityCtrl->getValue() / 100.0;
    m_processor->midtones = m_midtonesBox->GetValue();
    m_processor->dynamic = m_dynamicBox->GetValue();
}

QUORIN_JOB_PANEL_FACTORY(AutoDecolorizeJobPanel)
