// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the skew job: a shear angle in degrees along each axis.
#pragma once

#include "gui/jobs/JobPanel.h"

class SkewProcessor;
class SliderNumberCtrl;

class SkewJobPanel : public JobPanel
{
public:
    SkewJobPanel(wxWindow* parent, JobPage* page);

    void bindControlEvents() override;
    void applyToProcessor() override;

    SliderNumberCtrl* getXDegreesCtrl() const { return m_xDegreesCtrl; }
    SliderNumberCtrl* getYDegreesCtrl() const { return m_yDegreesCtrl; }
    SkewProcessor* getProcessor() const { return m_processor; }

private:
    SliderNumberCtrl* m_xDegreesCtrl = nullptr;
    SliderNumberCtrl* m_yDegreesCtrl = nullptr;
    SkewProcessor* m_processor = nullptr;
};
