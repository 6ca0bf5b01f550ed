// Helpers of the window tests: a frame to hold a window, and reading the
// pixels a window shows on the virtual screen.
#pragma once

#include <wx/window.h>

#include "support/screen_wait.h"

// What the window shows on screen, read back once the toolkit has had the
// time to lay out and paint new child windows.
inline wxImage grabWindow(wxWindow* window)
{
    window->Refresh();
    window->Update();
    pumpEvents(100);
    return grabScreen(window->GetScreenRect());
}

#include <wx/frame.h>
#include <wx/sizer.h>

// A shown top-level window for one test; the window under test fills it.
class TestFrame
{
public:
    explicit TestFrame(const wxSize& size = wxSize(800, 600))
        : m_frame(new wxFrame(nullptr, wxID_ANY, "test", wxPoint(0, 0), size))
    {
        m_frame->SetSizer(new wxBoxSizer(wxVERTICAL));
        m_frame->Show();
    }
    ~TestFrame()
    {
        m_frame->Destroy();
        pumpEvents(3);
    }
    TestFrame(const TestFrame&) = delete;
    TestFrame& operator=(const TestFrame&) = delete;

    wxFrame* frame() const { return m_frame; }
    // Puts the window into the frame's sizer and lays it out.
    void fill(wxWindow* window)
    {
        m_frame->GetSizer()->Add(window, 1, wxEXPAND);
        m_frame->Layout();
        pumpEvents();
    }

private:
    wxFrame* m_frame;
};
