// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the blur job: a plain blur of a radius, a motion blur of
// that radius along an angle, or a rotational blur by the angle; the
// rotational effect wins when both boxes are ticked.
#pragma once

#include "gui/jobs/JobPanel.h"

class BlurProcessor;
class SliderNumberCtrl;
class wxCheckBox;

class BlurJobPanel : public JobPanel
{
public:
    BlurJobPanel(wxWindow* parent, JobPage* page);

    void bindControlEvents() override;
    void applyToProcessor() override;

    SliderNumberCtrl* getRadiusCtrl() const { return m_radiusCtrl; }
    wxCheckBox* getMotionBox() const { return m_motionBox; }
    wxCheckBox* getRotationalBox() const { return m_rotationalBox; }
    SliderNumberCtrl* getAngleCtrl() const { return m_angleCtrl; }
    BlurProcessor* getProcessor() const { return m_processor; }

private:
    SliderNumberCtrl* m_radiusCtrl = nullptr;
    wxCheckBox* m_motionBox = nullptr;
    wxCheckBox* m_rotationalBox = nullptr;
    SliderNumberCtrl* m_angleCtrl = nullptr;
    BlurProcessor* m_processor = nullptr;
};
