// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the auto multi-crop job: the border kept around each
// photo, the smallest area of a photo, and the background colour to match.
#pragma once

#include "gui/jobs/MatchColorJobPanel.h"

class AutoMultiCropProcessor;
class SliderNumberCtrl;

class AutoMultiCropJobPanel : public MatchColorJobPanel
{
public:
    AutoMultiCropJobPanel(wxWindow* parent, JobPage* page);

    void bindControlEvents() override;
    void applyToProcessor() override;

    SliderNumberCtrl* getKeepBorderCtrl() const { return m_keepBorderCtrl; }
    SliderNumberCtrl* getMinAreaCtrl() const { return m_minAreaCtrl; }
    AutoMultiCropProcessor* getProcessor() const { return m_processor; }

private:
    SliderNumberCtrl* m_keepBorderCtrl = nullptr;
    SliderNumberCtrl* m_minAreaCtrl = nullptr;
    AutoMultiCropProcessor* m_processor = nullptr;
};
