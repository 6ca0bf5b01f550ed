// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the temperature job: a colour temperature in kelvin and
// the strength of its tint.
#pragma once

#include "gui/jobs/JobPanel.h"

class SliderNumberCtrl;
class TemperatureProcessor;

class TemperatureJobPanel : public JobPanel
{
public:
    TemperatureJobPanel(wxWindow* parent, JobPage* page);

    void bindControlEvents() override;
    void applyToProcessor() override;

    SliderNumberCtrl* getKelvinCtrl() const { return m_kelvinCtrl; }
    SliderNumberCtrl* getStrengthCtrl() const { return m_strengthCtrl; }
    TemperatureProcessor* getProcessor() const { return m_processor; }

private:
    SliderNumberCtrl* m_kelvinCtrl = nullptr;
    SliderNumberCtrl* m_strengthCtrl = nullptr;
    TemperatureProcessor* m_processor = nullptr;
};
