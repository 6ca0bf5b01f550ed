// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/panels/SharpenJobPanel.h"

#include <algorithm>

#include <wx/checkbox.h>
#include <wx/sizer.h>

#include "gui/controls/SliderNumberCtrl.h"
#include "gui/jobs/JobPanelControls.h"
#include "processors/sharpen.h"

namespace {

// The processor's limits; the amount and radius fields take typed values
// beyond their sliders' ends.
const double maxAmount = 500.0;
const double maxRadius = 1000.0;

} // namespace

// The processor comes first because the bindings take their defaults from it, and initialize()
// last because it needs the controls and bindings in place.
SharpenJobPanel::SharpenJobPanel(wxWindow* parent, JobPage* page) : JobPanel(parent, page)
{
    m_processor = new SharpenProcessor();
    m_processors.push_back(m_processor);

    m_amountCtrl = createSettingSlider(this, SliderNumberCtrl::LABEL_ABOVE, 0, 1000, 0, 1, "0-1");
    m_amountCtrl->SetLabel(_("Amount") + " (%)");
    // Typed amounts may pass the slider's 1000 %; applyToProcessor caps them at maxAmount.
    m_amountCtrl->setClamping(true, false);
    m_radiusCtrl = createSettingSlider(this, SliderNumberCtrl::LABEL_ABOVE, 0, 10, 0, 1, "0-1");
    m_radiusCtrl->SetLabel(_("Radius") + " (pixels)");
    m_radiusCtrl->setIncrements(1, 10);
    m_radiusCtrl->setClamping(true, false);
    m_thresholdCtrl = createSettingSlider(this, SliderNumberCtrl::LABEL_ABOVE, 0, 100, 0, 1, "0-1");
    m_thresholdCtrl->SetLabel(_("Threshold") + " (%)");
    m_thresholdCtrl->setTicks(0, 1);
    m_edgesOnlyBox = new wxCheckBox(this, wxID_ANY, _("Apply to edges only"));

    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_amountCtrl, 0, wxEXPAND);
    sizer->Add(m_radiusCtrl, 0, wxEXPAND);
    sizer->Add(m_thresholdCtrl, 0, wxEXPAND);
    sizer->AddSpacer(FromDIP(8));
    sizer->Add(m_edgesOnlyBox, 0, wxEXPAND);
    SetSizer(sizer);

    // Amount and threshold are fractions in the processor and percent in the panel, so an amount
    // of 1.5 shows as 150. The radius is in pixels on both sides and is not scaled.
    m_settingsBinding.addReal("amount", m_amountCtrl, m_processor->amount * 100);
    m_settingsBinding.addReal("radius", m_radiusCtrl, m_processor->radius);
    m_settingsBinding.addReal("threshold", m_thresholdCtrl, m_processor->threshold * 100);
    m_settingsBinding.addBoolean("onlyEdges", m_edgesOnlyBox, m_processor->onlyEdges);

    initialize();
}

void SharpenJobPanel::bindControlEvents()
{
    bindSettingSliders(this, {m_amountCtrl, m_radiusCtrl, m_thresholdCtrl});
    m_edgesOnlyBox->Bind(wxEVT_CHECKBOX, &JobPanel::onControlChanged, this);
}

// A value typed beyond what the processor takes reaches it at its limit, so
// that the run does not fail on its precondition.
void SharpenJobPanel::applyToProcessor()
{
    // The cap applies after the division, so it is a factor and not a percentage: 1000 % gives 10,
    // and only entries above 50000 % are cut to 500. The radius is compared directly in pixels, so
    // 2500 becomes 1000.
    m_processor->amount = std::min(m_amountCtrl->getValue() / 100.0, maxAmount);
    m_processor->radius = std::min(m_radiusCtrl->getValue(), maxRadius);
    // Needs no cap of its own, as this slider's clamping is not loosened in the constructor: 0 to
    // 100 % becomes 0 to 1.
    m_processor->threshold = m_thresholdCtrl->getValue() / 100.0;
    m_processor->onlyEdges = m_edgesOnlyBox->GetValue();
}

QUORIN_JOB_PANEL_FACTORY(SharpenJobPanel)
