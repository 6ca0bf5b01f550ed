// SPDX-License-Identifier: GPL-3.0-or-later
// Where the program's windows stand, as the script's "where" reports them,
// for the tests that act on them with real input.
#pragma once

#include <string>
#include <vector>

#include <wx/image.h>

#include "support/x_input.h"

// A window of the program's, as the script's "where" reported it.
struct Placed
{
    std::string title;
    std::string label;
    XInput::Rect rect;
    bool found = false;
};

// The lines of a report (waited for), each split at its tabs: the title,
// the label or tag, for a tag its value, and the place.
std::vector<std::vector<std::string>> reportFields(const std::string& report);

// The first line of the report with the window title and the label (the
// report is waited for); for a line of a book's page, a text field or a
// tooltip, the label is "[page]", "[text]" or "[tooltip]" and the page's
// text, the field's value or the tooltip's text is reported as the label;
// a value given picks the line of that text among them.
Placed findPlaced(const std::string& report, const std::string& title, const std::string& label,
                  const std::string& value = std::string());

void clickMiddle(XInput& x, const Placed& placed);

// The buttons of the toolkit's message boxes share their bottom row equally,
// in the order the box shows them: the middle of button `index` of `count`.
void clickMessageButton(XInput& x, unsigned long box, int index, int count);

// Whether the dialog stands over the window: their middles meet, but for
// what their frames differ by.
void expectOver(XInput& x, unsigned long dialog, unsigned long window);

// The whole screen as the X server shows it, through the image library's
// command: its own X reader, in the process, gives some windows black
// (the run dialog among them) that the command shows as they are.
wxImage grabShownScreen(const std::string& path);
