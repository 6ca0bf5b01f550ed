// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/panels/VignetteJobPanel.h"

#include <wx/clrpicker.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "gui/controls/SliderNumberCtrl.h"
#include "gui/jobs/JobPanelControls.h"
#include "processors/vignette.h"

namespace {

// An inset, in pixels; typed values may pass its ends.
SliderNumberCtrl* offsetSlider(wxWindow* parent, const wxString& label)
{
    // Both insets share this setup, so a change of range, ticks or steps here reaches x and y
    // alike.
    SliderNumberCtrl* slider = createSettingSlider(parent, SliderNumberCtrl::LABEL_ABOVE, -1000, 1000, 0, 0, "0-1-0");
    slider->SetLabel(label);
    slider->setTicks(11, 3);
    slider->setIncrements(1, 10);
    slider->setClamping(false, false);
    return slider;
}

} // namespace

// The order matters: the processor must exist before the bindings read its starting values, and
// the controls before they are bound or placed in a sizer. initialize() closes the sequence.
VignetteJobPanel::VignetteJobPanel(wxWindow* parent, JobPage* page) : JobPanel(parent, page)
{
    m_processor = new VignetteProcessor();
    m_processors.push_back(m_processor);

    // Style 5 lays out as 4; both sliders take their default size.
    m_radiusCtrl = createSettingSlider(this, SliderNumberCtrl::LABEL_ABOVE | 1, 0, 500, 0, 0, "0-1", wxDefaultSize);
    m_radiusCtrl->SetLabel(_("Radius") + " (" + _("pixels") + ")");
    m_radiusCtrl->setSnapPixelFactor(0.2);
    m_radiusCtrl->setIncrements(1, 10);
    m_opacityCtrl = createSettingSlider(this, SliderNumberCtrl::LABEL_ABOVE | 1, 0, 100, 0, 0, "0-1", wxDefaultSize);
    m_opacityCtrl->SetLabel(_("Opacity") + " (%)");
    m_colorPicker = createColorPicker(this);
    m_colorPicker->SetLabel(_("Color"));
    // Controls inside a static box sizer are made as children of its box, not of the panel, hence
    // GetStaticBox() as the parent below.
    wxStaticBoxSizer* offsets = new wxStaticBoxSizer(wxHORIZONTAL, this, _("Offset"));
    m_offsetXCtrl = offsetSlider(offsets->GetStaticBox(), _("Offset (x)"));
    m_offsetYCtrl = offsetSlider(offsets->GetStaticBox(), _("Offset (y)"));

    // Equal proportions split the width of the box evenly between x and y.
    offsets->Add(m_offsetXCtrl, 1);
    offsets->AddSpacer(FromDIP(8));
    offsets->Add(m_offsetYCtrl, 1);
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_radiusCtrl, 0, wxEXPAND);
    sizer->Add(m_opacityCtrl, 0, wxEXPAND);
    sizer->Add(m_colorPicker, 0, wxEXPAND);
    sizer->AddSpacer(FromDIP(8));
    sizer->Add(offsets, 0, wxEXPAND);
    SetSizer(sizer);

    m_settingsBinding.addInteger("radius", m_radiusCtrl, m_processor->radius);
    // The processor holds opacity as a fraction and the slider as percent, so 0.5 is bound as 50;
    // applyToProcessor() reverses this.
    m_settingsBinding.addInteger("opacity", m_opacityCtrl, m_processor->opacity * 100);
    // Three colour channels of the processor are bound to one picker as a single setting.
    m_settingsBinding.addColor("color", m_colorPicker, m_processor->colorRed, m_processor->colorGreen,
                               m_processor->colorBlue, SettingKind::wholeColor);
    m_settingsBinding.addInteger("offsetX", m_offsetXCtrl, m_processor->offsetX);
    m_settingsBinding.addInteger("offsetY", m_offsetYCtrl, m_processor->offsetY);

    initialize();
}

void VignetteJobPanel::bindControlEvents()
{
    bindSettingSliders(this, {m_radiusCtrl, m_opacityCtrl, m_offsetXCtrl, m_offsetYCtrl});
    // The picker is no slider and sends its own event type, so it needs a binding of its own.
    m_colorPicker->Bind(wxEVT_COLOURPICKER_CHANGED, &JobPanel::onControlChanged, this);
}

void VignetteJobPanel::applyToProcessor()
{
    m_processor->radius = m_radiusCtrl->getValue();
    // 40 percent becomes 0.4.
    m_processor->opacity = m_opacityCtrl->getValue() / 100.0;
    applyColor(m_colorPicker, m_processor->colorRed, m_processor->colorGreen, m_processor->colorBlue);
    // The offset sliders do not clamp, so a typed 1500 arrives here as it is, beyond the slider's
    // end of 1000.
    m_processor->offsetX = truncateToInt(m_offsetXCtrl->getValue());
    m_processor->offsetY = truncateToInt(m_offsetYCtrl->getValue());
}

QUORIN_JOB_PANEL_FACTORY(VignetteJobPanel)
