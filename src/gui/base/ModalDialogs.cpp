// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/base/ModalDialogs.h"

#include <algorithm>
#include <vector>

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/weakref.h>

namespace {

// wxWidgets calls Enter before a dialog's modal loop starts and Exit after it returns, so `open`
// mirrors the nesting, the innermost dialog last. The references are weak: a dialog destroyed
// without its Exit leaves a null entry, which the readers skip.
class Tracker : public wxModalDialogHook
{
public:
    std::vector<wxWeakRef<wxDialog>> open;

protected:
    int Enter(wxDialog* dialog) override
    {
        open.emplace_back(dialog);
        // Any other value would be taken as the dialog's answer, and the dialog would not show.
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override
    {
        const auto found = std::find_if(open.rbegin(), open.rend(),
                                        [dialog](const wxWeakRef<wxDialog>& each) { return each.get() == dialog; });
        if (found != open.rend()) {
            // The base of a reverse iterator lies one element further on, hence the extra step:
            // with A, B, C open and B found, next(found) is A and its base is B.
            open.erase(std::next(found).base());
        }
    }
};

// The menus popped up and not yet closed, the innermost last.
std::vector<wxMenu*>& openMenus()
{
    static std::vector<wxMenu*>* const menus = new std::vector<wxMenu*>;
    return *menus;
}

Tracker& tracker()
{
    // Never destroyed: dialogs may end while the program is shutting down.
    static Tracker* const instance = new Tracker;
    return *instance;
}

// Polls until the dialogs have ended, ending them again meanwhile: a run
// dialog ends only once its run has stopped.
class Retry : public wxTimer
{
public:
    explicit Retry(std::function<void()> retry) : m_retry(std::move(retry)) { StartOnce(interval); }

    void Notify() override
    {
        if (ModalDialogs::anyOpen()) {
            ModalDialogs::endInnermost();
            StartOnce(interval);
            return;
        }
        // Deleting the timer inside its own Notify would take it from under its caller, so that
        // waits for the event loop. The callback is copied because retry() may run an event loop
        // in which the deletion happens.
        const std::function<void()> retry = m_retry;
        wxTheApp->CallAfter([this] { delete this; });
        retry();
    }

private:
    static const int interval = 50;
    std::function<void()> m_retry;
};

} // namespace

namespace ModalDialogs {

void track()
{
    static bool registered = false;
    if (!registered) {
        tracker().Register();
        registered = true;
    }
}

bool anyOpen()
{
    const std::vector<wxWeakRef<wxDialog>>& open = tracker().open;
    return !openMenus().empty() ||
           std::any_of(open.begin(), open.end(), [](const wxWeakRef<wxDialog>& each) { return each.get() != nullptr; });
}

wxWindow* innermostWindow()
{
    const std::vector<wxWeakRef<wxDialog>>& open = tracker().open;
    for (auto each = open.rbegin(); each != open.rend(); ++each) {
        wxDialog* dialog = each->get();
        // A dialog that is tracked but hidden is passed over like a message box, and the search
        // goes on outwards.
        if (dialog != nullptr && dynamic_cast<wxMessageDialogBase*>(dialog) == nullptr && dialog->IsShownOnScreen()) {
            return dialog;
        }
    }
    return nullptr;
}

bool popUpMenu(wxWindow* window, wxMenu* menu)
{
    openMenus().push_back(menu);
    const bool shown = window->PopupMenu(menu);
    // PopupMenu returns only after the menu has closed. The entry is looked up by its pointer, so
    // the order of closing does not matter.
    openMenus().erase(std::find(openMenus().begin(), openMenus().end(), menu));
    return shown;
}

void closeMenu(wxMenu* menu)
{
    // The pointer is only compared until it is found in the list, so a menu that is no longer open
    // is not touched. Its entry stays until popUpMenu gets control back.
    if (menu != nullptr && std::find(openMenus().begin(), openMenus().end(), menu) != openMenus().end()) {
        gtk_menu_popdown(GTK_MENU(menu->m_menu));
    }
}

void endInnermost()
{
    if (!openMenus().empty()) {
        closeMenu(openMenus().back());
        return;
    }
    std::vector<wxWeakRef<wxDialog>>& open = tracker().open;
    while (!open.empty() && open.back().get() == nullptr) {
        open.pop_back();
    }
    if (open.empty()) {
        return;
    }
    end(open.back().get());
}

void end(wxDialog* dialog)
{
    const std::vector<wxWeakRef<wxDialog>>& open = tracker().open;
    // Compared by address only, so a stale pointer ends here without being followed.
    if (dialog == nullptr || std::none_of(open.begin(), open.end(), [dialog](const wxWeakRef<wxDialog>& each) {
            return each.get() == dialog;
        })) {
        return;
    }
    if (dialog->IsModal()) {
        dialog->Close(true);
    } else if (GtkWidget* widget = static_cast<GtkWidget*>(dialog->GetHandle()); GTK_IS_DIALOG(widget)) {
        // Message boxes and the colour chooser run the toolkit's native
        // loop, which only a response ends.
        gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_DELETE_EVENT);
    }
}

bool endAllThenRetry(std::function<void()> retry)
{
    if (!anyOpen()) {
        return false;
    }
    endInnermost();
    // The timer owns itself and goes after running the callback. With B open over A, B is asked to
    // end now and again every 50 ms, and A from the first tick that finds B gone.
    new Retry(std::move(retry));
    return true;
}

} // namespace ModalDialogs
