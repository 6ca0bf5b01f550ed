// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the auto rotate (straightening) job: the shortest line
// that counts, in percent of the mean side, and the smallest tilt corrected.
#pragma once

#include "gui/jobs/JobPanel.h"

class AutoRotateProcessor;
class SliderNumberCtrl;

class AutoRotateJobPanel : public JobPanel
{
public:
    AutoRotateJobPanel(wxWindow* parent, JobPage* page);

    void bindControlEvents() override;
    void applyToProcessor() override;

    SliderNumberCtrl* getThresholdCtrl() const { return m_thresholdCtrl; }
    SliderNumberCtrl* getMinDegreesCtrl() const { return m_minDegreesCtrl; }
    AutoRotateProcessor* getProcessor() const { return m_processor; }

private:
    SliderNumberCtrl* m_thresholdCtrl = nullptr;
    SliderNumberCtrl* m_minDegreesCtrl = nullptr;
    AutoRotateProcessor* m_processor = nullptr;
};
