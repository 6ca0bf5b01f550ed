// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the decolorize job: the cast colour to remove, the
// strength, and whether the midtones or each pixel's hue distance from the
// cast weigh the correction.
#pragma once

#include "gui/jobs/JobPanel.h"

class DecolorizeProcessor;
class SliderNumberCtrl;
class wxCheckBox;
class wxColourPickerCtrl;

class DecolorizeJobPanel : public JobPanel
{
public:
    DecolorizeJobPanel(wxWindow* parent, JobPage* page);

    void bindControlEvents() override;
    void applyToProcessor() override;

    wxColourPickerCtrl* getColorPicker() const { return m_colorPicker; }
    SliderNumberCtrl* getIntensityCtrl() const { return m_intensityCtrl; }
    wxCheckBox* getMidtonesBox() const { return m_midtonesBox; }
    wxCheckBox* getDynamicBox() const { return m_dynamicBox; }
    DecolorizeProcessor* getProcessor() const { return m_processor; }

private:
    wxColourPickerCtrl* m_colorPicker = nullptr;
    SliderNumberCtrl* m_intensityCtrl = nullptr;
    wxCheckBox* m_midtonesBox = nullptr;
    wxCheckBox* m_dynamicBox = nullptr;
    DecolorizeProcessor* m_processor = nullptr;
};
