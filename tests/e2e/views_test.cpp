// SPDX-License-Identifier: GPL-3.0-or-later
// Views and windows as a user meets them with real input (keys, clicks, the
// wheel and the pointer through the X server; see real_input_test.cpp),
// once without and once under a window manager: the wheel and Home and End
// in the scrolled views, the places of dialogs opened by their keys, the run
// list's bars after a run, and the tooltip and the menu of a queued image
// once the image has gone.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/program_run.h"
#include "e2e/window_places.h"
#include "support/fixtures.h"
#include "support/screen_contrast.h"
#include "support/x_input.h"

namespace {

// A scrolled window of a report: where its content starts in it and the
// farthest it can start, in pixels, and its place.
struct Scrolled
{
    int x = 0;
    int y = 0;
    int maxX = 0;
    int maxY = 0;
    XInput::Rect rect;
};

std::vector<Scrolled> scrolledIn(const std::string& report)
{
    std::vector<Scrolled> found;
    for (const std::vector<std::string>& fields : reportFields(report)) {
        if (fields.size() != 4 || fields[1] != "[scrolled]") {
            continue;
        }
        Scrolled scrolled;
        std::istringstream(fields[2]) >> scrolled.x >> scrolled.y >> scrolled.maxX >> scrolled.maxY;
        std::istringstream(fields[3]) >> scrolled.rect.x >> scrolled.rect.y >> scrolled.rect.width >>
            scrolled.rect.height;
        found.push_back(scrolled);
    }
    return found;
}

// The scrolled window of the report whose place holds the point.
Scrolled scrolledAt(const std::string& report, int x, int y)
{
    for (const Scrolled& scrolled : scrolledIn(report)) {
        const XInput::Rect& r = scrolled.rect;
        if (x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height) {
            return scrolled;
        }
    }
    return Scrolled();
}

class ViewsByRealInput : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_x.ok()) << "no X server with the test extension";
        if (GetParam()) {
            m_manager = std::make_unique<WindowManager>();
            ASSERT_TRUE(m_manager->ok()) << "openbox did not start";
        }
    }

    std::vector<std::string> inputs(int count)
    {
        std::vector<std::string> paths;
        for (int i = 0; i < count; ++i) {
            paths.push_back(writeInput(m_dir.file("photo" + std::to_string(i) + ".png"), 24, 16));
        }
        return paths;
    }

    static std::string arguments(const std::vector<std::string>& paths)
    {
        std::string line;
        for (const std::string& path : paths) {
            line += " '" + path + "'";
        }
        return line;
    }

    // A script that reports where things stand (report0 ...) each time the
    // test has acted and touched the step's file (step1 ...), after the
    // commands of `setUp`; the end discards the changes.
    std::string steppedScript(const std::string& setUp, int steps)
    {
        std::string script = "wait-window\n" + setUp + "where " + report(0) + "\n";
        for (int i = 1; i <= steps; ++i) {
            script += "wait-file " + m_dir.file("step" + std::to_string(i)) + "\nwhere " + report(i) + "\n";
        }
        return script + "answer no\nexit\n";
    }
    std::string report(int step) const { return m_dir.file("report" + std::to_string(step)); }
    // The test has acted: the report of the step, once there.
    std::string stepDone(int step)
    {
        writeTextFile(m_dir.file("step" + std::to_string(step)), "\n");
        EXPECT_TRUE(waitForFile(report(step))) << "step " << step << " was never reported";
        return report(step);
    }

    XInput m_x;
    std::unique_ptr<WindowManager> m_manager;
    TempDir m_dir;
};

INSTANTIATE_TEST_SUITE_P(WindowManagers, ViewsByRealInput, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "UnderOpenbox" : "WithoutWindowManager";
                         });

} // namespace

