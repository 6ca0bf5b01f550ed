// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the temperature/tint job: a warm/cool and a green/magenta
// shift, each -100 to 100, as the overall channel shifts of a colour
// balance.
#pragma once

#include "gui/jobs/JobPanel.h"

class ColorBalanceProcessor;
class SliderNumberCtrl;

class TemperatureTintJobPanel : public JobPanel
{
public:
    TemperatureTintJobPanel(wxWindow* parent, JobPage* page);

    void bindControlEvents() override;
    void applyToProcessor() override;

    SliderNumberCtrl* getTemperatureCtrl() const { return m_temperatureCtrl; }
    SliderNumberCtrl* getTintCtrl() const { return m_tintCtrl; }
    ColorBalanceProcessor* getProcessor() const { return m_processor; }

private:
    SliderNumberCtrl* m_temperatureCtrl = nullptr;
    SliderNumberCtrl* m_tintCtrl = nullptr;
    ColorBalanceProcessor* m_processor = nullptr;
};
