// SPDX-License-Identifier: GPL-3.0-or-later
// The base of the scan panels (auto trim, auto multi-crop): the rows that
// name the background colour to match instead of the detected one, a check
// box beside a colour picker and the colour's tolerance. The picker and the
// tolerance are enabled while the box is ticked; disabled, they still keep,
// store and apply their values.
#pragma once

#include <wx/checkbox.h>
#include <wx/clrpicker.h>

#include "gui/controls/SliderNumberCtrl.h"
#include "gui/jobs/JobPanel.h"
#include "gui/jobs/JobPanelControls.h"

class wxGridSizer;

class MatchColorJobPanel : public JobPanel
{
public:
    // Bind the rows and update their enabling; a subclass calls these first.
    void bindControlEvents() override;
    void initControls() override;
    void loadSettings(const JobSettings& settings) override;

    void updateMatchColorControls();

    wxCheckBox* getMatchColorBox() const { return m_matchColorBox; }
    wxColourPickerCtrl* getMatchColorPicker() const { return m_matchColorPicker; }
    SliderNumberCtrl* getMatchColorFuzzCtrl() const { return m_matchColorFuzzCtrl; }

protected:
    MatchColorJobPanel(wxWindow* parent, JobPage* page);

    // Builds the rows, bound to the keys "matchColorEnabled",
    // "matchColorRed", "matchColorGreen", "matchColorBlue" and
    // "matchColorFuzz" with these first values, and returns their grid for
    // the subclass's sizer.
    wxGridSizer* createMatchColorRows(bool enabled, int red, int green, int blue, int fuzz);

    // The fields of the same names of a scan operation.
    template <class Operation>
    void applyMatchColor(Operation& operation) const
    {
        operation.matchColorEnabled = m_matchColorBox->GetValue();
        applyColor(m_matchColorPicker, operation.matchColorRed, operation.matchColorGreen, operation.matchColorBlue);
        operation.matchColorFuzz = truncateToInt(m_matchColorFuzzCtrl->getValue());
    }

private:
    void onMatchColorToggled(wxCommandEvent& event);

    wxCheckBox* m_matchColorBox = nullptr;
    wxColourPickerCtrl* m_matchColorPicker = nullptr;
    SliderNumberCtrl* m_matchColorFuzzCtrl = nullptr;
};
