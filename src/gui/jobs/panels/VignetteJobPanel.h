// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the vignette job: the blur radius of the ellipse's edge,
// the opacity and colour laid outside it, and its insets.
#pragma once

#include "gui/jobs/JobPanel.h"

class SliderNumberCtrl;
class VignetteProcessor;
class wxColourPickerCtrl;

class VignetteJobPanel : public JobPanel
{
public:
    VignetteJobPanel(wxWindow* parent, JobPage* page);

    void bindControlEvents() override;
    void applyToProcessor() override;

    SliderNumberCtrl* getRadiusCtrl() const { return m_radiusCtrl; }
    SliderNumberCtrl* getOpacityCtrl() const { return m_opacityCtrl; }
    wxColourPickerCtrl* getColorPicker() const { return m_colorPicker; }
    SliderNumberCtrl* getOffsetXCtrl() const { return m_offsetXCtrl; }
    SliderNumberCtrl* getOffsetYCtrl() const { return m_offsetYCtrl; }
    VignetteProcessor* getProcessor() const { return m_processor; }

private:
    SliderNumberCtrl* m_radiusCtrl = nullptr;
    SliderNumberCtrl* m_opacityCtrl = nullptr;
    wxColourPickerCtrl* m_colorPicker = nullptr;
    SliderNumberCtrl* m_offsetXCtrl = nullptr;
    SliderNumberCtrl* m_offsetYCtrl = nullptr;
    VignetteProcessor* m_processor = nullptr;
};
