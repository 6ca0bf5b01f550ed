// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/panels/DenoiseJobPanel.h"

#include <wx/sizer.h>

#include "gui/controls/SliderNumberCtrl.h"
#include "gui/jobs/JobPanelControls.h"
#include "processors/denoise.h"

// Offers a threshold and a softness in percent and hands them to a DenoiseProcessor as fractions.
// The constructor creates the processor, the two sliders and their bindings before it calls
// initialize(). Unlike the panels that read their defaults from the processor, this one states
// them as literals, in slider units.
DenoiseJobPanel::DenoiseJobPanel(wxWindow* parent, JobPage* page) : JobPanel(parent, page)
{
    m_processor = new DenoiseProcessor();
    m_processors.push_back(m_processor);

    m_thresholdCtrl =
        createSettingSlider(this, SliderNumberCtrl::LABEL_ABOVE, 0, 100, 5, 1, "0-1", wxDefaultSize);
    m_thresholdCtrl->SetLabel(_("Threshold") + " (%)");
    m_softnessCtrl = createSettingSlider(this, SliderNumberCtrl::LABEL_ABOVE, 0, 100, 0, 1, "0-1", wxDefaultSize);
    m_softnessCtrl->SetLabel(_("Softness") + " (%)");

    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_thresholdCtrl, 0, wxEXPAND | wxTOP, 5);
    sizer->Add(m_softnessCtrl, 0, wxEXPAND | wxTOP, 5);
    SetSizer(sizer);

    // The panel starts at 5 %, not at the processor's 4 %.
    m_settingsBinding.addReal("threshold", m_thresholdCtrl, 5);
    m_settingsBinding.addReal("softness", m_softnessCtrl, 0);

    initialize();
}

void DenoiseJobPanel::bindControlEvents()
{
    m_thresholdCtrl->Bind(EVT_SLIDER_NUMBER_CHANGED, &JobPanel::onControlChanged, this);
    m_softnessCtrl->Bind(EVT_SLIDER_NUMBER_CHANGED, &JobPanel::onControlChanged, this);
}

void DenoiseJobPanel::applyToProcessor()
{
    // Percent to fraction: the starting value of 5 becomes 0.05, and 4.5 would become 0.045.
    m_processor->threshold = m_thresholdCtrl->getValue() / 100.0;
    m_processor->softness = m_softnessCtrl->getValue() / 100.0;
}

QUORIN_JOB_PANEL_FACTORY(DenoiseJobPanel)
