// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the image job: the file of a logo or watermark, its size,
// rotation and opacity, and its place on the image from an anchor.
#pragma once

#include <memory>

#include "gui/jobs/JobPanel.h"
#include "gui/jobs/PositionFields.h"

class ImageProcessor;
class SliderNumberCtrl;
class wxFilePickerCtrl;

class ImageJobPanel : public JobPanel
{
public:
    ImageJobPanel(wxWindow* parent, JobPage* page);

    void bindControlEvents() override;
    void applyToProcessor() override;

    wxFilePickerCtrl* getFilePicker() const { return m_filePicker; }
    SliderNumberCtrl* getScaleCtrl() const { return m_scaleCtrl; }
    SliderNumberCtrl* getRotateCtrl() const { return m_rotateCtrl; }
    SliderNumberCtrl* getOpacityCtrl() const { return m_opacityCtrl; }
    const PositionFields& getPositionFields() const { return *m_positionFields; }
    ImageProcessor* getProcessor() const { return m_processor; }

private:
    wxFilePickerCtrl* m_filePicker = nullptr;
    SliderNumberCtrl* m_scaleCtrl = nullptr;
    SliderNumberCtrl* m_rotateCtrl = nullptr;
    SliderNumberCtrl* m_opacityCtrl = nullptr;
    std::unique_ptr<PositionFields> m_positionFields;
    ImageProcessor* m_processor = nullptr;
};
