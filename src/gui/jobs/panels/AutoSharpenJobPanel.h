// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the auto sharpen job: the strength of the sharpening,
// whose sigma the processor measures itself, and whether only edges are
// sharpened.
#pragma once

#include "gui/jobs/JobPanel.h"

class SharpenProcessor;
class SliderNumberCtrl;
class wxCheckBox;

class AutoSharpenJobPanel : public JobPanel
{
public:
    AutoSharpenJobPanel(wxWindow* parent, JobPage* page);

    void bindControlEvents() override;
    void applyToProcessor() override;

    SliderNumberCtrl* getStrengthCtrl() const { return m_strengthCtrl; }
    wxCheckBox* getEdgesOnlyBox() const { return m_edgesOnlyBox; }
    SharpenProcessor* getProcessor() const { return m_processor; }

private:
    SliderNumberCtrl* m_strengthCtrl = nullptr;
    wxCheckBox* m_edgesOnlyBox = nullptr;
    SharpenProcessor* m_processor = nullptr;
};
