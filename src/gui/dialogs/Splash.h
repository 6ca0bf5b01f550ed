// SPDX-License-Identifier: GPL-3.0-or-later
// The borderless start-up window: the splash picture with the copyright
// notice and the version. It closes once its time has run out (or the user
// clicked or pressed a key) and its start-up event has been handled.
#pragma once

#include <memory>

#include <wx/frame.h>
#include <wx/timer.h>

class Splash;
class wxGenericStaticBitmap;
class wxPanel;

// Queued by the splash to itself at its first idle time after being shown.
wxDECLARE_EVENT(EVT_SPLASH_SHOWN, wxCommandEvent);

class SplashTimer : public wxTimer
{
public:
    explicit SplashTimer(Splash* splash) : m_splash(splash) {}
    void Notify() override;

private:
    Splash* m_splash;
};

class Splash : public wxFrame
{
public:
    explicit Splash(wxWindow* parent);
    ~Splash() override;

    // Sizes the splash to the bitmap's logical size.
    void setBitmap(const wxBitmap& bitmap);
    // Closes the splash unless its start-up event is still pending.
    void closeSplash();

    bool isShownEventPending() const { return m_shownEventPending; }
    bool isTimerRunning() const { return m_timer && m_timer->IsRunning(); }
    wxGenericStaticBitmap* getBitmapCtrl() const { return m_bitmapCtrl; }

    // The time the splash stays at least, unless the user dismisses it.
    static constexpr int displayMilliseconds = 3500;

private:
    void onShow(wxShowEvent& event);
    void onIdle(wxIdleEvent& event);
    void onShown(wxCommandEvent& event);
    void onKeyUp(wxKeyEvent& event);
    void onMouseDown(wxMouseEvent& event);

    std::unique_ptr<SplashTimer> m_timer;
    wxPanel* m_panel = nullptr;
    wxGenericStaticBitmap* m_bitmapCtrl = nullptr;
    bool m_shown = false;
    bool m_shownEventPending = false;
};
