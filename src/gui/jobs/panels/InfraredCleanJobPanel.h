// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the infrared clean job: the defect threshold in percent, a
// quality of three steps and whether the operation only shows its mask.
#pragma once

#include "gui/jobs/JobPanel.h"

class InfraredCleanProcessor;
class SliderNumberCtrl;
class wxCheckBox;
class wxChoice;

class InfraredCleanJobPanel : public JobPanel
{
public:
    InfraredCleanJobPanel(wxWindow* parent, JobPage* page);

    void bindControlEvents() override;
    void applyToProcessor() override;

    SliderNumberCtrl* getThresholdCtrl() const { return m_thresholdCtrl; }
    wxChoice* getQualityChoice() const { return m_qualityChoice; }
    wxCheckBox* getShowMaskBox() const { return m_showMaskBox; }
    InfraredCleanProcessor* getProcessor() const { return m_processor; }

private:
    SliderNumberCtrl* m_thresholdCtrl = nullptr;
    wxChoice* m_qualityChoice = nullptr;
    wxCheckBox* m_showMaskBox = nullptr;
    InfraredCleanProcessor* m_processor = nullptr;
};
