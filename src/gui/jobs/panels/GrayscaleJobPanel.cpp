// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/panels/GrayscaleJobPanel.h"

#include <wx/sizer.h>

#include "gui/controls/SliderNumberCtrl.h"
#include "gui/jobs/JobPanelControls.h"
#include "processors/grayscale.h"

// Mixes the grey image from three channel weights, set in percent and passed to a
// GrayscaleProcessor as fractions. The constructor builds three like sliders, lines them up, binds
// them with the processor's own weights as defaults and calls initialize() last.
GrayscaleJobPanel::GrayscaleJobPanel(wxWindow* parent, JobPage* page) : JobPanel(parent, page)
{
    m_processor = new GrayscaleProcessor();
    m_processors.push_back(m_processor);

    // Keeps range, ticks and label suffix the same for the three channels. Each call creates a
    // child of the panel, so the order of the calls is also the Tab order.
    const auto channelSlider = [this](const wxString& label) {
        SliderNumberCtrl* slider = createSettingSlider(this, 0, -100, 100, 0, 0, "1-0-1");
        slider->SetLabel(label + " (%)");
        slider->setTicks(11, 3);
        return slider;
    };
    m_redCtrl = channelSlider(_("Red"));
    m_greenCtrl = channelSlider(_("Green"));
    m_blueCtrl = channelSlider(_("Blue"));
    const std::vector<SliderNumberCtrl*> sliders = {m_redCtrl, m_greenCtrl, m_blueCtrl};
    // Needs the labels to be set already, as the widest one is found first and then used for all
    // rows. Translated channel names can differ in length.
    alignSliderRows(sliders, widestSliderLabel(sliders));

    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    for (SliderNumberCtrl* slider : sliders) {
        sizer->Add(slider, 0, wxEXPAND);
    }
    SetSizer(sizer);

    m_settingsBinding.addReal("red", m_redCtrl, m_processor->red * 100);
    m_settingsBinding.addReal("green", m_greenCtrl, m_processor->green * 100);
    m_settingsBinding.addReal("blue", m_blueCtrl, m_processor->blue * 100);

    initialize();
}

void GrayscaleJobPanel::bindControlEvents()
{
    bindSettingSliders(this, {m_redCtrl, m_greenCtrl, m_blueCtrl});
}

void GrayscaleJobPanel::applyToProcessor()
{
    // Weights may be negative, so -25 becomes -0.25. The three are passed on independently, and
    // nothing here makes them add up to 1.
    m_processor->red = m_redCtrl->getValue() / 100.0;
    m_processor->green = m_greenCtrl->getValue() / 100.0;
    m_processor->blue = m_blueCtrl->getValue() / 100.0;
}

QUORIN_JOB_PANEL_FACTORY(GrayscaleJobPanel)
