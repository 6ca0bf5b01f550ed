// SPDX-License-Identifier: GPL-3.0-or-later
// The windows and questions of the program driven by real input, as a user
// drives them: the first window's toolbar and panels, Save as through the
// toolkit's own file dialog, the feedback comment under real keys and the
// clipboard, the zoom box, the loading dialog's Cancel, the start dialog's
// tiles and the run list's tooltip. Keys and clicks go through the X server
// (see real_input_test.cpp); the script only sets up and reports.
#include <algorithm>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <Magick++.h>
#include <gtest/gtest.h>

#include "e2e/program_run.h"
#include "e2e/window_places.h"
#include "main/image.h"
#include "main/platform.h"
#include "support/fixtures.h"
#include "support/picture_search.h"
#include "support/x_input.h"

namespace {

// The line of a "dump" that holds the setting.
std::string settingLine(const std::string& dump, const std::string& key)
{
    const size_t at = dump.find("  " + key + " = ");
    return at == std::string::npos ? std::string() : dump.substr(at, dump.find('\n', at) - at);
}

bool overlap(const XInput::Rect& a, const XInput::Rect& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

class WindowsByRealInput : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_x.ok()) << "no X server with the test extension"; }

    std::string resource(const std::string& name) const { return executableDir() + "/" + name; }

    std::string dialogScript(const std::string& open, const std::string& title) const
    {
        return ::dialogScript(m_dir, open, title);
    }
    std::string actedReport() { return ::actedReport(m_dir); }
    // The dialog closed by its close box, then the end.
    void closeThenEnd(unsigned long dialog, const std::string& title, BackgroundRun& run)
    {
        m_x.closeBox(dialog);
        EXPECT_TRUE(m_x.waitUntilGone(title));
        expectCleanEnd(run);
    }
    void expectCleanEnd(BackgroundRun& run) { ::expectCleanEnd(m_dir, run); }

    XInput m_x;
    TempDir m_dir;
};

} // namespace

// Run with and without a window manager: its frame takes room from the
// window that a bare server leaves to the toolbar.
class FirstWindowByRealInput : public WindowsByRealInput, public testing::WithParamInterface<bool>
{
};

INSTANTIATE_TEST_SUITE_P(WindowManagers, FirstWindowByRealInput, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "UnderOpenbox" : "WithoutWindowManager";
                         });

// A first start: the window shows Process and Help, a click on Process opens
// the run; the settings panels lay out without the toolkit's complaints and
// their tick boxes answer a click.
TEST_P(FirstWindowByRealInput, TheFirstWindowShowsProcessAndItsPanelsWholeToTheClick)
{
    std::unique_ptr<WindowManager> manager;
    if (GetParam()) {
        manager = std::make_unique<WindowManager>();
        ASSERT_TRUE(manager->ok()) << "openbox did not start";
    }
    const std::string photo = writeInput(m_dir.file("photo.png"), 96, 64);
    const std::string shot = m_dir.file("first.png");
    const std::string places = m_dir.file("places.txt");
    BackgroundRun run(m_dir, "first",
                      "wait-window\n"
                      "add-job colorReplace\n"
                      "add-job aspectCrop\n"
                      "dump " + m_dir.file("before.txt") + "\n"
                      "screenshot window " + shot + "\n"
                      "where " + places + "\n"
                      "wait-file " + m_dir.file("clicked") + "\n"
                      "dump " + m_dir.file("after.txt") + "\n"
                      "wait-file " + m_dir.file("done") + "\n"
                      "answer no\n"
                      "exit\n",
                      "'" + photo + "'");
    const unsigned long window = m_x.waitForWindow(untitled);
    ASSERT_NE(window, 0u) << run.finish().errors;
    ASSERT_TRUE(waitForFile(places));
    const wxImage shown = magickToWxImage(Magick::Image(shot));
    const wxPoint process =
        findPicture(shown, magickToWxImage(Magick::Image(resource("bitmaps/toolbar-32/process.png"))));
    ASSERT_NE(process, wxDefaultPosition) << "Process is out of sight in a window " << shown.GetWidth() << " wide";
    EXPECT_NE(findPicture(shown, magickToWxImage(Magick::Image(resource("bitmaps/toolbar-32/help.png")))),
              wxDefaultPosition)
        << "Help is out of sight in a window " << m_x.geometry(window).width << " wide inside its frame";

    const Placed orientation = findPlaced(places, untitled, "Match orientation");
    ASSERT_TRUE(orientation.found) << readFile(places);
    clickMiddle(m_x, orientation);
    writeTextFile(m_dir.file("clicked"), "\n");
    ASSERT_TRUE(waitForFile(m_dir.file("after.txt")));
    EXPECT_NE(settingLine(readFile(m_dir.file("after.txt")), "orientAware"),
              settingLine(readFile(m_dir.file("before.txt")), "orientAware"));

    m_x.clickIn(window, process.x + 16, process.y + 16);
    const unsigned long dialog = m_x.waitForWindow("Process");
    EXPECT_NE(dialog, 0u);
    m_x.key(dialog, "Escape");
    EXPECT_TRUE(m_x.waitUntilGone("Process"));
    expectCleanEnd(run);
}

