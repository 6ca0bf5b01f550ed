// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the resize job: a size in pixels, factors in percent and a
// change of resolution, all offered at once (the operation takes the first
// that is set), with the aspect ratio kept or not and the change limited to
// shrinking or enlarging.
#pragma once

#include "gui/jobs/JobPanel.h"

class NumberCtrl;
class ResizeProcessor;
class SliderNumberCtrl;
class wxCheckBox;

class ResizeJobPanel : public JobPanel
{
public:
    ResizeJobPanel(wxWindow* parent, JobPage* page);

    void bindControlEvents() override;
    void applyToProcessor() override;

    NumberCtrl* getWidthCtrl() const { return m_widthCtrl; }
    NumberCtrl* getHeightCtrl() const { return m_heightCtrl; }
    SliderNumberCtrl* getWidthFactorCtrl() const { return m_widthFactorCtrl; }
    SliderNumberCtrl* getHeightFactorCtrl() const { return m_heightFactorCtrl; }
    NumberCtrl* getSourceDpiCtrl() const { return m_sourceDpiCtrl; }
    NumberCtrl* getTargetDpiCtrl() const { return m_targetDpiCtrl; }
    wxCheckBox* getKeepAspectRatioBox() const { return m_keepAspectRatioBox; }
    wxCheckBox* getOnlyShrinkBox() const { return m_onlyShrinkBox; }
    wxCheckBox* getOnlyEnlargeBox() const { return m_onlyEnlargeBox; }
    ResizeProcessor* getProcessor() const { return m_processor; }

private:
    NumberCtrl* m_widthCtrl = nullptr;
    NumberCtrl* m_heightCtrl = nullptr;
    SliderNumberCtrl* m_widthFactorCtrl = nullptr;
    SliderNumberCtrl* m_heightFactorCtrl = nullptr;
    NumberCtrl* m_sourceDpiCtrl = nullptr;
    NumberCtrl* m_targetDpiCtrl = nullptr;
    wxCheckBox* m_keepAspectRatioBox = nullptr;
    wxCheckBox* m_onlyShrinkBox = nullptr;
    wxCheckBox* m_onlyEnlargeBox = nullptr;
    ResizeProcessor* m_processor = nullptr;
};
