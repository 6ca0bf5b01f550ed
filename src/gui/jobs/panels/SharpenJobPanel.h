// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the sharpen job: the unsharp mask's amount and threshold
// in percent, its radius in pixels, and whether only edges are sharpened.
#pragma once

#include "gui/jobs/JobPanel.h"

class SharpenProcessor;
class SliderNumberCtrl;
class wxCheckBox;

class SharpenJobPanel : public JobPanel
{
public:
    SharpenJobPanel(wxWindow* parent, JobPage* page);

    void bindControlEvents() override;
    void applyToProcessor() override;

    SliderNumberCtrl* getRadiusCtrl() const { return m_radiusCtrl; }
    SliderNumberCtrl* getAmountCtrl() const { return m_amountCtrl; }
    SliderNumberCtrl* getThresholdCtrl() const { return m_thresholdCtrl; }
    wxCheckBox* getEdgesOnlyBox() const { return m_edgesOnlyBox; }
    SharpenProcessor* getProcessor() const { return m_processor; }

private:
    SliderNumberCtrl* m_radiusCtrl = nullptr;
    SliderNumberCtrl* m_amountCtrl = nullptr;
    SliderNumberCtrl* m_thresholdCtrl = nullptr;
    wxCheckBox* m_edgesOnlyBox = nullptr;
    SharpenProcessor* m_processor = nullptr;
};
