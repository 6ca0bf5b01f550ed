// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/panels/AutoSharpenJobPanel.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>

#include "gui/controls/SliderNumberCtrl.h"
#include "gui/jobs/JobPanelControls.h"
#include "processors/sharpen.h"

AutoSharpenJobPanel::AutoSharpenJobPanel(wxWindow* parent, JobPage* page) : JobPanel(parent, page)
{
    m_processor = new SharpenProcessor();
    // Set once here and not touched by applyToProcessor, so it stays on whatever the user changes.
    // It is what makes this panel's SharpenProcessor work in its automatic mode, and there is no
    // control for it.
    m_processor->autoDetect = true;
    m_processors.push_back(m_processor);

    // Read once in percent and used for both the slider and the binding, so the two defaults
    // cannot drift apart. The slider's end of 300 stands for an amount of 3.0.
    const double strength = m_processor->amount * 100;
    m_strengthCtrl = createSettingSlider(this, SliderNumberCtrl::LABEL_ABOVE, 0, 300, strength, 1, "0-1");
    m_strengthCtrl->SetLabel(_("Strength") + " (%)");
    m_strengthCtrl->setTicks(25, 4);
    m_strengthCtrl->setIncrements(1, 10);
    m_strengthCtrl->setSnapStep(1);
    m_edgesOnlyBox = new wxCheckBox(this, wxID_ANY, _("Apply to edges only"));

    // The group sizer holds the controls and is itself added to the panel's sizer, which SetSizer
    // hands over to the panel.
    wxStaticBoxSizer* advanced = createGroup(this, _("Advanced"));
    advanced->Add(m_strengthCtrl, 0, wxEXPAND);
    advanced->AddSpacer(FromDIP(8));
    advanced->Add(m_edgesOnlyBox, 0, wxEXPAND);
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(advanced, 0, wxEXPAND);
    SetSizer(sizer);

    m_settingsBinding.addReal("amount", m_strengthCtrl, strength);
    m_settingsBinding.addBoolean("onlyEdges", m_edgesOnlyBox, m_processor->onlyEdges);

    initialize();
}

void AutoSharpenJobPanel::bindControlEvents()
{
    m_strengthCtrl->Bind(EVT_SLIDER_NUMBER_CHANGED, &JobPanel::onControlChanged, this);
    m_edgesOnlyBox->Bind(wxEVT_CHECKBOX, &JobPanel::onControlChanged, this);
}

// The processor measures radius, sigma and threshold itself.
void AutoSharpenJobPanel::applyToProcessor()
{
    // Back from percent to the processor's factor: 150 on the slider gives an amount of 1.5.
    m_processor->amount = m_strengthCtrl->getValue() / 100.0;
    m_processor->onlyEdges = m_edgesOnlyBox->GetValue();
}

QUORIN_JOB_PANEL_FACTORY(AutoSharpenJobPanel)
