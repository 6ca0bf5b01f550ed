// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the window tests: a frame to hold a window, and reading the
// pixels a window shows on the virtual screen.
#pragma once

#include <gtest/gtest.h>

#include <wx/textentry.h>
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

#include <vector>

// What the screen shows at the window's place, in a rectangle of the size
// given (the window's own by default), as far as its parents let the window
// show: the part they hide is white.
inline wxImage shownPicture(wxWindow* window, wxSize size = wxDefaultSize)
{
    if (size == wxDefaultSize) {
        size = window->GetSize();
    }
    const wxRect rect(window->GetScreenPosition(), size);
    wxRect visible = rect;
    for (wxWindow* parent = window->GetParent(); parent != nullptr; parent = parent->GetParent()) {
        visible.Intersect(wxRect(parent->ClientToScreen(wxPoint(0, 0)), parent->GetClientSize()));
        if (parent->IsTopLevel()) {
            break;
        }
    }
    wxImage picture = grabScreen(rect);
    for (int y = 0; y < picture.GetHeight(); ++y) {
        for (int x = 0; x < picture.GetWidth(); ++x) {
            if (!visible.Contains(rect.x + x, rect.y + y)) {
                picture.SetRGB(x, y, 255, 255, 255);
            }
        }
    }
    return picture;
}

// What the window shows once its drawing has settled: two grabs in a row
// that agree (a busy machine paints late, and a grab taken between may
// hold half a picture).
inline wxImage settledPicture(wxWindow* window, wxSize size = wxDefaultSize)
{
    wxImage last = shownPicture(window, size);
    wxImage now;
    const bool settled = pumpUntil([&] {
        pumpEvents(20);
        now = shownPicture(window, size);
        const bool same = now.GetSize() == last.GetSize() &&
                          std::equal(now.GetData(), now.GetData() + 3 * now.GetWidth() * now.GetHeight(), last.GetData());
        last = now;
        return same;
    });
    EXPECT_TRUE(settled) << "the window's drawing never settled";
    return now;
}

// Text ink: the dark pixels (dark grey text on a light ground; the blue of
// a ticked box and the grey of frames and borders are lighter).
inline bool isInk(const wxImage& image, int x, int y)
{
    return 0.299 * image.GetRed(x, y) + 0.587 * image.GetGreen(x, y) + 0.114 * image.GetBlue(x, y) < 100.0;
}

inline size_t inkPixels(const wxImage& image)
{
    size_t count = 0;
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x) {
            count += isInk(image, x, y) ? 1 : 0;
        }
    }
    return count;
}

// Whether the picture has ink at the pixel or next to it.
inline bool inkNear(const wxImage& image, int x, int y)
{
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int px = x + dx;
            const int py = y + dy;
            if (px >= 0 && py >= 0 && px < image.GetWidth() && py < image.GetHeight() && isInk(image, px, py)) {
                return true;
            }
        }
    }
    return false;
}

// How far a window's text, as the placed picture shows it, falls short of
// the same window alone with room to spare: the share of the alone
// picture's ink pixels that the placed one (of the same size) does not have
// at or next to the same place, counting also the ink it has where the alone
// one has none (a pixel of leeway: the edges of letters vary with the ground
// under them). 0 for a text shown whole.
inline double inkMismatch(const wxImage& placed, const wxImage& alone)
{
    size_t ink = 0;
    size_t differing = 0;
    for (int y = 0; y < alone.GetHeight(); ++y) {
        for (int x = 0; x < alone.GetWidth(); ++x) {
            const bool inAlone = isInk(alone, x, y);
            ink += inAlone ? 1 : 0;
            if (inAlone ? !inkNear(placed, x, y) : isInk(placed, x, y) && !inkNear(alone, x, y)) {
                ++differing;
            }
        }
    }
    return ink == 0 ? 1.0 : static_cast<double>(differing) / static_cast<double>(ink);
}

// How much of its last character a text field shows with the text in it:
// the ink the character adds to what `shown` (the field or the control
// around it) shows, over the ink the character has on its own; 1 when it
// shows whole.
inline double lastCharacterShown(wxWindow* shown, wxTextEntry* entry, const wxString& text)
{
    auto ink = [shown, entry](const wxString& value) {
        entry->ChangeValue(value);
        grabWindow(wxGetTopLevelParent(shown));
        return static_cast<double>(inkPixels(shownPicture(shown)));
    };
    const double own = ink(text.Right(1)) - ink(wxString());
    return own <= 0.0 ? 0.0 : (ink(text) - ink(text.Left(text.length() - 1))) / own;
}
