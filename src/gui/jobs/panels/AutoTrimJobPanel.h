// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the auto trim job: the inner mode, the limits of the cut
// per side in pixels and in percent, and the background colour to match.
#pragma once

#include "gui/jobs/MatchColorJobPanel.h"

class AutoTrimProcessor;
class NumberCtrl;
class SliderNumberCtrl;
class wxCheckBox;

class AutoTrimJobPanel : public MatchColorJobPanel
{
public:
    AutoTrimJobPanel(wxWindow* parent, JobPage* page);

    void bindControlEvents() override;
    void applyToProcessor() override;

    wxCheckBox* getInnerBox() const { return m_innerBox; }
    NumberCtrl* getMaxCtrl() const { return m_maxCtrl; }
    SliderNumberCtrl* getRelMaxCtrl() const { return m_relMaxCtrl; }
    AutoTrimProcessor* getProcessor() const { return m_processor; }

private:
    wxCheckBox* m_innerBox = nullptr;
    NumberCtrl* m_maxCtrl = nullptr;
    SliderNumberCtrl* m_relMaxCtrl = nullptr;
    AutoTrimProcessor* m_processor = nullptr;
};
