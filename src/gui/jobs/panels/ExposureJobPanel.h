// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the exposure/gamma job: an exposure percentage and a gamma.
#pragma once

#include "gui/jobs/JobPanel.h"

class ExposureProcessor;
class SliderNumberCtrl;

class ExposureJobPanel : public JobPanel
{
public:
    ExposureJobPanel(wxWindow* parent, JobPage* page);

    void bindControlEvents() override;
    void applyToProcessor() override;

    SliderNumberCtrl* getExposureCtrl() const { return m_exposureCtrl; }
    SliderNumberCtrl* getGammaCtrl() const { return m_gammaCtrl; }
    ExposureProcessor* getProcessor() const { return m_processor; }

private:
    SliderNumberCtrl* m_exposureCtrl = nullptr;
    SliderNumberCtrl* m_gammaCtrl = nullptr;
    ExposureProcessor* m_processor = nullptr;
};
