// A settings panel under test, and the user's edits of its controls: the
// control's value first, then the event the toolkit sends for a user's edit
// (its setters send none).
#pragma once

#include <wx/checkbox.h>
#include <wx/clrpicker.h>

#include "gui/jobs/JobPanel.h"
#include "support/choice_test_support.h"
#include "support/control_test_support.h"

inline void click(wxCheckBox* box, bool value)
{
    box->SetValue(value);
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetEventObject(box);
    event.SetInt(value ? 1 : 0);
    box->GetEventHandler()->ProcessEvent(event);
    pumpEvents();
}

inline void pick(wxColourPickerCtrl* picker, const wxColour& colour)
{
    picker->SetColour(colour);
    wxColourPickerEvent event(picker, picker->GetId(), colour);
    picker->GetEventHandler()->ProcessEvent(event);
    pumpEvents();
}

// A panel of the class on the test's frame, sized as a job page sizes it,
// its controls connected (on its first idle event), counting the change
// notifications it posts from then on.
template <class Panel>
class JobPanelTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        m_jobPanel = new Panel(m_panel, nullptr);
        m_jobPanel->SetSize(m_panel->FromDIP(wxSize(400, 600)));
        m_jobPanel->Bind(EVT_JOB_PANEL_CHANGED, [this](wxCommandEvent&) { ++m_changes; });
        pumpEvents();
    }

    Panel* m_jobPanel = nullptr;
    int m_changes = 0;
};
