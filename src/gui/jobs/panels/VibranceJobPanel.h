// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the vibrance job: a vibrance and a saturation percentage.
#pragma once

#include "gui/jobs/JobPanel.h"

class SliderNumberCtrl;
class VibranceProcessor;

class VibranceJobPanel : public JobPanel
{
public:
    VibranceJobPanel(wxWindow* parent, JobPage* page);

    void bindControlEvents() override;
    void applyToProcessor() override;

    SliderNumberCtrl* getVibranceCtrl() const { return m_vibranceCtrl; }
    SliderNumberCtrl* getSaturationCtrl() const { return m_saturationCtrl; }
    VibranceProcessor* getProcessor() const { return m_processor; }

private:
    SliderNumberCtrl* m_vibranceCtrl = nullptr;
    SliderNumberCtrl* m_saturationCtrl = nullptr;
    VibranceProcessor* m_processor = nullptr;
};