// The queue's strip scrolls across by the upright wheel and the sideways
// one, and Home and End take it to its ends once a click on a thumbnail has
// given it the keys; the job list's tabs and the settings of a job scroll
// down by the wheel.
TEST_P(ViewsByRealInput, TheWheelAndHomeAndEndScrollEveryView)
{
    std::string jobs;
    for (int i = 0; i < 16; ++i) {
        jobs += "add-job grayscale\n";
    }
    BackgroundRun run(m_dir, "scroll", steppedScript(jobs + "add-job text\nselect-image 0\n", 4), arguments(inputs(30)));
    ASSERT_NE(m_x.waitForWindow(untitled), 0u) << run.finish().errors;
    ASSERT_TRUE(waitForFile(report(0)));
    const Placed thumbnail = findPlaced(report(0), untitled, "[thumbnail]", "0");
    ASSERT_TRUE(thumbnail.found) << readFile(report(0));
    const int stripX = thumbnail.rect.x + thumbnail.rect.width / 2;
    const int stripY = thumbnail.rect.y + thumbnail.rect.height / 2;
    const Placed tab = findPlaced(report(0), untitled, "Add Text/Watermark");
    const Placed field = findPlaced(report(0), untitled, "[text]", "[Enter text]");
    ASSERT_TRUE(tab.found && field.found) << readFile(report(0));
    const Scrolled strip = scrolledAt(report(0), stripX, stripY);
    const Scrolled tabs = scrolledAt(report(0), tab.rect.x + 5, tab.rect.y + 5);
    const Scrolled settings = scrolledAt(report(0), field.rect.x + 5, field.rect.y + 5);
    ASSERT_GT(strip.maxX, 0) << readFile(report(0));
    ASSERT_GT(tabs.maxY, 0) << readFile(report(0));
    ASSERT_GT(settings.maxY, 0) << readFile(report(0));

    m_x.wheel(stripX, stripY, 2);
    m_x.wheel(tabs.rect.x + tabs.rect.width / 2, tabs.rect.y + tabs.rect.height / 2, 2);
    // Beside the text field, which takes the wheel itself.
    m_x.wheel(settings.rect.x + settings.rect.width - 3, settings.rect.y + settings.rect.height - 3, 2);
    const std::string wheeled = stepDone(1);
    EXPECT_GT(scrolledAt(wheeled, stripX, stripY).x, strip.x) << readFile(wheeled);
    EXPECT_GT(scrolledAt(wheeled, tab.rect.x + 5, tab.rect.y + 5).y, tabs.y) << readFile(wheeled);
    EXPECT_GT(scrolledAt(wheeled, field.rect.x + 5, field.rect.y + 5).y, settings.y) << readFile(wheeled);

    m_x.wheel(stripX, stripY, 2, true);
    EXPECT_GT(scrolledAt(stepDone(2), stripX, stripY).x, scrolledAt(wheeled, stripX, stripY).x);

    const unsigned long window = m_x.waitForWindow(untitled);
    m_x.click(stripX, stripY);
    m_x.key(window, "End");
    const Scrolled atEnd = scrolledAt(stepDone(3), stripX, stripY);
    EXPECT_EQ(atEnd.x, atEnd.maxX);
    m_x.key(window, "Home");
    EXPECT_EQ(scrolledAt(stepDone(4), stripX, stripY).x, 0);
    const ProgramRun ended = run.finish();
    EXPECT_EQ(ended.status, 0) << ended.errors;
}

// Dialogs opened by their keys one after the other stand over their window,
// wherever the user has put it, the one that follows a run dialog too (the
// toolkit forgot the frame size of dialogs when the run dialog went, and the
// next one then showed at the screen's corner under a window manager), and
// a dialog opened from a dialog stands over that one.
TEST_P(ViewsByRealInput, DialogsOpenedByTheirKeysStandOverTheirWindow)
{
    BackgroundRun run(m_dir, "keys", steppedScript("add-job grayscale\n", 3), arguments(inputs(1)));
    const unsigned long window = m_x.waitForWindow(untitled);
    ASSERT_NE(window, 0u) << run.finish().errors;
    ASSERT_TRUE(waitForFile(report(0)));
    // Away from the middle of the screen, where a dialog put there would
    // stand over the window too.
    ASSERT_TRUE(m_x.move(window, 20, 40));
    stepDone(1);
    const std::vector<std::pair<std::string, std::string>> dialogs = {
        {"ctrl+Return", "Process"},        {"ctrl+j", "Add jobs to the list"}, {"ctrl+u", "Add image folder"},
        {"ctrl+alt+Return", "Monitor folder"}, {"ctrl+m", "Job preset manager"}, {"ctrl+j", "Add jobs to the list"}};
    for (const auto& [keys, title] : dialogs) {
        SCOPED_TRACE(title);
        m_x.key(window, keys);
        const unsigned long dialog = m_x.waitForWindow(title);
        ASSERT_NE(dialog, 0u);
        expectOver(m_x, dialog, window);
        m_x.key(dialog, "Escape");
        ASSERT_TRUE(m_x.waitUntilGone(title));
    }

    m_x.key(window, "ctrl+m");
    const unsigned long manager = m_x.waitForWindow("Job preset manager");
    ASSERT_NE(manager, 0u);
    const Placed saveNew = findPlaced(stepDone(2), "Job preset manager", "Save new...");
    ASSERT_TRUE(saveNew.found) << readFile(report(2));
    clickMiddle(m_x, saveNew);
    const unsigned long name = m_x.waitForWindow("Preset name");
    ASSERT_NE(name, 0u);
    expectOver(m_x, name, manager);
    m_x.key(name, "Escape");
    ASSERT_TRUE(m_x.waitUntilGone("Preset name"));
    m_x.key(manager, "Escape");
    ASSERT_TRUE(m_x.waitUntilGone("Job preset manager"));
    stepDone(3);
    const ProgramRun ended = run.finish();
    EXPECT_EQ(ended.status, 0) << ended.errors;
}

