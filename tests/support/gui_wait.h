// Helpers of the window tests: pumping the event loop until a condition
// holds (a bound that only catches hangs, never a speed check), and reading
// the pixels a window shows on the virtual screen.
#pragma once

#include <functional>

#include <Magick++.h>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "main/image.h"

// Pumps events until the condition holds; false when it still fails after
// the bound (generous: it exists so that a hang fails instead of blocking).
inline bool pumpUntil(const std::function<bool()>& condition, int boundMilliseconds = 30000)
{
    wxStopWatch watch;
    while (!condition()) {
        if (watch.Time() > boundMilliseconds) {
            return false;
        }
        wxYield();
        wxMilliSleep(2);
    }
    return true;
}

inline void pumpEvents(int rounds = 10)
{
    for (int i = 0; i < rounds; ++i) {
        wxYield();
        wxMilliSleep(2);
    }
}

// What the window shows on screen, read back from the X server once the
// toolkit has had the time to lay out and paint new child windows. (The
// toolkit's own screen context keeps showing its first picture on GTK 3, so
// the library's X reader takes the picture.)
inline wxImage grabWindow(wxWindow* window)
{
    window->Refresh();
    window->Update();
    pumpEvents(50);
    const wxSize size = window->GetSize();
    const wxPoint origin = window->GetScreenPosition();
    Magick::Image screen;
    screen.quiet(true);
    screen.read("x:root");
    screen.crop(Magick::Geometry(static_cast<size_t>(size.x), static_cast<size_t>(size.y), origin.x, origin.y));
    screen.repage();
    return magickToWxImage(screen);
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
