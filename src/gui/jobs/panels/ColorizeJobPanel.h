// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the colorize job: the tint colour, its intensity and
// whether only the midtones take it.
#pragma once

#include "gui/jobs/JobPanel.h"

class ColorizeProcessor;
class SliderNumberCtrl;
class wxCheckBox;
class wxColourPickerCtrl;

class ColorizeJobPanel : public JobPanel
{
public:
    ColorizeJobPanel(wxWindow* parent, JobPage* page);

    void bindControlEvents() override;
    void applyToProcessor() override;

    wxColourPickerCtrl* getColorPicker() const { return m_colorPicker; }
    SliderNumberCtrl* getIntensityCtrl() const { return m_intensityCtrl; }
    wxCheckBox* getMidtonesBox() const { return m_midtonesBox; }
    ColorizeProcessor* getProcessor() const { return m_processor; }

private:
    wxColourPickerCtrl* m_colorPicker = nullptr;
    SliderNumberCtrl* m_intensityCtrl = nullptr;
    wxCheckBox* m_midtonesBox = nullptr;
    ColorizeProcessor* m_processor = nullptr;
};