// "holiday" typed into the toolkit's save dialog means holiday.qrs, which
// exists: "No" goes back to the dialog and keeps the file, "Yes" replaces
// it, and no file named "holiday" is ever written.
TEST_F(WindowsByRealInput, SaveAsHolidayAsksAboutHolidayQrsAndWritesItOnlyAfterYes)
{
    const std::string photo = writeInput(m_dir.file("photo.png"), 32, 24);
    const std::string kept = m_dir.file("holiday.qrs");
    writeTextFile(kept, "the user's own file");
    BackgroundRun run(m_dir, "save",
                      "wait-window\n"
                      "answer user\n"
                      "answer user\n"
                      "menu 6007\n"
                      "wait-file " + m_dir.file("again") + "\n"
                      "menu 6007\n"
                      "wait-file " + m_dir.file("done") + "\n"
                      "exit\n",
                      "'" + photo + "'");
    const std::string chooser = "Choose a workspace filename";
    // Typed as a user types it; an inline completion the dialog offers
    // ("holiday.qrs" exists) is deleted before Return.
    auto typeHoliday = [&](unsigned long dialog) {
        m_x.type(dialog, m_dir.file("holiday"));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        m_x.key(dialog, "Delete");
        m_x.key(dialog, "Return");
    };
    unsigned long dialog = m_x.waitForWindow(chooser);
    ASSERT_NE(dialog, 0u) << run.finish().errors;
    typeHoliday(dialog);
    unsigned long question = m_x.waitForWindow("Confirm");
    ASSERT_NE(question, 0u) << run.finish().errors;
    // "No", "Yes".
    clickMessageButton(m_x, question, 0, 2);
    dialog = m_x.waitForWindow(chooser);
    ASSERT_NE(dialog, 0u) << run.finish().errors;
    m_x.key(dialog, "Escape");
    EXPECT_TRUE(m_x.waitUntilGone(chooser));
    EXPECT_EQ(readFile(kept), "the user's own file");

    writeTextFile(m_dir.file("again"), "\n");
    dialog = m_x.waitForWindow(chooser);
    ASSERT_NE(dialog, 0u) << run.finish().errors;
    typeHoliday(dialog);
    question = m_x.waitForWindow("Confirm");
    ASSERT_NE(question, 0u) << run.finish().errors;
    clickMessageButton(m_x, question, 1, 2);
    EXPECT_NE(m_x.waitForWindow("Quorin - holiday.qrs"), 0u);
    writeTextFile(m_dir.file("done"), "\n");
    const ProgramRun ended = run.finish();
    EXPECT_EQ(ended.status, 0) << ended.errors;
    const std::string written = readFile(kept);
    ASSERT_GE(written.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(written[0]), 0x78) << "a workspace file (zlib)";
    EXPECT_FALSE(pathExists(m_dir.file("holiday")));
}

// The comment grows by copy and paste to 4096 characters, the user's own
// "Z" at its end; a paste at its start that would take it beyond 5000 is
// refused, and the "Z" stays.
TEST_F(WindowsByRealInput, APasteBeyondTheCommentsLimitIsRefusedAndTheUsersEndStays)
{
    const std::string photo = writeInput(m_dir.file("photo.png"), 32, 24);
    const std::string title = "Give us feedback";
    BackgroundRun run(m_dir, "feedback", dialogScript("menu 6002\n", title), "'" + photo + "'");
    const unsigned long dialog = m_x.waitForWindow(title);
    ASSERT_NE(dialog, 0u) << run.finish().errors;
    const Placed comment = findPlaced(m_dir.file("shown.txt"), title, "[text]");
    ASSERT_TRUE(comment.found) << readFile(m_dir.file("shown.txt"));
    clickMiddle(m_x, comment);
    m_x.type(dialog, "abcd");
    for (int round = 0; round < 10; ++round) {
        for (const char* keys : {"ctrl+a", "ctrl+c", "ctrl+End", "ctrl+v"}) {
            m_x.key(dialog, keys);
        }
    }
    m_x.type(dialog, "Z");
    // The clipboard holds 2048 characters: 4097 and those are too many.
    m_x.key(dialog, "ctrl+Home");
    m_x.key(dialog, "ctrl+v");
    std::string expected;
    for (int i = 0; i < 1024; ++i) {
        expected += "abcd";
    }
    expected += "Z";
    const Placed shown = findPlaced(actedReport(), title, "[text]");
    EXPECT_EQ(shown.label.size(), expected.size());
    const size_t tail = std::min<size_t>(10, shown.label.size());
    EXPECT_TRUE(shown.label == expected) << "ends with " << shown.label.substr(shown.label.size() - tail);
    closeThenEnd(dialog, title, run);
}

