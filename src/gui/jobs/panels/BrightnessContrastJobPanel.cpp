#include "gui/jobs/panels/BrightnessContrastJobPanel.h"

#include <wx/sizer.h>

#include "gui/jobs/JobPanelControls.h"
#include "gui/controls/SliderNumberCtrl.h"
#include "processors/brightness_contrast.h"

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

    initialize();
}

void BrightnessContrastJobPanel::bindControlEvents()
{
    m_brightnessCtrl->Bind(EVT_SLIDER_NUMBER_CHANGED, &JobPanel::onControlChanged, this);
    m_contrastCtrl->Bind(EVT_SLIDER_NUMBER_CHANGED, &JobPanel::onControlChanged, this);
}

void BrightnessContrastJobPanel::applyToProcessor()
{
    m_processor->brightness = m_brightnessCtrl->getValue() / 100.0;
    m_processor->contrast = m_contrastCtrl->getValue() / 100.0;
}

void BrightnessContrastJobPanel::initControls()
{
    m_brightnessCtrl->setValue(0);
    m_contrastCtrl->setValue(0);
}

void BrightnessContrastJobPanel::loadSettings(const JobSettings& settings)
{
    loadIntegerSetting(settings, "brightness", m_brightnessCtrl);
    loadIntegerSetting(settings, "contrast", m_contrastCtrl);
}

void BrightnessContrastJobPanel::storeSettings(JobSettings& settings)
{
    settings.add("brightness", formatIntegerSetting(m_brightnessCtrl->getValue()));
    settings.add("contrast", formatIntegerSetting(m_contrastCtrl->getValue()));
}
