// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the brightness/contrast job: two percent sliders that the
// panel's processor receives as fractions.
#pragma once

#include "gui/jobs/JobPanel.h"

class BrightnessContrastProcessor;
class SliderNumberCtrl;

class BrightnessContrastJobPanel : public JobPanel
{
public:
    BrightnessContrastJobPanel(wxWindow* parent, JobPage* page);

    void bindControlEvents() override;
    void applyToProcessor() override;

    SliderNumberCtrl* getBrightnessCtrl() const { return m_brightnessCtrl; }
    SliderNumberCtrl* getContrastCtrl() const { return m_contrastCtrl; }
    BrightnessContrastProcessor* getProcessor() const { return m_processor; }

private:
    SliderNumberCtrl* m_brightnessCtrl = nullptr;
    SliderNumberCtrl* m_contrastCtrl = nullptr;
    BrightnessContrastProcessor* m_processor = nullptr;
};