// In the high-quality preview the user types a zoom into the box and
// presses Return; the box then shows it with its "%".
TEST_F(WindowsByRealInput, AZoomTypedIntoTheZoomBoxIsShownWithItsPercentSign)
{
    const std::string photo = writeInput(m_dir.file("photo.png"), 120, 80);
    const std::string title = "HQ preview";
    BackgroundRun run(m_dir, "zoom", dialogScript("select-image 0\nmenu 6035\n", title), "'" + photo + "'");
    const unsigned long dialog = m_x.waitForWindow(title);
    ASSERT_NE(dialog, 0u) << run.finish().errors;
    const Placed box = findPlaced(m_dir.file("shown.txt"), title, "[text]");
    ASSERT_TRUE(box.found) << readFile(m_dir.file("shown.txt"));
    EXPECT_EQ(box.label, "100%");
    // The dialog takes the keyboard first (as it does, it gives its view the
    // focus then); a click in the text part of the box, left of its arrow,
    // moves it there.
    m_x.key(dialog, "shift");
    m_x.click(box.rect.x + box.rect.width / 4, box.rect.y + box.rect.height / 2);
    m_x.key(dialog, "ctrl+a");
    m_x.type(dialog, "1234.5");
    m_x.key(dialog, "Return");
    const std::string typed = actedReport();
    EXPECT_EQ(findPlaced(typed, title, "[text]").label, "1234.5%") << readFile(typed);
    closeThenEnd(dialog, title, run);
}

// A slow high-quality preview: its status text stands clear of Cancel, and
// a click on Cancel ends the loading without a preview.
TEST_F(WindowsByRealInput, TheLoadingDialogsCancelStandsBesideItsTextAndAClickEndsTheLoading)
{
    const std::string photo = writeInput(m_dir.file("photo.png"), 6000, 4000);
    const std::string title = "Loading images";
    BackgroundRun run(m_dir, "loading",
                      dialogScript("add-job oilPaint\nset 0 radius 8\nselect-image 0\nmenu 6035\n", title),
                      "'" + photo + "'");
    ASSERT_NE(m_x.waitForWindow(title), 0u) << run.finish().errors;
    const std::string loading = m_dir.file("shown.txt");
    const Placed cancel = findPlaced(loading, title, "Cancel");
    const Placed status = findPlaced(loading, title, "[tooltip]");
    ASSERT_TRUE(cancel.found) << readFile(loading);
    ASSERT_TRUE(status.found) << readFile(loading);
    EXPECT_FALSE(overlap(status.rect, cancel.rect)) << readFile(loading);
    clickMiddle(m_x, cancel);
    EXPECT_TRUE(m_x.waitUntilGone(title));
    const std::string after = actedReport();
    ASSERT_TRUE(waitForFile(after));
    // No window titled so (the previewer's button of that name may show).
    const std::string report = "\n" + readFile(after);
    EXPECT_EQ(report.find("\nHQ preview\t"), std::string::npos) << report;
    expectCleanEnd(run);
}

