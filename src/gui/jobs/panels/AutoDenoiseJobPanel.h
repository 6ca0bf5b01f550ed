// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the auto denoise job: the strength in percent of the
// estimated noise and the radius of the neighbourhood in pixels.
#pragma once

#include "gui/jobs/JobPanel.h"

class AutoDenoiseProcessor;
class SliderNumberCtrl;

class AutoDenoiseJobPanel : public JobPanel
{
public:
    AutoDenoiseJobPanel(wxWindow* parent, JobPage* page);

    void bindControlEvents() override;
    void applyToProcessor() override;

    SliderNumberCtrl* getStrengthCtrl() const { return m_strengthCtrl; }
    SliderNumberCtrl* getRadiusCtrl() const { return m_radiusCtrl; }
    AutoDenoiseProcessor* getProcessor() const { return m_processor; }

private:
    SliderNumberCtrl* m_strengthCtrl = nullptr;
    SliderNumberCtrl* m_radiusCtrl = nullptr;
    AutoDenoiseProcessor* m_processor = nullptr;
};
