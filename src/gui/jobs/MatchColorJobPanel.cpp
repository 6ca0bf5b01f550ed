// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/MatchColorJobPanel.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "gui/jobs/JobPanelControls.h"

// Builds the settings rows for matching a background color and keeps the color picker and
// tolerance slider enabled only while the check box is on. createMatchColorRows has to run first,
// since the other methods use the three controls it creates. Loading settings and toggling the box
// both end in the same update of the enabled state.
MatchColorJobPanel::MatchColorJobPanel(wxWindow* parent, JobPage* page) : JobPanel(parent, page)
{
}

wxGridSizer* MatchColorJobPanel::createMatchColorRows(bool enabled, int red, int green, int blue, int fuzz)
{
    wxStaticText* colorLabel = createSettingLabel(this, _("Match background color"));
    m_matchColorBox = new wxCheckBox(this, wxID_ANY, wxEmptyString);
    m_matchColorPicker = createColorPicker(this);
    wxBoxSizer* colorRow = new wxBoxSizer(wxHORIZONTAL);
    colorRow->Add(m_matchColorBox, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(2));
    colorRow->Add(m_matchColorPicker, 1);
    wxStaticText* fuzzLabel = createSettingLabel(this, _("Match color tolerance"));
    // The slider's double click gives 0, not the first value.
    m_matchColorFuzzCtrl = createSettingSlider(this, 0, 0, 255, 0, 0, "0-1");
    m_matchColorFuzzCtrl->setIncrements(1, 10);

    // Two columns with the row count left open: four items give two rows of label and control.
    const int gap = FromDIP(4);
    wxGridSizer* grid = new wxGridSizer(2, gap, gap);
    grid->Add(colorLabel, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    grid->Add(colorRow, 0, wxEXPAND);
    grid->Add(fuzzLabel, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    grid->Add(m_matchColorFuzzCtrl, 0, wxEXPAND);

    m_settingsBinding.addBoolean("matchColorEnabled", m_matchColorBox, enabled);
    m_settingsBinding.addColor("matchColor", m_matchColorPicker, red, green, blue);
    m_settingsBinding.addInteger("matchColorFuzz", m_matchColorFuzzCtrl, fuzz);
    return grid;
}

void MatchColorJobPanel::bindControlEvents()
{
    // The check box needs its own handler because it also switches the other two controls; those
    // only report a change.
    m_matchColorBox->Bind(wxEVT_CHECKBOX, &MatchColorJobPanel::onMatchColorToggled, this);
    m_matchColorPicker->Bind(wxEVT_COLOURPICKER_CHANGED, &JobPanel::onControlChanged, this);
    m_matchColorFuzzCtrl->Bind(EVT_SLIDER_NUMBER_CHANGED, &JobPanel::onControlChanged, this);
}

void MatchColorJobPanel::initControls()
{
    JobPanel::initControls();
    updateMatchColorControls();
}

void MatchColorJobPanel::loadSettings(const JobSettings& settings)
{
    JobPanel::loadSettings(settings);
    // Setting a wxCheckBox from code sends no wxEVT_CHECKBOX, so onMatchColorToggled does not run
    // for loaded values.
    updateMatchColorControls();
}

// Disabling only blocks input; the chosen color and tolerance stay in their controls.
void MatchColorJobPanel::updateMatchColorControls()
{
    const bool enabled = m_matchColorBox->GetValue();
    m_matchColorPicker->Enable(enabled);
    m_matchColorFuzzCtrl->Enable(enabled);
}

void MatchColorJobPanel::onMatchColorToggled(wxCommandEvent& event)
{
    updateMatchColorControls();
    notifyChanged();
    event.Skip();
}
