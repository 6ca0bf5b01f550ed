// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the auto decolorize job: how far the hues may stray from
// the measured cast for it to be removed, the border the measurement leaves
// out, the strength and the weighting of the correction.
#pragma once

#include "gui/jobs/JobPanel.h"

class DecolorizeProcessor;
class SliderNumberCtrl;
class wxCheckBox;

class AutoDecolorizeJobPanel : public JobPanel
{
public:
    AutoDecolorizeJobPanel(wxWindow* parent, JobPage* page);

    void bindControlEvents() override;
    void applyToProcessor() override;

    SliderNumberCtrl* getThresholdCtrl() const { return m_thresholdCtrl; }
    SliderNumberCtrl* getBorderCtrl() const { return m_borderCtrl; }
    SliderNumberCtrl* getIntensityCtrl() const { return m_intensityCtrl; }
    wxCheckBox* getMidtonesBox() const { return m_midtonesBox; }
    wxCheckBox* getDynamicBox() const { return m_dynamicBox; }
    DecolorizeProcessor* getProcessor() const { return m_processor; }

private:
    SliderNumberCtrl* m_thresholdCtrl = nullptr;
    SliderNumberCtrl* m_borderCtrl = nullptr;
    SliderNumberCtrl* m_intensityCtrl = nullptr;
    wxCheckBox* m_midtonesBox = nullptr;
    wxCheckBox* m_dynamicBox = nullptr;
    DecolorizeProcessor* m_processor = nullptr;
};
