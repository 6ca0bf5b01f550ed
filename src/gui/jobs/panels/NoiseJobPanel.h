// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the add noise job: the intensity in percent and the
// distribution, uniform or Gaussian.
#pragma once

#include "gui/jobs/JobPanel.h"

class NoiseProcessor;
class SliderNumberCtrl;
class wxRadioBox;

class NoiseJobPanel : public JobPanel
{
public:
    NoiseJobPanel(wxWindow* parent, JobPage* page);

    void bindControlEvents() override;
    void applyToProcessor() override;

    SliderNumberCtrl* getIntensityCtrl() const { return m_intensityCtrl; }
    wxRadioBox* getDistributionBox() const { return m_distributionBox; }
    NoiseProcessor* getProcessor() const { return m_processor; }

private:
    SliderNumberCtrl* m_intensityCtrl = nullptr;
    wxRadioBox* m_distributionBox = nullptr;
    NoiseProcessor* m_processor = nullptr;
};
