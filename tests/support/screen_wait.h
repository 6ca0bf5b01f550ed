// SPDX-License-Identifier: GPL-3.0-or-later
// Waiting on windows and reading what they show, shared by the window tests
// of every kind: pumping the event loop for a while or until a condition
// holds (a bound that only catches hangs, never a speed check), and the
// pixels of a screen rectangle as the X server shows them. (The toolkit's own screen context
// keeps showing its first picture of new child windows on GTK 3, so the
// library's X reader takes the picture.)
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>

#include <Magick++.h>

#include <wx/app.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include "main/image.h"

// Pumps events until the condition holds; false when it still fails after
// the bound. The bound exists so that a hang fails instead of blocking, and
// a busy machine under the address checks takes many times the usual: no
// wait gives up before a minute, whatever bound its caller wrote. So the
// result is always checked: a wait for what should not come, or one whose
// failure goes unseen, would cost that minute every time. That something
// does not happen is shown by an event that comes after it would have.
[[nodiscard]] inline bool pumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const long bound = static_cast<long>(std::max(limit, std::chrono::milliseconds(60000)).count());
    wxStopWatch watch;
    while (!condition()) {
        if (watch.Time() > bound) {
            return false;
        }
        wxYield();
        wxMilliSleep(2);
    }
    return true;
}

[[nodiscard]] inline bool pumpUntil(const std::function<bool()>& condition, int boundMilliseconds = 60000)
{
    return pumpUntil(condition, std::chrono::milliseconds(boundMilliseconds));
}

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

inline void pumpFor(std::chrono::milliseconds time)
{
    pumpEvents(static_cast<int>(time.count()));
}

inline wxImage grabScreen(const wxRect& rect)
{
    const MagickWork work;
    Magick::Image screen;
    screen.quiet(true);
    screen.read("x:root");
    screen.crop(Magick::Geometry(static_cast<size_t>(rect.width), static_cast<size_t>(rect.height), rect.x, rect.y));
    screen.repage();
    return magickToWxImage(screen);
}
