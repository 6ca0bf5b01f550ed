// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the rotate job: one clockwise angle in degrees.
#pragma once

#include "gui/jobs/JobPanel.h"

class RotateProcessor;
class SliderNumberCtrl;

class RotateJobPanel : public JobPanel
{
public:
    RotateJobPanel(wxWindow* parent, JobPage* page);

    void bindControlEvents() override;
    void applyToProcessor() override;

    SliderNumberCtrl* getDegreesCtrl() const { return m_degreesCtrl; }
    RotateProcessor* getProcessor() const { return m_processor; }

private:
    SliderNumberCtrl* m_degreesCtrl = nullptr;
    RotateProcessor* m_processor = nullptr;
};
