// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/panels/ColorizeJobPanel.h"

#include <wx/checkbox.h>
#include <wx/clrpicker.h>

#include "gui/controls/SliderNumberCtrl.h"
#include "gui/jobs/JobPanelControls.h"
#include "processors/colorize.h"

// Lets the user pick a tint colour, an intensity and a midtones switch, and carries them to a
// ColorizeProcessor. The constructor creates the processor first, because the bindings take their
// defaults from it, and calls initialize() last, when controls and bindings exist. Changes in the
// controls go to JobPanel::onControlChanged, while applyToProcessor copies the current values
// over.
ColorizeJobPanel::ColorizeJobPanel(wxWindow* parent, JobPage* page) : JobPanel(parent, page)
{
    m_processor = new ColorizeProcessor();
    m_processors.push_back(m_processor);

    m_colorPicker = createColorPicker(this);
    m_colorPicker->SetLabel(_("Color"));
    m_intensityCtrl = createSettingSlider(this, SliderNumberCtrl::LABEL_ABOVE, 0, 100, 50, 0, "0-1");
    m_intensityCtrl->SetLabel(_("Intensity") + " (%)");
    m_midtonesBox = new wxCheckBox(this, wxID_ANY, _("Only midtones"));

    setSettingColumn(this, {m_colorPicker, m_intensityCtrl, m_midtonesBox});

    m_settingsBinding.addColor("color", m_colorPicker, m_processor->colorRed, m_processor->colorGreen,
                               m_processor->colorBlue);
    // The slider works in percent and the processor in fractions, so a processor value of 0.5 is
    // shown as 50. applyToProcessor divides by the same 100.
    m_settingsBinding.addInteger("intensity", m_intensityCtrl, m_processor->intensity * 100);
    m_settingsBinding.addBoolean("midtones", m_midtonesBox, m_processor->midtones);

    initialize();
}

void ColorizeJobPanel::bindControlEvents()
{
    m_colorPicker->Bind(wxEVT_COLOURPICKER_CHANGED, &JobPanel::onControlChanged, this);
    m_intensityCtrl->Bind(EVT_SLIDER_NUMBER_CHANGED, &JobPanel::onControlChanged, this);
    m_midtonesBox->Bind(wxEVT_CHECKBOX, &JobPanel::onControlChanged, this);
}

void ColorizeJobPanel::applyToProcessor()
{
    applyColor(m_colorPicker, m_processor->colorRed, m_processor->colorGreen, m_processor->colorBlue);
    m_processor->intensity = m_intensityCtrl->getValue() / 100.0;
    m_processor->midtones = m_midtonesBox->GetValue();
}

QUORIN_JOB_PANEL_FACTORY(ColorizeJobPanel)