// After a run, the row the user selected shows its full bar as the others
// show theirs: the same colours along its middle, apart from the row's own.
TEST_P(ViewsByRealInput, AfterARunTheSelectedRowsBarIsFullAsTheOthers)
{
    BackgroundRun run(m_dir, "bars",
                      "wait-window\n"
                      "add-job grayscale\n"
                      "answer user\n"
                      "where " + report(0) + "\n"
                      "wait-shown Process\n"
                      "where " + report(1) + "\n"
                      "wait-file " + m_dir.file("step2") + "\n"
                      "where " + report(2) + "\n"
                      "wait-file " + m_dir.file("done") + "\n"
                      "answer no\n"
                      "exit\n",
                      arguments(inputs(3)));
    const unsigned long window = m_x.waitForWindow(untitled);
    ASSERT_NE(window, 0u) << run.finish().errors;
    ASSERT_TRUE(waitForFile(report(0)));
    m_x.key(window, "ctrl+Return");
    const unsigned long dialog = m_x.waitForWindow("Process");
    ASSERT_NE(dialog, 0u) << run.finish().errors;
    const Placed first = findPlaced(report(1), "Process", "[cell]", "0 2 Idle");
    ASSERT_TRUE(first.found) << readFile(report(1));
    clickMiddle(m_x, first);
    // Return in the list starts the run.
    m_x.key(dialog, "Return");
    const unsigned long summary = m_x.waitForWindow("Finished processing");
    ASSERT_NE(summary, 0u);
    m_x.key(summary, "Return");
    const unsigned long outputs = m_x.waitForWindow("Your output images");
    ASSERT_NE(outputs, 0u);
    m_x.key(outputs, "Escape");
    ASSERT_TRUE(m_x.waitUntilGone("Your output images"));
    const std::string after = stepDone(2);
    const Placed selectedBar = findPlaced(after, "Process", "[cell]", "0 3 100");
    const Placed otherBar = findPlaced(after, "Process", "[cell]", "1 3 100");
    const Placed selectedTask = findPlaced(after, "Process", "[cell]", "0 2 Done");
    const Placed otherTask = findPlaced(after, "Process", "[cell]", "1 2 Done");
    ASSERT_TRUE(selectedBar.found && otherBar.found && selectedTask.found && otherTask.found) << readFile(after);
    const wxImage screen = grabShownScreen(m_dir.file("bars.png"));
    ASSERT_TRUE(screen.IsOk());
    auto pixel = [&screen](int x, int y) { return screen.GetData() + 3 * (y * screen.GetWidth() + x); };
    auto rightOf = [&pixel](const Placed& cell) {
        return pixel(cell.rect.x + cell.rect.width - 3, cell.rect.y + cell.rect.height / 2);
    };
    ASSERT_GT(contrastRatio(rightOf(selectedTask), rightOf(otherTask)), 1.2) << "the first row is not selected";
    const int y = otherBar.rect.height / 2;
    // The middle of the bar, however wide it is drawn in its cell.
    for (int dx = otherBar.rect.width / 2 - 20; dx <= otherBar.rect.width / 2 + 20; dx += 4) {
        const unsigned char* selected = pixel(selectedBar.rect.x + dx, selectedBar.rect.y + y);
        const unsigned char* other = pixel(otherBar.rect.x + dx, otherBar.rect.y + y);
        EXPECT_LT(contrastRatio(selected, other), 1.1) << "at " << dx << " of the bar";
        EXPECT_GT(contrastRatio(other, rightOf(otherTask)), 1.5) << "no bar at " << dx;
    }
    m_x.key(dialog, "Escape");
    EXPECT_TRUE(m_x.waitUntilGone("Process"));
    writeTextFile(m_dir.file("done"), "\n");
    const ProgramRun ended = run.finish();
    EXPECT_EQ(ended.status, 0) << ended.errors;
}

