// SPDX-License-Identifier: GPL-3.0-or-later
#include <chrono>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/generic/statbmpg.h>
#include <wx/weakref.h>

#include "gui/dialogs/Splash.h"
#include "support/run_support.h"

using namespace std::chrono_literals;

namespace {

// A splash with the application's two handlers: one of its shown event that
// lets the splash's own follow, and one of its close that destroys it.
struct SplashUnderTest
{
    // Turns null by itself once the window is deleted, which is how the tests notice that the
    // splash is gone.
    wxWeakRef<Splash> splash;
    std::vector<std::string> events;
    std::function<void()> duringShownEvent;

    SplashUnderTest()
    {
        // The handlers below capture this struct, so it has to outlive the window.
        Splash* window = new Splash(nullptr);
        splash = window;
        window->Bind(EVT_SPLASH_SHOWN, [this](wxCommandEvent& event) {
            events.push_back(splash->isShownEventPending() ? "shown, pending" : "shown, handled");
            if (duringShownEvent) {
                duringShownEvent();
            }
            // Without Skip the search for handlers would end here and the splash's own would not
            // run.
            event.Skip();
        });
        window->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
            events.push_back("closed");
            // Destroy only schedules the deletion of a top-level window, so the weak reference can
            // stay set for a while after "closed" is recorded.
            static_cast<wxWindow*>(event.GetEventObject())->Destroy();
        });
    }
    ~SplashUnderTest()
    {
        if (splash) {
            splash->Destroy();
        }
        // Lets the scheduled deletion happen while the members that the handlers use still exist.
        pumpFor(20ms);
    }
};

} // namespace

TEST(Splash, AClickClosesItOnlyOnceItsShownEventWasHandled)
{
    SplashUnderTest test;
    test.duringShownEvent = [&] {
        // The click is handled at once, inside the shown event, while that event is still pending.
        wxMouseEvent click(wxEVT_LEFT_DOWN);
        click.SetEventObject(test.splash->getBitmapCtrl());
        test.splash->getBitmapCtrl()->ProcessWindowEvent(click);
        test.events.push_back(test.splash ? "still there" : "gone");
        // Comes after the shown event: a close by the click comes before it,
        // one by the timer long after.
        wxTheApp->CallAfter([&test] { test.events.push_back("next event"); });
    };
    test.splash->Show();
    EXPECT_TRUE(pumpUntil([&] { return !test.splash; }, 10s));
    EXPECT_EQ(test.events, (std::vector<std::string>{"shown, pending", "still there", "closed", "next event"}));
}

TEST(Splash, WithoutInputItClosesWhenItsTimeHasRunOut)
{
    SplashUnderTest test;
    // Taken before Show, so the measured span covers the whole display time and cannot come out
    // shorter than it.
    const auto shown = std::chrono::steady_clock::now();
    test.splash->Show();
    EXPECT_TRUE(pumpUntil([&] { return test.events.size() == 1; }, 5s));
    EXPECT_TRUE(test.splash->isTimerRunning());
    EXPECT_TRUE(pumpUntil([&] { return !test.splash; }, 10s));
    EXPECT_GE(std::chrono::steady_clock::now() - shown, std::chrono::milliseconds(Splash::displayMilliseconds));
    EXPECT_EQ(test.events, (std::vector<std::string>{"shown, pending", "closed"}));
}

TEST(Splash, TakesTheLogicalSizeOfAHighDensityPicture)
{
    SplashUnderTest test;
    wxImage picture(200, 100);
    // 200 x 100 pixels at a scale of 2.0 make 100 x 50 logical units, the client size expected
    // below.
    test.splash->setBitmap(wxBitmap(picture, -1, 2.0));
    EXPECT_EQ(test.splash->GetClientSize(), wxSize(100, 50));
}
