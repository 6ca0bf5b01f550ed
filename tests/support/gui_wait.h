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

#include <cmath>
#include <set>

// What a screenshot shows, in two numbers: how many distinct colours (up to
// a cap) and how far the grey levels spread. A blank or one-colour window
// has one colour and no spread.
struct PictureStatistics
{
    size_t colours = 0;
    double greySpread = 0.0;
};

inline PictureStatistics pictureStatistics(const wxImage& image, size_t colourCap = 4096)
{
    PictureStatistics result;
    if (!image.IsOk() || image.GetWidth() == 0 || image.GetHeight() == 0) {
        return result;
    }
    std::set<unsigned long> colours;
    double sum = 0.0;
    double squares = 0.0;
    const size_t n = static_cast<size_t>(image.GetWidth()) * static_cast<size_t>(image.GetHeight());
    const unsigned char* data = image.GetData();
    for (size_t i = 0; i < n; ++i) {
        const unsigned char* p = data + 3 * i;
        if (colours.size() < colourCap) {
            colours.insert((static_cast<unsigned long>(p[0]) << 16) | (static_cast<unsigned long>(p[1]) << 8) | p[2]);
        }
        const double grey = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
        sum += grey;
        squares += grey * grey;
    }
    const double mean = sum / n;
    result.colours = colours.size();
    result.greySpread = std::sqrt(std::max(0.0, squares / n - mean * mean));
    return result;
}