// The tooltip of a thumbnail goes when its image leaves the queue under the
// resting pointer; the menu of a thumbnail acts on its own image when
// another one has left meanwhile, and goes when its own image leaves.
TEST_P(ViewsByRealInput, AThumbnailsTooltipAndMenuGoWithItsImage)
{
    BackgroundRun run(m_dir, "tips",
                      "wait-window\n"
                      "where " + report(0) + "\n"
                      "wait-file " + m_dir.file("tip") + "\n"
                      "select-image 3\n"
                      "menu 6014\n"
                      "wait-file " + m_dir.file("menu") + "\n"
                      "select-image 0\n"
                      "menu 6014\n"
                      "touch " + m_dir.file("removed") + "\n"
                      "wait-file " + m_dir.file("chosen") + "\n"
                      "dump " + m_dir.file("kept.txt") + "\n"
                      "where " + report(1) + "\n"
                      "wait-file " + m_dir.file("again") + "\n"
                      "select-image 0\n"
                      "menu 6014\n"
                      "wait-file " + m_dir.file("done") + "\n"
                      "answer no\n"
                      "exit\n",
                      arguments(inputs(4)));
    ASSERT_NE(m_x.waitForWindow(untitled), 0u) << run.finish().errors;
    ASSERT_TRUE(waitForFile(report(0)));
    // The pointer rests on the last thumbnail until its tooltip shows.
    const Placed last = findPlaced(report(0), untitled, "[thumbnail]", "3");
    ASSERT_TRUE(last.found) << readFile(report(0));
    // In, then a step within it: the toolkit starts its tooltip on a motion
    // inside a window it has entered.
    m_x.pointTo(last.rect.x + 5, last.rect.y + 5);
    m_x.pointTo(last.rect.x + last.rect.width / 2, last.rect.y + last.rect.height / 2);
    ASSERT_TRUE(m_x.waitForKind("TOOLTIP"));
    writeTextFile(m_dir.file("tip"), "\n");
    EXPECT_TRUE(m_x.waitForKind("TOOLTIP", false)) << "the tooltip of the removed image stayed";

    // The menu of the third image; the first leaves while it is open.
    const Placed third = findPlaced(report(0), untitled, "[thumbnail]", "2");
    m_x.click(third.rect.x + third.rect.width / 2, third.rect.y + third.rect.height / 2, 3);
    ASSERT_TRUE(m_x.waitForKind("POPUP_MENU"));
    writeTextFile(m_dir.file("menu"), "\n");
    // "Remove from queue", the menu's first item, once the first image has
    // gone (its row took the place of the second, the menu's image stays).
    const unsigned long window = m_x.waitForWindow(untitled);
    ASSERT_TRUE(waitForFile(m_dir.file("removed")));
    m_x.key(window, "Down");
    m_x.key(window, "Return");
    ASSERT_TRUE(m_x.waitForKind("POPUP_MENU", false));
    writeTextFile(m_dir.file("chosen"), "\n");
    ASSERT_TRUE(waitForFile(report(1)));
    const std::string kept = readFile(m_dir.file("kept.txt"));
    EXPECT_EQ(kept.find("photo2.png"), std::string::npos) << kept;
    EXPECT_NE(kept.find("photo1.png"), std::string::npos) << kept;

    // The menu of the image left; it leaves while the menu is open.
    const Placed only = findPlaced(report(1), untitled, "[thumbnail]", "0");
    ASSERT_TRUE(only.found) << readFile(report(1));
    m_x.click(only.rect.x + only.rect.width / 2, only.rect.y + only.rect.height / 2, 3);
    ASSERT_TRUE(m_x.waitForKind("POPUP_MENU"));
    writeTextFile(m_dir.file("again"), "\n");
    EXPECT_TRUE(m_x.waitForKind("POPUP_MENU", false)) << "the menu of the removed image stayed";
    writeTextFile(m_dir.file("done"), "\n");
    const ProgramRun ended = run.finish();
    EXPECT_EQ(ended.status, 0) << ended.errors;
}
