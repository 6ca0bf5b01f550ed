// SPDX-License-Identifier: GPL-3.0-or-later
// A scrolled window that scrolls one way only, a strip across or a list
// down, takes every request to scroll along that way: a turn of the wheel
// upright or sideways (the toolkit hands a turn only to a scroll bar of its
// own direction, so a strip across ignored the upright wheel), and the keys'
// requests (Home and End, the arrows, the page keys), which the toolkit makes
// upright but for the sideways arrows.
#pragma once

#include <wx/defs.h>

class wxScrolledWindow;

void scrollOneWay(wxScrolledWindow* window, wxOrientation orientation);
