// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the fix negative job: the gamma of the positive.
#pragma once

#include "gui/jobs/JobPanel.h"

class FixNegativeProcessor;
class SliderNumberCtrl;

class FixNegativeJobPanel : public JobPanel
{
public:
    FixNegativeJobPanel(wxWindow* parent, JobPage* page);

    void bindControlEvents() override;
    void applyToProcessor() override;

    SliderNumberCtrl* getGammaCtrl() const { return m_gammaCtrl; }
    FixNegativeProcessor* getProcessor() const { return m_processor; }

private:
    SliderNumberCtrl* m_gammaCtrl = nullptr;
    FixNegativeProcessor* m_processor = nullptr;
};
