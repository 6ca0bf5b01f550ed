// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/panels/DecolorizeJobPanel.h"

#include <wx/checkbox.h>
#include <wx/clrpicker.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "gui/controls/SliderNumberCtrl.h"
#include "gui/jobs/JobPanelControls.h"
#include "processors/decolorize.h"

// Sets up the removal of a colour cast: a colour, a strength and two switches in an "Advanced"
// group, all fed to a DecolorizeProcessor. The constructor reads the defaults from the new
// processor, binds each control to a named setting and calls initialize() last. Changes go to
// JobPanel::onControlChanged, and applyToProcessor converts the percentage and copies the rest.
DecolorizeJobPanel::DecolorizeJobPanel(wxWindow* parent, JobPage* page) : JobPanel(parent, page)
{
    m_processor = new DecolorizeProcessor();
    m_processors.push_back(m_processor);

    m_colorPicker = createColorPicker(this);
    m_colorPicker->SetLabel(_("Color"));
    m_intensityCtrl = createSettingSlider(this, SliderNumberCtrl::LABEL_ABOVE, 0, 200, 100, 0, "0-1");
    m_intensityCtrl->SetLabel(_("Intensity") + " (%)");
    m_intensityCtrl->setTicks(11, 3);
    wxStaticBoxSizer* advanced = createGroup(this, _("Advanced"));
    // The two boxes are children of the group's static box, while the colour and intensity
    // controls belong to the panel itself.
    m_midtonesBox = new wxCheckBox(advanced->GetStaticBox(), wxID_ANY, _("Only midtones"));
    m_dynamicBox = new wxCheckBox(advanced->GetStaticBox(), wxID_ANY, _("Use HUE deviation mask"));

    advanced->Add(m_midtonesBox, 0, wxEXPAND);
    advanced->AddSpacer(FromDIP(8));
    advanced->Add(m_dynamicBox, 0, wxEXPAND);
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_colorPicker, 0, wxEXPAND);
    sizer->AddSpacer(FromDIP(8));
    sizer->Add(m_intensityCtrl, 0, wxEXPAND);
    sizer->AddSpacer(FromDIP(8));
    sizer->Add(advanced, 0, wxEXPAND);
    SetSizer(sizer);

    m_settingsBinding.addColor("color", m_colorPicker, m_processor->colorRed, m_processor->colorGreen,
                               m_processor->colorBlue);
    // Fraction to percent, the reverse of the division in applyToProcessor: 1.0 becomes 100, the
    // middle of the slider's 0 to 200 range.
    m_settingsBinding.addInteger("intensity", m_intensityCtrl, m_processor->intensity * 100);
    m_settingsBinding.addBoolean("midtones", m_midtonesBox, m_processor->midtones);
    m_settingsBinding.addBoolean("dynamic", m_dynamicBox, m_processor->dynamic);

    initialize();
}

void DecolorizeJobPanel::bindControlEvents()
{
    m_colorPicker->Bind(wxEVT_COLOURPICKER_CHANGED, &JobPanel::onControlChanged, this);
    m_intensityCtrl->Bind(EVT_SLIDER_NUMBER_CHANGED, &JobPanel::onControlChanged, this);
    m_midtonesBox->Bind(wxEVT_CHECKBOX, &JobPanel::onControlChanged, this);
    m_dynamicBox->Bind(wxEVT_CHECKBOX, &JobPanel::onControlChanged, this);
}

void DecolorizeJobPanel::applyToProcessor()
{
    // No control stands for this flag, so it is set on each call. The colour to remove is the one
    // in the picker.
    m_processor->autoDetect = false;
    applyColor(m_colorPicker, m_processor->colorRed, m_processor->colorGreen, m_processor->colorBlue);
    // The slider goes past 100 %, so the processor can receive values above 1: 200 becomes 2.0.
    m_processor->intensity = m_intensityCtrl->getValue() / 100.0;
    m_processor->midtones = m_midtonesBox->GetValue();
    m_processor->dynamic = m_dynamicBox->GetValue();
}

QUORIN_JOB_PANEL_FACTORY(DecolorizeJobPanel)
