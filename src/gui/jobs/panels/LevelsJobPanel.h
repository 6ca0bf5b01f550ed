// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the levels job: input shadow, highlight and gamma, output
// shadow and highlight, the points in percent.
#pragma once

#include "gui/jobs/JobPanel.h"

class LevelsProcessor;
class SliderNumberCtrl;

class LevelsJobPanel : public JobPanel
{
public:
    LevelsJobPanel(wxWindow* parent, JobPage* page);

    void bindControlEvents() override;
    void applyToProcessor() override;

    SliderNumberCtrl* getInLowCtrl() const { return m_inLowCtrl; }
    SliderNumberCtrl* getInHighCtrl() const { return m_inHighCtrl; }
    SliderNumberCtrl* getGammaCtrl() const { return m_gammaCtrl; }
    SliderNumberCtrl* getOutLowCtrl() const { return m_outLowCtrl; }
    SliderNumberCtrl* getOutHighCtrl() const { return m_outHighCtrl; }
    LevelsProcessor* getProcessor() const { return m_processor; }

private:
    SliderNumberCtrl* m_inLowCtrl = nullptr;
    SliderNumberCtrl* m_inHighCtrl = nullptr;
    SliderNumberCtrl* m_gammaCtrl = nullptr;
    SliderNumberCtrl* m_outLowCtrl = nullptr;
    SliderNumberCtrl* m_outHighCtrl = nullptr;
    LevelsProcessor* m_processor = nullptr;
};