// A preset named "Tom & Jerry" stands under its name on the start dialog's
// tile; a click on it and on Start begins the workspace with its jobs.
TEST_F(WindowsByRealInput, APresetWithAnAmpersandIsShownAndStartedByItsName)
{
    const std::string presets = m_dir.file("home") + "/.local/share/Quorin/job-presets";
    programEnvironment(m_dir);
    makeDirs(presets, 0700);
    const std::vector<std::string> templates = folderEntries(resource("joblists"));
    std::string jobList;
    for (const std::string& file : templates) {
        if (file.size() > 4 && file.compare(file.size() - 4, 4, ".qrj") == 0) {
            jobList = file;
        }
    }
    ASSERT_FALSE(jobList.empty());
    // The template's jobs, which the workspace then shows beside its output job.
    writeTextFile(presets + "/Tom & Jerry.qrj", readFile(resource("joblists") + "/" + jobList));
    const std::string places = m_dir.file("places.txt");
    const std::string dump = m_dir.file("dump.txt");
    BackgroundRun run(m_dir, "start",
                      "wait-window\n"
                      "start-page 1\n"
                      "where " + places + "\n"
                      "wait-file " + m_dir.file("started") + "\n"
                      "wait-window\n"
                      "dump " + dump + "\n"
                      "answer no\n"
                      "exit\n",
                      "");
    const std::string title = "Start new workspace";
    const Placed tile = findPlaced(places, title, "Tom & Jerry");
    ASSERT_TRUE(tile.found) << readFile(places) << run.finish().errors;
    clickMiddle(m_x, tile);
    const Placed start = findPlaced(places, title, "Start");
    ASSERT_TRUE(start.found) << readFile(places);
    clickMiddle(m_x, start);
    EXPECT_TRUE(m_x.waitUntilGone(title));
    writeTextFile(m_dir.file("started"), "\n");
    ASSERT_TRUE(waitForFile(dump));
    // More than the output job that every workspace holds.
    const std::string shownJobs = readFile(dump);
    EXPECT_NE(shownJobs.find("job: "), shownJobs.rfind("job: ")) << shownJobs;
    const ProgramRun ended = run.finish();
    EXPECT_EQ(ended.status, 0) << ended.errors;
}

// The pointer over a run row whose folder is far longer than the column
// gets the row's whole path as the tooltip.
TEST_F(WindowsByRealInput, ThePointerOverARunRowShowsItsWholePath)
{
    const std::string folder = m_dir.file(std::string(150, 'f'));
    makeDirs(folder, 0700);
    const std::string first = writeInput(folder + "/1-holiday-at-the-sea.png", 32, 24);
    writeInput(folder + "/2-holiday-at-the-sea.png", 32, 24);
    const std::string hovered = m_dir.file("hovered.txt");
    BackgroundRun run(m_dir, "run",
                      "wait-window\n"
                      "add-job grayscale\n"
                      "touch " + m_dir.file("ready") + "\n"
                      "wait-file " + m_dir.file("pointed") + "\n"
                      "where " + hovered + "\n"
                      "wait-file " + m_dir.file("done") + "\n"
                      "answer no\n"
                      "exit\n",
                      "'" + first + "' '" + folder + "/2-holiday-at-the-sea.png'");
    const unsigned long window = m_x.waitForWindow(untitled);
    ASSERT_NE(window, 0u) << run.finish().errors;
    ASSERT_TRUE(waitForFile(m_dir.file("ready")));
    m_x.key(window, "ctrl+Return");
    const unsigned long dialog = m_x.waitForWindow("Process");
    ASSERT_NE(dialog, 0u) << run.finish().errors;
    // The first row of the list, below its header, in the input column.
    const XInput::Rect rect = m_x.geometry(dialog);
    // The report comes once the program has taken the pointer's move.
    m_x.pointTo(rect.x + 150, rect.y + 52);
    writeTextFile(m_dir.file("pointed"), "\n");
    EXPECT_EQ(findPlaced(hovered, "Process", "[tooltip]").label, realPath(first)) << readFile(hovered);
    m_x.pointTo(rect.x + rect.width - 1, rect.y + rect.height - 1);
    m_x.key(dialog, "Escape");
    EXPECT_TRUE(m_x.waitUntilGone("Process"));
    writeTextFile(m_dir.file("done"), "\n");
    const ProgramRun ended = run.finish();
    EXPECT_EQ(ended.status, 0) << ended.errors;
}

// The welcome dialog's Start lies on its picture: Return starts it, and Tab
// takes the keyboard to Start, which Return and space then press.
TEST_F(WindowsByRealInput, TheWelcomeStartsOnReturnAndTabReachesItsStart)
{
    const std::string photo = writeInput(m_dir.file("photo.png"), 32, 24);
    const std::vector<std::string> ways = {"Return", "Tab Return", "Tab space"};
    std::string script = "wait-window\n";
    for (size_t i = 0; i < ways.size(); ++i) {
        script += "menu 6004\nwait-file " + m_dir.file("way" + std::to_string(i)) + "\n";
    }
    BackgroundRun run(m_dir, "welcome", script + "wait-file " + m_dir.file("done") + "\nanswer no\nexit\n",
                      "'" + photo + "'");
    for (size_t i = 0; i < ways.size(); ++i) {
        const unsigned long dialog = m_x.waitForWindow("Welcome");
        ASSERT_NE(dialog, 0u) << run.finish().errors;
        std::istringstream keys(ways[i]);
        std::string key;
        while (keys >> key) {
            m_x.key(dialog, key);
        }
        const bool gone = m_x.waitUntilGone("Welcome");
        EXPECT_TRUE(gone) << ways[i];
        if (!gone) {
            m_x.closeBox(dialog);
            EXPECT_TRUE(m_x.waitUntilGone("Welcome"));
        }
        writeTextFile(m_dir.file("way" + std::to_string(i)), "\n");
    }
    expectCleanEnd(run);
}

