// SPDX-License-Identifier: GPL-3.0-or-later
// Where a window of the program shows first: over the window it belongs to
// (a dialog over its main window, whatever route opened it), in the middle
// of the screen when it belongs to none, and always inside the screen.
#pragma once

class wxTopLevelWindow;

// Called once its size is set, before it is shown. Without a frame size
// for its kind of window at hand (the window manager forgets it when another
// window of the kind goes), the toolkit would show a new window only once
// the window manager has told it, and GTK then maps a fixed-size window
// where it was made, at the screen's corner, whatever place it asked for;
// the window is made real here first, which the toolkit shows at once.
void placeOverParent(wxTopLevelWindow* window);
