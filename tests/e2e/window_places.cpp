// SPDX-License-Identifier: GPL-3.0-or-later
#include "e2e/window_places.h"

#include <cstdlib>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include <Magick++.h>

#include "e2e/program_run.h"
#include "main/image.h"

// Turns the program's tab-separated report of window places into rectangles that clicks can aim
// at. findPlaced searches the lines that reportFields splits, and clickMiddle uses the Placed it
// fills. The other helpers need no report: they ask the X server for geometry or run a command to
// picture the screen.
std::vector<std::vector<std::string>> reportFields(const std::string& report)
{
    std::vector<std::vector<std::string>> lines;
    // A report that never comes gives no lines, so findPlaced returns with found still false.
    if (!waitForFile(report)) {
        return lines;
    }
    std::istringstream text(readFile(report));
    std::string line;
    while (std::getline(text, line)) {
        std::vector<std::string> fields;
        std::istringstream parts(line);
        std::string field;
        while (std::getline(parts, field, '\t')) {
            fields.push_back(field);
        }
        lines.push_back(fields);
    }
    return lines;
}

Placed findPlaced(const std::string& report, const std::string& title, const std::string& label,
                  const std::string& value)
{
    Placed placed;
    for (const std::vector<std::string>& fields : reportFields(report)) {
        // A line without a value has three fields, so a search for a value needs four.
        if (fields.size() < 3 || fields[0] != title || fields[1] != label ||
            (!value.empty() && (fields.size() < 4 || fields[2] != value))) {
            continue;
        }
        std::istringstream numbers(fields.back());
        numbers >> placed.rect.x >> placed.rect.y >> placed.rect.width >> placed.rect.height;
        placed.title = fields[0];
        // With four fields the value replaces the tag: "[text]" holding "100%" gives the label
        // "100%".
        placed.label = fields.size() > 3 ? fields[2] : fields[1];
        placed.found = true;
        return placed;
    }
    return placed;
}

void clickMiddle(XInput& x, const Placed& placed)
{
    x.click(placed.rect.x + placed.rect.width / 2, placed.rect.y + placed.rect.height / 2);
}

void clickMessageButton(XInput& x, unsigned long box, int index, int count)
{
    const XInput::Rect rect = x.geometry(box);
    // For two buttons in a width of 200, index 0 gives 200 * 1 / 4 = 50 and index 1 gives 150.
    // Multiplying first keeps the integer division exact enough.
    x.clickIn(box, rect.width * (2 * index + 1) / (2 * count), rect.height - 15);
}

void expectOver(XInput& x, unsigned long dialog, unsigned long window)
{
    const XInput::Rect over = x.geometry(dialog);
    const XInput::Rect under = x.geometry(window);
    EXPECT_LE(std::abs(over.x + over.width / 2 - (under.x + under.width / 2)), 20)
        << "dialog at " << over.x << "," << over.y << ", window at " << under.x << "," << under.y;
    EXPECT_LE(std::abs(over.y + over.height / 2 - (under.y + under.height / 2)), 40)
        << "dialog at " << over.x << "," << over.y << ", window at " << under.x << "," << under.y;
}

wxImage grabShownScreen(const std::string& path)
{
    // A failed command yields an invalid image, which callers can test with IsOk().
    if (runCommand("import -window root '" + path + "'") != 0) {
        return wxImage();
    }
    return magickToWxImage(Magick::Image(path));
}