// The high-quality preview closes on Escape as on its close box.
TEST_F(WindowsByRealInput, TheHqPreviewClosesOnEscape)
{
    const std::string photo = writeInput(m_dir.file("photo.png"), 120, 80);
    const std::string title = "HQ preview";
    BackgroundRun run(m_dir, "escape", dialogScript("select-image 0\nmenu 6035\n", title), "'" + photo + "'");
    const unsigned long dialog = m_x.waitForWindow(title);
    ASSERT_NE(dialog, 0u) << run.finish().errors;
    // The program has seen its dialog shown: closed before, the script's
    // wait for it would never end.
    ASSERT_TRUE(waitForFile(m_dir.file("shown.txt"))) << run.finish().errors;
    m_x.key(dialog, "Escape");
    const bool gone = m_x.waitUntilGone(title);
    EXPECT_TRUE(gone);
    if (!gone) {
        m_x.closeBox(dialog);
    }
    expectCleanEnd(run);
}

// Ctrl+J opens the add-job dialog at its default size: the texts of the
// touching tiles "Auto Sharpen" and "Infrared Clean" stand apart on the
// screen (a run of blank columns between their inks); Escape closes it.
TEST_F(WindowsByRealInput, TheAddJobDialogShowsNeighbouringTileTextsApart)
{
    const std::string photo = writeInput(m_dir.file("photo.png"), 32, 24);
    const std::string title = "Add jobs to the list";
    BackgroundRun run(m_dir, "jobs", dialogScript("touch " + m_dir.file("ready") + "\n", title), "'" + photo + "'");
    const unsigned long window = m_x.waitForWindow(untitled);
    ASSERT_NE(window, 0u) << run.finish().errors;
    ASSERT_TRUE(waitForFile(m_dir.file("ready")));
    m_x.key(window, "ctrl+j");
    const unsigned long dialog = m_x.waitForWindow(title);
    ASSERT_NE(dialog, 0u) << run.finish().errors;
    const std::string shown = m_dir.file("shown.txt");
    const Placed left = findPlaced(shown, title, "Auto Sharpen");
    const Placed right = findPlaced(shown, title, "Infrared Clean");
    ASSERT_TRUE(left.found && right.found) << readFile(shown);
    ASSERT_LT(left.rect.x, right.rect.x) << readFile(shown);
    // Both labels' rows, from the left label's start to the right one's end.
    const int top = std::min(left.rect.y, right.rect.y);
    const int bottom = std::max(left.rect.y + left.rect.height, right.rect.y + right.rect.height);
    Magick::Image screen;
    screen.read("x:root");
    screen.crop(Magick::Geometry(static_cast<size_t>(right.rect.x + right.rect.width - left.rect.x),
                                 static_cast<size_t>(bottom - top), left.rect.x, top));
    screen.repage();
    const wxImage strip = magickToWxImage(screen);
    auto inked = [&strip](int column) {
        for (int y = 0; y < strip.GetHeight(); ++y) {
            if (strip.GetRed(column, y) < 200) {
                return true;
            }
        }
        return false;
    };
    const int boundary = right.rect.x - left.rect.x;
    int lastLeft = boundary - 1;
    while (lastLeft >= 0 && !inked(lastLeft)) {
        --lastLeft;
    }
    int firstRight = boundary;
    while (firstRight < strip.GetWidth() && !inked(firstRight)) {
        ++firstRight;
    }
    ASSERT_GE(lastLeft, 0) << "no text in \"Auto Sharpen\"";
    ASSERT_LT(firstRight, strip.GetWidth()) << "no text in \"Infrared Clean\"";
    EXPECT_GE(firstRight - lastLeft - 1, 8) << "the texts are " << firstRight - lastLeft - 1 << " pixels apart";
    m_x.key(dialog, "Escape");
    EXPECT_TRUE(m_x.waitUntilGone(title));
    expectCleanEnd(run);
}
