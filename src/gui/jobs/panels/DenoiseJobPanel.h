// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the denoise job: the wavelet threshold and softness in
// percent, which the processor receives as fractions.
#pragma once

#include "gui/jobs/JobPanel.h"

class DenoiseProcessor;
class SliderNumberCtrl;

class DenoiseJobPanel : public JobPanel
{
public:
    DenoiseJobPanel(wxWindow* parent, JobPage* page);

    void bindControlEvents() override;
    void applyToProcessor() override;

    SliderNumberCtrl* getThresholdCtrl() const { return m_thresholdCtrl; }
    SliderNumberCtrl* getSoftnessCtrl() const { return m_softnessCtrl; }
    DenoiseProcessor* getProcessor() const { return m_processor; }

private:
    SliderNumberCtrl* m_thresholdCtrl = nullptr;
    SliderNumberCtrl* m_softnessCtrl = nullptr;
    DenoiseProcessor* m_processor = nullptr;
};
