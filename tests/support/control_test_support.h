// A shown frame to host the controls under test, and synthetic input for
// them: mouse and key events go straight to a window's handler, so that the
// tests do not depend on where the window manager put the frame.
#pragma once

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

// Runs the event loop for a while: queued events and the toolkit's own.
inline void pumpEvents(int milliseconds = 50)
{
    wxStopWatch watch;
    do {
        wxYield();
        wxMilliSleep(2);
    } while (watch.Time() < milliseconds);
    wxYield();
}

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
