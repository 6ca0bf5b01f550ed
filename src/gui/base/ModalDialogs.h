// SPDX-License-Identifier: GPL-3.0-or-later
// The modal dialogs whose loops are running, and a way to end them before a
// window goes. Code that shows a modal dialog is on the stack of its window
// until the dialog's loop returns: a window destroyed meanwhile (a close
// from the session, an exit) frees what that code still uses, the dialog
// among it when it lives on the stack. A close that comes at such a moment
// ends the dialogs first, as their close boxes would, and is made again once
// no modal loop is left.
#pragma once

#include <functional>

class wxDialog;
class wxMenu;
class wxWindow;

namespace ModalDialogs {

// Follows every modal dialog of the program from now on; called once at
// start-up, before anything that answers dialogs itself.
void track();

bool anyOpen();

// The innermost open modal dialog on the screen that is no message box: the
// window that a message of what goes on in it belongs to. Null when none is.
wxWindow* innermostWindow();

// Pops the menu up at the pointer as the window's PopupMenu does, and
// returns once it has closed; while it is open it counts as an open modal
// dialog, which a close of a window or the program ends first. False when
// it could not show.
bool popUpMenu(wxWindow* window, wxMenu* menu);
// Closes the menu if it is open, as a click beside it does (the toolkit
// has no call for it).
void closeMenu(wxMenu* menu);

// Asks the innermost open modal dialog to end (only the innermost loop can
// end: the toolkit's end of an outer one ends the inner one instead): an
// open menu closes, a dialog of ours gets a close that cannot be vetoed (a run dialog stops its
// run first, and ends when the run has), a native one ends as its close box
// ends it.
void endInnermost();

// Ends the modal dialog as its close box would (a message box then answers
// Cancel); nothing when it is not open.
void end(wxDialog* dialog);

// With no modal dialog open: false, and nothing happens. Otherwise ends
// them, one loop after the other, and runs `retry` once no modal loop is
// left; true.
bool endAllThenRetry(std::function<void()> retry);

} // namespace ModalDialogs
