// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the colour replace job: what to find (a colour and the
// components compared, or transparency), what to put in its place (the
// components of a colour, or transparency), the tolerance and the invert
// switch. The transparency boxes enable and disable what no longer applies.
#pragma once

#include "gui/jobs/JobPanel.h"

class ColorReplaceProcessor;
class SliderNumberCtrl;
class wxCheckBox;
class wxColourPickerCtrl;

class ColorReplaceJobPanel : public JobPanel
{
public:
    ColorReplaceJobPanel(wxWindow* parent, JobPage* page);

    void bindControlEvents() override;
    void applyToProcessor() override;
    void initControls() override;
    void loadSettings(const JobSettings& settings) override;

    void updateControlStates();

    SliderNumberCtrl* getToleranceCtrl() const { return m_toleranceCtrl; }
    wxCheckBox* getInvertBox() const { return m_invertBox; }
    wxColourPickerCtrl* getFindColorPicker() const { return m_findColorPicker; }
    wxCheckBox* getFindTransparentBox() const { return m_findTransparentBox; }
    wxCheckBox* getFindHueBox() const { return m_findHueBox; }
    wxCheckBox* getFindSatBox() const { return m_findSatBox; }
    wxCheckBox* getFindValBox() const { return m_findValBox; }
    wxColourPickerCtrl* getReplaceColorPicker() const { return m_replaceColorPicker; }
    wxCheckBox* getReplaceTransparentBox() const { return m_replaceTransparentBox; }
    wxCheckBox* getReplaceHueBox() const { return m_replaceHueBox; }
    wxCheckBox* getReplaceSatBox() const { return m_replaceSatBox; }
    wxCheckBox* getReplaceValBox() const { return m_replaceValBox; }
    ColorReplaceProcessor* getProcessor() const { return m_processor; }

private:
    void onTransparentToggled(wxCommandEvent& event);

    SliderNumberCtrl* m_toleranceCtrl = nullptr;
    wxCheckBox* m_invertBox = nullptr;
    wxColourPickerCtrl* m_findColorPicker = nullptr;
    wxCheckBox* m_findTransparentBox = nullptr;
    wxCheckBox* m_findHueBox = nullptr;
    wxCheckBox* m_findSatBox = nullptr;
    wxCheckBox* m_findValBox = nullptr;
    wxColourPickerCtrl* m_replaceColorPicker = nullptr;
    wxCheckBox* m_replaceTransparentBox = nullptr;
    wxCheckBox* m_replaceHueBox = nullptr;
    wxCheckBox* m_replaceSatBox = nullptr;
    wxCheckBox* m_replaceValBox = nullptr;
    ColorReplaceProcessor* m_processor = nullptr;
};
