// SPDX-License-Identifier: GPL-3.0-or-later
// The fixture of the settings panels' tests: panels as the registry makes
// them, laid out at a page's size and connected to their controls, with a
// count of the change notifications they post; and the user's edits that
// the toolkit's setters do not send events for.
#pragma once

#include <string>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/clrpicker.h>

#include "gui/controls/SliderNumberCtrl.h"
#include "gui/jobs/JobPanel.h"
#include "gui/jobs/JobRegistry.h"
#include "support/control_test_support.h"

class SettingsPanelTest : public ControlTest
{
protected:
    template <class Panel>
    Panel* create(const std::string& typeId)
    {
        Panel* panel = dynamic_cast<Panel*>(createJobPanel(typeId, m_panel, nullptr));
        EXPECT_NE(panel, nullptr) << typeId;
        panel->SetSize(m_panel->FromDIP(wxSize(400, 600)));
        panel->Bind(EVT_JOB_PANEL_CHANGED, [this](wxCommandEvent&) { ++m_changes; });
        pumpEvents();
        return panel;
    }

    // The shown text of a slider setting.
    static wxString shown(SliderNumberCtrl* control) { return control->getNumberCtrl()->getTextCtrl()->GetValue(); }

    // As the user ticks or clears the box.
    static void tick(wxCheckBox* box, bool on)
    {
        box->SetValue(on);
        wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
        event.SetEventObject(box);
        event.SetInt(on);
        box->GetEventHandler()->ProcessEvent(event);
    }

    // As the user picks the colour.
    static void pick(wxColourPickerCtrl* picker, const wxColour& colour)
    {
        picker->SetColour(colour);
        wxColourPickerEvent event(picker, picker->GetId(), colour);
        picker->GetEventHandler()->ProcessEvent(event);
    }

    int m_changes = 0;
};
