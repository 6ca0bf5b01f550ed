// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/Splash.h"

#include <wx/generic/statbmpg.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include "GuiApp.h"
#include "gui/controls/TransparentStaticText.h"
#include "gui/base/ThemeColours.h"
#include "gui/base/fonts.h"
#include "gui/base/bitmaps.h"
#include "main/utils.h"

// Shows the start-up picture and closes it once two conditions are met: its time is over, or was
// cut short by a key or click, and no queued EVT_SPLASH_SHOWN is waiting. The show event only sets
// m_shown; the next idle event starts the timer and queues the start-up event. Timer, keys and
// mouse buttons all end in closeSplash(), which stops the timer and closes at once unless that
// event is pending. In that case onShown() closes later, taking the stopped timer as the sign.
wxDEFINE_EVENT(EVT_SPLASH_SHOWN, wxCommandEvent);

void SplashTimer::Notify()
{
    m_splash->closeSplash();
}

Splash::Splash(wxWindow* parent)
    : wxFrame(parent, wxID_ANY, _("Splash"), wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxWANTS_CHARS,
              "frame")
{
    SetClientSize(wxSize(dipToPixels(640, this), dipToPixels(480, this)));
    setFixedColours(this, *wxBLACK, *wxWHITE);
    SetTitle(GuiApp::getProductName());

    m_panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxWANTS_CHARS, "panel");
    setFixedColours(m_panel, *wxBLACK, *wxWHITE);
    // The bitmap stays out of the sizer, so the texts laid out by it can lie over the picture.
    m_bitmapCtrl = new wxGenericStaticBitmap(m_panel, wxID_ANY, wxNullBitmap, wxPoint(0, 0), wxDefaultSize, 0,
                                             "staticBitmap");

    const wxVersionInfo info = GuiApp::getVersionInfo();
    TransparentStaticText* notice = new TransparentStaticText(
        m_panel, info.GetCopyright() + "\n" + _("See the About box for more information."));
    TransparentStaticText* version = new TransparentStaticText(
        m_panel, "v" + GuiApp::getVersionString() + " " + info.GetDescription(), wxALIGN_RIGHT);
    for (TransparentStaticText* text : {notice, version}) {
        text->SetForegroundColour(wxColour("white"));
        if (fontSmall != nullptr) {
            text->SetFont(*fontSmall);
        }
    }

    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(notice, 1, wxALIGN_BOTTOM);
    row->Add(version, 1, wxALIGN_BOTTOM);
    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row, 1, wxEXPAND | wxALL, dipToPixels(15, this));
    m_panel->SetSizer(column);
    Centre(wxBOTH);

    m_timer.reset(new SplashTimer(this));

    Bind(EVT_SPLASH_SHOWN, &Splash::onShown, this);
    Bind(wxEVT_IDLE, &Splash::onIdle, this);
    Bind(wxEVT_SHOW, &Splash::onShow, this);
    // Key and mouse events do not travel up to parent windows, so they are bound on the controls
    // that receive them.
    m_panel->Bind(wxEVT_KEY_UP, &Splash::onKeyUp, this);
    m_bitmapCtrl->Bind(wxEVT_LEFT_DOWN, &Splash::onMouseDown, this);
    m_bitmapCtrl->Bind(wxEVT_RIGHT_DOWN, &Splash::onMouseDown, this);
    m_bitmapCtrl->Bind(wxEVT_MIDDLE_DOWN, &Splash::onMouseDown, this);
}

Splash::~Splash()
{
    // The timer holds a raw pointer to this window and must not fire while it is being destroyed.
    if (m_timer) {
        m_timer->Stop();
    }
}

void Splash::setBitmap(const wxBitmap& bitmap)
{
    // A bitmap of 1280 by 960 pixels with scale factor 2 gives a client area of 640 by 480; a
    // factor of zero or less counts as 1.
    const double scale = bitmap.GetScaleFactor() > 0 ? bitmap.GetScaleFactor() : 1.0;
    SetClientSize(wxSize(static_cast<int>(bitmap.GetWidth() / scale), static_cast<int>(bitmap.GetHeight() / scale)));
    m_bitmapCtrl->SetBitmap(bitmap);
    m_panel->Layout();
    Refresh();
    Update();
}

void Splash::closeSplash()
{
    m_timer->Stop();
    if (!m_shownEventPending) {
        Close(true);
    }
}

void Splash::onShow(wxShowEvent& event)
{
    if (event.IsShown()) {
        m_shown = true;
    }
    event.Skip();
}

void Splash::onIdle(wxIdleEvent& event)
{
    if (m_shown) {
        // Cleared so that later idle events neither restart the timer nor queue a second event.
        m_shown = false;
        m_timer->StartOnce(displayMilliseconds);
        wxCommandEvent* shown = new wxCommandEvent(EVT_SPLASH_SHOWN, 0);
        shown->SetEventObject(this);
        m_shownEventPending = true;
        QueueEvent(shown);
    }
    event.Skip();
}

void Splash::onShown(wxCommandEvent& event)
{
    if (m_shownEventPending) {
        m_shownEventPending = false;
        // While the timer still runs the splash stays, and Notify() closes it later.
        if (!m_timer->IsRunning()) {
            closeSplash();
        }
    }
    event.Skip();
}

void Splash::onKeyUp(wxKeyEvent& event)
{
    closeSplash();
    event.Skip();
}

void Splash::onMouseDown(wxMouseEvent& event)
{
    closeSplash();
    event.Skip();
}
