// SPDX-License-Identifier: GPL-3.0-or-later
// A shown frame to host the controls under test, and synthetic input for
// them: mouse and key events go straight to a window's handler, so that the
// tests do not depend on where the window manager put the frame.
#pragma once

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "support/screen_wait.h"

inline bool sendMouse(wxWindow* window, wxEventType type, int x, int y, bool leftDown = false, bool shift = false)
{
    wxMouseEvent event(type);
    event.SetPosition(wxPoint(x, y));
    event.m_leftDown = leftDown;
    event.m_shiftDown = shift;
    event.SetEventObject(window);
    return window->GetEventHandler()->ProcessEvent(event);
}

inline bool sendKey(wxWindow* window, int keyCode, bool shift = false)
{
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = keyCode;
    event.m_shiftDown = shift;
    event.SetEventObject(window);
    return window->GetEventHandler()->ProcessEvent(event);
}

// The real pointer and its left button, through the X server: the events
// reach the windows as a user's do, mouse capture included.
class RealMouse
{
public:
    // To a point of the window, by default its middle; dy moves it down from there.
    void moveTo(wxWindow* window, int dy = 0)
    {
        const wxRect rect = window->GetScreenRect();
        moveTo(wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2 + dy));
    }
    void moveTo(const wxPoint& screen)
    {
        m_simulator.MouseMove(screen);
        EXPECT_TRUE(pumpUntil([screen] { return wxGetMousePosition() == screen; }, 5000));
        pumpEvents(20);
    }
    void press(int button = wxMOUSE_BTN_LEFT)
    {
        m_simulator.MouseDown(button);
        pumpEvents(30);
    }
    void release(int button = wxMOUSE_BTN_LEFT)
    {
        m_simulator.MouseUp(button);
        pumpEvents(30);
    }

private:
    wxUIActionSimulator m_simulator;
};

class ControlTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "controls under test", wxPoint(0, 0), wxSize(600, 400));
        m_panel = new wxPanel(m_frame);
        m_frame->Show();
        pumpEvents();
    }

    void TearDown() override
    {
        m_frame->Destroy();
        pumpEvents(10);
    }

    wxFrame* m_frame = nullptr;
    wxPanel* m_panel = nullptr;
};
