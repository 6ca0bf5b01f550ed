// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/panels/BlurJobPanel.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>

#include "gui/controls/SliderNumberCtrl.h"
#include "gui/jobs/JobPanelControls.h"
#include "processors/blur.h"

// Creates one BlurProcessor, the controls and their bindings, in that order, since each step uses
// the one before. The processor's own field values become the defaults of the bindings.
BlurJobPanel::BlurJobPanel(wxWindow* parent, JobPage* page) : JobPanel(parent, page)
{
    m_processor = new BlurProcessor();
    m_processors.push_back(m_processor);

    // A typed radius may pass the slider's end; one loaded from a file may not.
    m_radiusCtrl = createSettingSlider(this, SliderNumberCtrl::LABEL_ABOVE, 0, 300, 0, 1, "0-1", wxDefaultSize);
    m_radiusCtrl->SetLabel(_("Radius") + " (" + _("pixels") + ")");
    m_radiusCtrl->setSnapPixelFactor(0.2);
    m_radiusCtrl->setIncrements(1, 10);
    m_radiusCtrl->setClamping(true, false);
    m_motionBox = new wxCheckBox(this, wxID_ANY, _("Enable motion effect"), wxDefaultPosition, wxDefaultSize, 0,
                                 wxDefaultValidator, "check");
    m_rotationalBox = new wxCheckBox(this, wxID_ANY, _("Enable rotational effect"), wxDefaultPosition,
                                     wxDefaultSize, 0, wxDefaultValidator, "check");
    // The angle slider is always present and enabled by this code, whichever effect box is ticked;
    // the panel does not hide or lock it for a plain blur.
    m_angleCtrl = createAngleSlider(this, _("Angle"));

    const int spacer = FromDIP(8);
    wxStaticBoxSizer* effects = createGroup(this, _("Effects"));
    effects->Add(m_motionBox, 0, wxEXPAND);
    effects->AddSpacer(spacer);
    effects->Add(m_rotationalBox, 0, wxEXPAND);
    effects->AddSpacer(spacer);
    effects->Add(m_angleCtrl, 0, wxEXPAND);
    // The radius stands outside the effects group because it is a setting of its own, not tied to
    // either box.
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_radiusCtrl, 0, wxEXPAND);
    sizer->AddSpacer(spacer);
    sizer->Add(effects, 0, wxEXPAND);
    SetSizer(sizer);

    m_settingsBinding.addReal("radius", m_radiusCtrl, m_processor->radius);
    m_settingsBinding.addBoolean("motion", m_motionBox, m_processor->motion);
    m_settingsBinding.addBoolean("rotational", m_rotationalBox, m_processor->rotational);
    m_settingsBinding.addReal("angle", m_angleCtrl, m_processor->angle);

    initialize();
}

// The sliders and the boxes send different event types, so they are bound separately, but to the
// same handler. A control left out here would not report its changes to the panel.
void BlurJobPanel::bindControlEvents()
{
    bindSettingSliders(this, {m_radiusCtrl, m_angleCtrl});
    m_motionBox->Bind(wxEVT_CHECKBOX, &JobPanel::onControlChanged, this);
    m_rotationalBox->Bind(wxEVT_CHECKBOX, &JobPanel::onControlChanged, this);
}

// Values pass without scaling, as the controls use the processor's units: a radius of 12.5 arrives
// as 12.5. Both effect flags are copied as ticked, so the processor can receive the two set
// together and has to settle which one counts.
void BlurJobPanel::applyToProcessor()
{
    m_processor->radius = m_radiusCtrl->getValue();
    m_processor->motion = m_motionBox->GetValue();
    m_processor->rotational = m_rotationalBox->GetValue();
    m_processor->angle = m_angleCtrl->getValue();
}

QUORIN_JOB_PANEL_FACTORY(BlurJobPanel)
