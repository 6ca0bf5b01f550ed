// SPDX-License-Identifier: GPL-3.0-or-later
// The program driven as a user drives it, by real input: keys and pointer
// clicks through the X server (which modal loops and the toolkit's grabs
// see as they see a user's), and close boxes through the message a window
// manager sends. The script only reports where things stand and sets up
// what a user would have set up by hand.
#include <signal.h>

#include <cstdlib>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <Magick++.h>
#include <gtest/gtest.h>

#include "e2e/program_run.h"
#include "e2e/window_places.h"
#include "main/platform.h"
#include "support/encoded_documents.h"
#include "support/fixtures.h"
#include "support/x_input.h"

namespace {

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

class RealInput : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_x.ok()) << "no X server with the test extension"; }

    // Once the script has set the workspace up (it touches "ready"),
    // "Process images" from the keyboard: the run dialog, 0 when none came.
    unsigned long openRunDialog()
    {
        const unsigned long window = m_x.waitForWindow(untitled);
        if (window == 0 || !waitForFile(m_dir.file("ready"))) {
            return 0;
        }
        m_x.key(window, "ctrl+Return");
        return m_x.waitForWindow("Process");
    }

    // The welcome dialog counts as not seen yet, as for a new user.
    void forgetWelcomeSeen()
    {
        const std::string config = programConfigPath(m_dir);
        std::string settings = readFile(config);
        const size_t seen = settings.find("welcome=1");
        if (seen != std::string::npos) {
            settings.replace(seen, 9, "welcome=0");
        }
        writeTextFile(config, settings);
    }

    // The user dismisses the program's "Error" message with Return (after
    // `whileShown`, when given, has looked at it); the script goes on once
    // the test touches "dismissed", and the run's end is returned.
    ProgramRun dismissTheRefusal(BackgroundRun& run, const std::function<void()>& whileShown = nullptr)
    {
        const unsigned long refusal = m_x.waitForWindow("Error");
        EXPECT_NE(refusal, 0u);
        if (refusal != 0 && whileShown) {
            whileShown();
        }
        if (refusal != 0) {
            m_x.key(refusal, "Return");
            EXPECT_TRUE(m_x.waitUntilGone("Error"));
        }
        writeTextFile(m_dir.file("dismissed"), "\n");
        return run.finish();
    }

    // A photo and the job list on the command line: the program refuses the
    // list with its "Error" message, which the user dismisses with Return.
    // The run's end; what the window then held is dumped to after.
    ProgramRun refuseJobList(const std::string& list, const std::string& after)
    {
        const std::string good = writeInput(m_dir.file("good.png"), 32, 24);
        BackgroundRun run(m_dir, "refusedlist",
                          "answer user\n"
                          "wait-window\n"
                          "wait-file " + m_dir.file("dismissed") + "\n"
                          "dump " + after + "\n"
                          "answer no\n"
                          "exit\n",
                          "'" + good + "' '" + list + "'");
        return dismissTheRefusal(run);
    }

    // A recent file that is gone, or one that cannot be read, is refused before
    // the workspace changes; the dialog comes back and its close box then
    // cancels, which ends a program that has nothing else open.
    void refuseRecentFilesInTheStartDialog()
    {
        const struct {
            const char* file;
            const char* tile;
            const char* contents;  // null: no file
            const char* list;
            const char* told;
        } cases[] = {
            {"gone.qrs", "gone", nullptr, "RecentWorkspaces", "does not exist any more"},
            {"damaged.qrj", "damaged", "<jobs><job", "RecentJobLists", "could not be opened"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.file);
            const std::string path = m_dir.file(c.file);
            if (c.contents != nullptr) {
                writeTextFile(path, c.contents);
            }
            const std::string config = programConfigPath(m_dir);
            const std::string before = readFile(config);
            writeTextFile(config, std::string(c.list) + "=" + path + "\n" + before);
            const std::string shown = m_dir.file("shown.txt");
            std::remove(shown.c_str());
            BackgroundRun run(m_dir, "start",
                              "answer user\n"
                              "wait-window\n"
                              "start-page 2\n"
                              "where " + shown + "\n",
                              "");
            const Placed tile = findPlaced(shown, "Start new workspace", c.tile);
            ASSERT_TRUE(tile.found) << readFile(shown) << run.finish().errors;
            clickMiddle(m_x, tile);
            const Placed start = findPlaced(shown, "Start new workspace", "Start");
            ASSERT_TRUE(start.found) << readFile(shown);
            clickMiddle(m_x, start);
            const unsigned long refusal = m_x.waitForWindow("Error");
            ASSERT_NE(refusal, 0u) << run.finish().errors;
            m_x.key(refusal, "Return");
            const unsigned long dialog = m_x.waitForWindow("Start new workspace");
            ASSERT_NE(dialog, 0u);
            m_x.closeBox(dialog);
            const ProgramRun ended = run.finish();
            EXPECT_EQ(ended.status, 0) << ended.errors;
            EXPECT_EQ(occurrences(ended.errors, c.told), 1u) << ended.errors;
            writeTextFile(config, before);
        }
    }

    // A job list in UTF-16, nested beyond what the parser survives, is
    // refused saying so, and the window goes on with its image and its jobs.
    void refuseAJobListNotInUtf8()
    {
        const std::string list = m_dir.file("nested.qrj");
        writeTextFile(list, compress(hiddenlyNestedUtf16("preset", 300000, false)));
        const std::string after = m_dir.file("after.txt");
        const ProgramRun ended = refuseJobList(list, after);
        EXPECT_EQ(ended.status, 0) << ended.errors;
        EXPECT_EQ(occurrences(ended.errors, list + ": The file is not in UTF-8"), 1u) << ended.errors;
        EXPECT_EQ(occurrences(readFile(after), "image: "), 1u) << readFile(after);
        EXPECT_EQ(occurrences(readFile(after), "job: "), 1u) << readFile(after);
    }

    // A folder of a JPEG, a HEIC and a WebP photo, dropped on the program
    // by its command line: Add, clicked, asks about the JPEG and tells that
    // the other two are left out, and why; No keeps the dialog, Cancel ends it.
    void importAFolderThatHoldsFormatsTheQueueDoesNotOpen()
    {
        const std::string folder = m_dir.file("photos");
        makeDirs(folder, 0700);
        writeInput(folder + "/a.jpg", 32, 24);
        writeTextFile(folder + "/b.heic", "");
        writeTextFile(folder + "/c.webp", "");
        const std::string title = "Add image folder";
        BackgroundRun run(m_dir, "leftout", dialogScript(m_dir, "answer user\n", title), "'" + folder + "'");
        const unsigned long dialog = m_x.waitForWindow(title);
        ASSERT_NE(dialog, 0u) << run.finish().errors;
        ASSERT_TRUE(waitForFile(m_dir.file("shown.txt")));
        const Placed add = findPlaced(m_dir.file("shown.txt"), title, "Add");
        ASSERT_TRUE(add.found) << readFile(m_dir.file("shown.txt"));
        clickMiddle(m_x, add);
        const unsigned long question = m_x.waitForWindow("Folder import");
        ASSERT_NE(question, 0u) << run.finish().errors;
        // "No", "Yes".
        clickMessageButton(m_x, question, 0, 2);
        EXPECT_TRUE(m_x.waitUntilGone("Folder import"));
        const Placed cancel = findPlaced(m_dir.file("shown.txt"), title, "Cancel");
        ASSERT_TRUE(cancel.found) << readFile(m_dir.file("shown.txt"));
        clickMiddle(m_x, cancel);
        EXPECT_TRUE(m_x.waitUntilGone(title));
        writeTextFile(m_dir.file("acted"), "\n");
        writeTextFile(m_dir.file("done"), "\n");
        const ProgramRun ended = run.finish();
        EXPECT_EQ(ended.status, 0) << ended.errors;
        EXPECT_EQ(gtkComplaints(ended.errors), "");
        EXPECT_NE(ended.errors.find("message: Folder import: 1 images will be imported from this folder. Do you want "
                                    "to continue?\n\nLeft out: 1 HEIC, 1 WebP: format not supported.\n"),
                  std::string::npos)
            << ended.errors;
    }

    // The monitor meets a photo and a HEIC; Escape asks, Yes aborts, and the
    // summary that follows tells what it did and left out; the rows stay
    // until Cancel ends the dialog.
    void abortAMonitoringThatLeftAFileOut()
    {
        const std::string watched = m_dir.file("watched");
        makeDirs(watched, 0700);
        const std::string config = programConfigPath(m_dir);
        writeTextFile(config, readFile(config) + "[MonitorProcess]\nLocation=" + watched + "\n");
        const std::string shown = m_dir.file("shown.txt");
        const std::string title = "Monitor folder";
        const std::string started = m_dir.file("started.txt");
        BackgroundRun run(m_dir, "monitor",
                          "wait-window\n"
                          "touch " + m_dir.file("ready") + "\n"
                          "answer user\n"
                          "answer user\n"
                          "wait-shown " + title + "\n"
                          "where " + shown + "\n"
                          "wait-file " + m_dir.file("started") + "\n"
                          "where " + started + "\n"
                          "wait-file " + m_dir.file("acted") + "\n"
                          "where " + m_dir.file("acted.txt") + "\n"
                          "wait-file " + m_dir.file("done") + "\n"
                          "answer no\n"
                          "exit\n",
                          "'" + writeInput(m_dir.file("photo.png"), 32, 24) + "'");
        const unsigned long window = m_x.waitForWindow(untitled);
        ASSERT_NE(window, 0u) << run.finish().errors;
        ASSERT_TRUE(waitForFile(m_dir.file("ready")));
        m_x.key(window, "ctrl+alt+Return");
        const unsigned long dialog = m_x.waitForWindow(title);
        ASSERT_NE(dialog, 0u) << run.finish().errors;
        ASSERT_TRUE(waitForFile(shown));
        const Placed start = findPlaced(shown, title, "Start monitoring");
        ASSERT_TRUE(start.found) << readFile(shown);
        clickMiddle(m_x, start);
        // The click is handled before the script looks for the file.
        writeTextFile(m_dir.file("started"), "\n");
        ASSERT_TRUE(waitForFile(started));
        ASSERT_TRUE(findPlaced(started, title, "Monitoring...").found) << readFile(started);
        writeTextFile(watched + "/phone.heic", "");
        writeInput(watched + "/a.png", 32, 24);
        ASSERT_TRUE(waitForFile(watched + "/a-processed.png")) << run.finish().errors;
        m_x.key(dialog, "Escape");
        const unsigned long question = m_x.waitForWindow("Processing images");
        ASSERT_NE(question, 0u) << run.finish().errors;
        // "No", "Yes".
        clickMessageButton(m_x, question, 1, 2);
        const unsigned long summary = m_x.waitForWindow("Monitoring stopped");
        ASSERT_NE(summary, 0u) << run.finish().errors;
        clickMessageButton(m_x, summary, 0, 1);
        EXPECT_TRUE(m_x.waitUntilGone("Monitoring stopped"));
        const std::string acted = actedReport(m_dir);
        ASSERT_TRUE(waitForFile(acted));
        EXPECT_NE(readFile(acted).find("Skipped: format not supported (HEIC)"), std::string::npos) << readFile(acted);
        const Placed cancel = findPlaced(acted, title, "Cancel");
        ASSERT_TRUE(cancel.found) << readFile(acted);
        clickMiddle(m_x, cancel);
        EXPECT_TRUE(m_x.waitUntilGone(title)) << cancel.rect.x << "," << cancel.rect.y << " " << cancel.rect.width
                                              << "x" << cancel.rect.height;
        writeTextFile(m_dir.file("done"), "\n");
        const ProgramRun ended = run.finish();
        EXPECT_EQ(ended.status, 0) << ended.errors;
        EXPECT_EQ(gtkComplaints(ended.errors), "");
        const size_t told = ended.errors.find("message: Monitoring stopped: Monitoring was stopped after ");
        ASSERT_NE(told, std::string::npos) << ended.errors;
        const std::string message = ended.errors.substr(told, ended.errors.find('\n', told) - told);
        EXPECT_NE(message.find(" 1 image was processed"), std::string::npos) << message;
        EXPECT_NE(message.find(" Left out: 1 HEIC: format not supported."), std::string::npos) << message;
    }

    // The user writes numbers the German way: a number field of the program
    // takes "12,5" as twelve and a half and shows it so, and refuses the
    // "." that is no decimal mark there, key by key, with the digits after
    // it: "7.5" leaves 7, never 75.
    void typeDecimalsUnderAGermanLocale()
    {
        // The locale is made for the test where the system has not installed it.
        const std::string locales = m_dir.file("locales");
        if (!makeDirs(locales, 0700) ||
            runCommand("localedef -i de_DE -f UTF-8 '" + locales + "/de_DE.UTF-8' >/dev/null 2>&1") != 0) {
            GTEST_SKIP() << "localedef cannot make de_DE.UTF-8 (the locales package holds its sources)";
        }
        const std::string photo = writeInput(m_dir.file("photo.png"), 32, 24);
        BackgroundRun run(m_dir, "decimals",
                          "wait-window\n"
                          "add-job aspectCrop\n"
                          "where " + m_dir.file("shown.txt") + "\n"
                          "wait-file " + m_dir.file("acted") + "\n"
                          "where " + m_dir.file("acted.txt") + "\n"
                          "dump " + m_dir.file("dump.txt") + "\n"
                          "answer no\n"
                          "exit\n",
                          "'" + photo + "'", "LANG='de_DE.UTF-8' LOCPATH='" + locales + "'");
        const unsigned long window = m_x.waitForWindow(untitled);
        ASSERT_NE(window, 0u) << run.finish().errors;
        // The ratio's first term, 1 for a new job.
        const Placed field = findPlaced(m_dir.file("shown.txt"), untitled, "[text]", "1");
        ASSERT_TRUE(field.found) << readFile(m_dir.file("shown.txt")).substr(0, 4000) << run.finish().errors;
        clickMiddle(m_x, field);
        m_x.key(window, "ctrl+a");
        m_x.type(window, "12,5");
        // On to the second term, whose text the focus selects.
        m_x.key(window, "Tab");
        m_x.type(window, "7.5");
        m_x.key(window, "Tab");
        writeTextFile(m_dir.file("acted"), "\n");
        ASSERT_TRUE(waitForFile(m_dir.file("dump.txt"))) << run.finish().errors;
        const std::string acted = readFile(m_dir.file("acted.txt"));
        EXPECT_TRUE(findPlaced(m_dir.file("acted.txt"), untitled, "[text]", "12,5").found) << acted.substr(0, 4000);
        EXPECT_TRUE(findPlaced(m_dir.file("acted.txt"), untitled, "[text]", "7").found) << acted.substr(0, 4000);
        const std::string dump = readFile(m_dir.file("dump.txt"));
        EXPECT_NE(dump.find("  width = 12.500000\n"), std::string::npos) << dump;
        EXPECT_NE(dump.find("  height = 7.000000\n"), std::string::npos) << dump;
        const ProgramRun ended = run.finish();
        EXPECT_EQ(ended.status, 0) << ended.errors;
    }

    // Escape closes the run's outputs, then its dialog; the script ends once
    // the test touches "done", and the run's end is returned.
    ProgramRun closeOutputsAndRunDialog(BackgroundRun& run, unsigned long outputs, unsigned long process)
    {
        m_x.key(outputs, "Escape");
        EXPECT_TRUE(m_x.waitUntilGone("Your output images"));
        m_x.key(process, "Escape");
        EXPECT_TRUE(m_x.waitUntilGone("Process"));
        writeTextFile(m_dir.file("done"), "\n");
        return run.finish();
    }

    // Two workspace windows, a run in the newer one: Escape (Abort) asks
    // whether to cancel, and nobody answers while the run goes on to its
    // end. The question ends with the run, whose summary then is a box of
    // the run's own dialog, not of the oldest window, whatever window has
    // the keyboard.
    void leaveTheCancelQuestionOpenUntilTheRunEnds()
    {
        const std::string photo = writeInput(m_dir.file("photo.png"), 32, 24);
        std::string images;
        for (int i = 0; i < 6; ++i) {
            images += " " + writeInput(m_dir.file("run" + std::to_string(i) + ".png"), 800, 600);
        }
        BackgroundRun run(m_dir, "question",
                          "wait-window\n"
                          "save " + m_dir.file("one.qrs") + "\n"
                          "new-window\n"
                          "window 1\n"
                          "wait-window\n"
                          "add-images" + images + "\n"
                          "add-job oilPaint\n"
                          "set 0 radius 8\n"
                          "answer user\n"
                          "answer user\n"
                          "touch " + m_dir.file("ready") + "\n"
                          "wait-file " + m_dir.file("done") + "\n"
                          "answer no\n"
                          "answer no\n"
                          "exit\n",
                          "'" + photo + "'");
        const unsigned long oldest = m_x.waitForWindow("Quorin - one.qrs");
        ASSERT_NE(oldest, 0u) << run.finish().errors;
        const unsigned long dialog = openRunDialog();
        ASSERT_NE(dialog, 0u) << run.finish().errors;
        m_x.key(dialog, "Return");
        m_x.key(dialog, "Escape");
        const std::string title = "Processing images";
        const unsigned long question = m_x.waitForWindow(title);
        ASSERT_NE(question, 0u) << run.finish().errors;
        EXPECT_EQ(m_x.transientFor(question), dialog);
        // The user turns to the oldest window meanwhile, which has the
        // keyboard when the run ends.
        m_x.key(oldest, "Shift_L");
        // The run's seconds on a slow machine: the question must go when it ends.
        EXPECT_TRUE(m_x.waitUntilGone(title, std::chrono::minutes(5))) << "the question stayed after the run";
        const unsigned long summary = m_x.waitForWindowTitledFrom("Finished processing");
        ASSERT_NE(summary, 0u) << run.finish().errors;
        EXPECT_EQ(m_x.transientFor(summary), dialog) << "the oldest window is " << oldest;
        m_x.key(summary, "Return");
        const unsigned long outputs = m_x.waitForWindow("Your output images");
        ASSERT_NE(outputs, 0u) << run.finish().errors;
        const ProgramRun ended = closeOutputsAndRunDialog(run, outputs, dialog);
        EXPECT_EQ(ended.status, 0) << ended.errors;
        EXPECT_EQ(occurrences(ended.errors, "message: Processing images: Do you really want to cancel?"), 1u)
            << ended.errors;
    }

    XInput m_x;
    TempDir m_dir;
};

// The same under a window manager of the test's own on its server: its
// frames and its placing of windows are what several faults needed.
class RealInputUnderOpenbox : public RealInput
{
protected:
    void SetUp() override
    {
        RealInput::SetUp();
        ASSERT_TRUE(m_manager.ok()) << "openbox did not start";
    }

    void expectOver(unsigned long dialog, unsigned long window) { ::expectOver(m_x, dialog, window); }

    WindowManager m_manager;
};

} // namespace

// After a crash the user is asked once; Cancel starts afresh and keeps the
// files for the next start, Return (OK) brings the work back, and the usual
// keys then run it.
TEST_F(RealInput, AfterAKillCancelStartsAfreshAndReturnBringsTheWorkBackWhichCtrlReturnReturnWrites)
{
    const std::string a = writeInput(m_dir.file("a.png"), 96, 64);
    const std::string b = writeInput(m_dir.file("b.png"), 64, 96);
    const std::string out = m_dir.file("out");
    const std::string pid = m_dir.file("killed.pid");
    BackgroundRun killedRun(m_dir, "killed",
                            "wait-window\n"
                            "add-job brightnessContrast\n"
                            "set 0 brightness 30\n"
                            "set 1 folder " + out + "\n"
                            "wait-recovery\n"
                            "pid " + pid + "\n"
                            "wait-file " + m_dir.file("never") + "\n",
                            "'" + a + "' '" + b + "'");
    const bool started = waitForFile(pid);
    if (started) {
        kill(std::stoi(readFile(pid)), SIGKILL);
    }
    const ProgramRun killed = killedRun.finish();
    ASSERT_TRUE(started) << killed.errors;
    const std::string recovery = m_dir.file("home") + "/.local/share/Quorin/workspace-recovery";
    ASSERT_EQ(folderEntries(recovery).size(), 1u);

    {
        // Cancel: one fresh window, its start dialog, and the program goes on.
        BackgroundRun declinedRun(m_dir, "declined", "answer user\n", "");
        const unsigned long question = m_x.waitForWindow("Recovery");
        ASSERT_NE(question, 0u) << declinedRun.finish().errors;
        clickMessageButton(m_x, question, 0, 2);
        const unsigned long start = m_x.waitForWindow("Start new workspace");
        EXPECT_NE(start, 0u);
        EXPECT_EQ(folderEntries(recovery).size(), 1u);
        m_x.closeBox(start);
        const ProgramRun declined = declinedRun.finish();
        EXPECT_EQ(declined.status, 0) << declined.errors;
    }

    // Return: the killed workspace comes back, unsaved, and runs.
    const std::string restored = m_dir.file("restored.txt");
    BackgroundRun acceptedRun(m_dir, "accepted",
                              "answer user\n"
                              "answer user\n"
                              "wait-window\n"
                              "dump " + restored + "\n"
                              "touch " + m_dir.file("ready") + "\n"
                              "wait-file " + m_dir.file("ran") + "\n"
                              "answer no\n"
                              "exit\n",
                              "");
    const unsigned long question = m_x.waitForWindow("Recovery");
    ASSERT_NE(question, 0u) << acceptedRun.finish().errors;
    m_x.key(question, "Return");
    const unsigned long window = m_x.waitForWindow(untitled);
    ASSERT_NE(window, 0u) << acceptedRun.finish().errors;
    ASSERT_TRUE(waitForFile(restored));
    const std::string dump = readFile(restored);
    EXPECT_EQ(dump.rfind("title: " + untitled + "\nmodified: 1\n", 0), 0u) << dump;
    EXPECT_NE(dump.find("image: " + realPath(a)), std::string::npos) << dump;
    EXPECT_NE(dump.find("image: " + realPath(b)), std::string::npos) << dump;
    EXPECT_NE(dump.find("job: brightnessContrast\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("  brightness = 30"), std::string::npos) << dump;

    const unsigned long run = openRunDialog();
    ASSERT_NE(run, 0u);
    m_x.key(run, "Return");
    const unsigned long summary = m_x.waitForWindow("Finished processing");
    ASSERT_NE(summary, 0u);
    m_x.key(summary, "Return");
    const unsigned long outputs = m_x.waitForWindow("Your output images");
    ASSERT_NE(outputs, 0u);
    m_x.key(outputs, "Escape");
    EXPECT_TRUE(m_x.waitUntilGone("Your output images"));
    m_x.closeBox(run);
    EXPECT_TRUE(m_x.waitUntilGone("Process"));
    writeTextFile(m_dir.file("ran"), "\n");
    const ProgramRun accepted = acceptedRun.finish();
    EXPECT_EQ(accepted.status, 0) << accepted.errors;
    for (const std::string name : {"a", "b"}) {
        const std::string written = out + "/" + name + "-processed.png";
        ASSERT_TRUE(fileExists(written)) << written << "\n" << accepted.errors;
        EXPECT_GE(maxChannelDifference(Magick::Image(written), Magick::Image(m_dir.file(name + ".png"))), 20.0);
    }
}

// The outputs of a run answer the pointer and the keyboard while the run
// dialog waits under them, and close both ways a user closes a window.
TEST_F(RealInput, TheOutputDialogSwitchesPagesOnAClickAndClosesByItsCloseBoxAndByEscape)
{
    const std::string input = writeInput(m_dir.file("photo.png"), 96, 64);
    const std::string out = m_dir.file("out");
    const std::string shown = m_dir.file("shown.txt");
    const std::string clicked = m_dir.file("clicked.txt");
    BackgroundRun run(m_dir, "outputs",
                      "wait-window\n"
                      "add-job output\n"
                      "set 0 folder " + out + "\n"
                      "set 0 filename [name]-copy[ext]\n"
                      "set 1 folder " + out + "\n"
                      "answer user\n"
                      "touch " + m_dir.file("ready") + "\n"
                      "wait-shown Your output images\n"
                      "where " + shown + "\n"
                      "wait-file " + m_dir.file("switched") + "\n"
                      "where " + clicked + "\n"
                      "wait-file " + m_dir.file("done") + "\n"
                      "answer no\n"
                      "exit\n",
                      "'" + input + "'");
    const unsigned long process = openRunDialog();
    ASSERT_NE(process, 0u) << run.finish().errors;
    m_x.key(process, "Return");
    const unsigned long summary = m_x.waitForWindow("Finished processing");
    ASSERT_NE(summary, 0u);
    clickMessageButton(m_x, summary, 0, 1);
    ASSERT_NE(m_x.waitForWindow("Your output images"), 0u);

    const Placed second = findPlaced(shown, "Your output images", "Output 2");
    ASSERT_TRUE(second.found) << readFile(shown);
    EXPECT_EQ(findPlaced(shown, "Your output images", "[page]").label, "Output");
    clickMiddle(m_x, second);
    writeTextFile(m_dir.file("switched"), "\n");
    EXPECT_EQ(findPlaced(clicked, "Your output images", "[page]").label, "Output 2") << readFile(clicked);
    EXPECT_TRUE(findPlaced(clicked, "Your output images", "photo-processed.png").found) << readFile(clicked);

    m_x.closeBox(m_x.waitForWindow("Your output images"));
    EXPECT_TRUE(m_x.waitUntilGone("Your output images"));
    // Back in the run dialog: another run, its outputs closed with Escape.
    const Placed startButton = findPlaced(clicked, "Process", "Start");
    ASSERT_TRUE(startButton.found) << readFile(clicked);
    clickMiddle(m_x, startButton);
    const unsigned long again = m_x.waitForWindow("Your output images");
    ASSERT_NE(again, 0u);
    const ProgramRun ended = closeOutputsAndRunDialog(run, again, process);
    EXPECT_EQ(ended.status, 0) << ended.errors;
    EXPECT_TRUE(fileExists(out + "/photo-copy.png"));
    EXPECT_TRUE(fileExists(out + "/photo-processed.png"));
}

// A file the queue cannot read has left it while the message that says so
// still waits for the user, who then dismisses it with Return.
TEST_F(RealInput, AFileTheQueueRefusedHasGoneWhileItsMessageWaitsForTheUser)
{
    const std::string good = writeInput(m_dir.file("good.png"), 32, 24);
    const std::string notes = m_dir.file("notes.jpg");
    writeTextFile(notes, "not a picture\n");
    const std::string waiting = m_dir.file("waiting.txt");
    const std::string after = m_dir.file("after.txt");
    BackgroundRun run(m_dir, "refused",
                      "answer user\n"
                      "wait-window\n"
                      "wait-file " + m_dir.file("shown") + "\n"
                      "dump " + waiting + "\n"
                      "wait-file " + m_dir.file("dismissed") + "\n"
                      "dump " + after + "\n"
                      "answer no\n"
                      "exit\n",
                      "'" + good + "' '" + notes + "'");
    const ProgramRun ended = dismissTheRefusal(run, [&] {
        writeTextFile(m_dir.file("shown"), "\n");
        ASSERT_TRUE(waitForFile(waiting));
        const std::string queued = readFile(waiting);
        EXPECT_NE(queued.find("image: " + realPath(good)), std::string::npos) << queued;
        EXPECT_EQ(queued.find("notes.jpg"), std::string::npos) << queued;
    });
    EXPECT_EQ(ended.status, 0) << ended.errors;
    EXPECT_EQ(occurrences(ended.errors, "could not be opened or added to the queue"), 1u) << ended.errors;
    EXPECT_EQ(occurrences(readFile(after), "image: "), 1u) << readFile(after);
}

// A job list of more jobs than a list holds is refused saying so; the user
// dismisses the message with Return and the window's jobs stay as they were.
TEST_F(RealInput, AJobListOfMoreJobsThanAListHoldsSaysTheLimitAndReturnDismissesIt)
{
    std::string xml = "<preset><jobs>";
    for (int i = 0; i < 65; ++i) {
        xml += "<job type=\"resize\"/>";
    }
    writeTextFile(m_dir.file("long.xml"), xml + "</jobs></preset>");
    const std::string list = m_dir.file("long.qrj");
    ASSERT_EQ(runCommand("gzip -c '" + m_dir.file("long.xml") + "' > '" + list + "'"), 0);
    const std::string after = m_dir.file("after.txt");
    const ProgramRun ended = refuseJobList(list, after);
    EXPECT_EQ(ended.status, 0) << ended.errors;
    EXPECT_EQ(occurrences(ended.errors, list + ": A job list holds at most 64 jobs."), 1u) << ended.errors;
    EXPECT_EQ(occurrences(ended.errors, "Not a job list file"), 0u) << ended.errors;
    EXPECT_EQ(occurrences(readFile(after), "job: resize"), 0u) << readFile(after);
}

// A recent file that is gone, or one that cannot be read, is refused before
// the workspace changes; the dialog comes back and its close box then cancels.
TEST_F(RealInput, TheStartDialogsCloseBoxAfterARefusedRecentFileCancels)
{
    refuseRecentFilesInTheStartDialog();
}

TEST_F(RealInput, AJobListNotInUtf8IsRefusedSayingSoAndReturnDismissesIt)
{
    refuseAJobListNotInUtf8();
}

// The text job's field takes what the job draws and no more: typed keys
// beyond are refused one by one, a paste beyond is refused whole.
TEST_F(RealInput, TheTextJobsFieldRefusesKeysAndAPasteBeyondWhatTheJobDraws)
{
    const std::string photo = writeInput(m_dir.file("photo.png"), 32, 24);
    const std::string own(998, 'a');
    BackgroundRun run(m_dir, "textlimit",
                      "wait-window\n"
                      "add-job text\n"
                      "set 0 content " + own + "\n"
                      "where " + m_dir.file("shown.txt") + "\n"
                      "wait-file " + m_dir.file("acted") + "\n"
                      "where " + m_dir.file("acted.txt") + "\n"
                      "answer no\n"
                      "exit\n",
                      "'" + photo + "'");
    const unsigned long window = m_x.waitForWindow(untitled);
    ASSERT_NE(window, 0u) << run.finish().errors;
    const Placed field = findPlaced(m_dir.file("shown.txt"), untitled, "[text]", own);
    ASSERT_TRUE(field.found) << run.finish().errors;
    clickMiddle(m_x, field);
    m_x.key(window, "ctrl+End");
    m_x.type(window, "xyz");
    for (const char* keys : {"ctrl+a", "ctrl+c", "ctrl+Home", "ctrl+v"}) {
        m_x.key(window, keys);
    }
    writeTextFile(m_dir.file("acted"), "\n");
    const std::string kept = own + "xy";
    const Placed shown = findPlaced(m_dir.file("acted.txt"), untitled, "[text]", kept);
    EXPECT_TRUE(shown.found) << readFile(m_dir.file("acted.txt")).substr(0, 4000);
    const ProgramRun ended = run.finish();
    EXPECT_EQ(ended.status, 0) << ended.errors;
}

TEST_F(RealInput, UnderAGermanLocaleANumberFieldTakesTheDecimalCommaAndRefusesThePoint)
{
    typeDecimalsUnderAGermanLocale();
}

// The session or a script ends the program while the welcome dialog is
// open: the dialog ends first and the unsaved changes are asked about.
TEST_F(RealInput, AnExitWhileTheWelcomeDialogIsOpenEndsItAndAsksAboutTheChanges)
{
    forgetWelcomeSeen();
    const std::string input = writeInput(m_dir.file("photo.png"), 32, 24);
    const std::string afterClose = m_dir.file("after-close.txt");
    BackgroundRun run(m_dir, "welcome",
                      "wait-window\n"
                      "answer user\n"
                      "wait-shown Welcome\n"
                      "wait-file " + m_dir.file("closed") + "\n"
                      "where " + afterClose + "\n"
                      "wait-file " + m_dir.file("exit") + "\n"
                      "exit\n",
                      "'" + input + "'");
    ASSERT_NE(m_x.waitForWindow("Welcome"), 0u) << run.finish().errors;
    // The main window's own close box waits while the dialog is open: once
    // the program has taken the close (the server had it before the test
    // touches "closed", the script's report waits for every event), the
    // dialog still shows.
    m_x.closeBox(m_x.waitForWindow(untitled));
    writeTextFile(m_dir.file("closed"), "\n");
    ASSERT_TRUE(waitForFile(afterClose)) << run.finish().errors;
    EXPECT_NE(("\n" + readFile(afterClose)).find("\nWelcome\t"), std::string::npos) << readFile(afterClose);
    writeTextFile(m_dir.file("exit"), "\n");
    const unsigned long question = m_x.waitForWindow("Save changes?");
    ASSERT_NE(question, 0u) << run.finish().errors;
    EXPECT_TRUE(m_x.waitUntilGone("Welcome"));
    // "Discard Changes", "Cancel", "Save".
    clickMessageButton(m_x, question, 0, 3);
    const ProgramRun ended = run.finish();
    EXPECT_EQ(ended.status, 0) << ended.errors;
}

// The same while the run dialog is open over a changed workspace.
TEST_F(RealInput, AnExitWhileTheRunDialogIsOpenEndsItAndClosesCleanly)
{
    const std::string input = writeInput(m_dir.file("photo.png"), 32, 24);
    BackgroundRun run(m_dir, "process",
                      "wait-window\n"
                      "add-job grayscale\n"
                      "touch " + m_dir.file("ready") + "\n"
                      "wait-shown Process\n"
                      "wait-file " + m_dir.file("exit") + "\n"
                      "answer no\n"
                      "exit\n",
                      "'" + input + "'");
    ASSERT_NE(openRunDialog(), 0u) << run.finish().errors;
    writeTextFile(m_dir.file("exit"), "\n");
    EXPECT_TRUE(m_x.waitUntilGone("Process"));
    const ProgramRun ended = run.finish();
    EXPECT_EQ(ended.status, 0) << ended.errors;
    EXPECT_NE(ended.errors.find("message: Save changes?"), std::string::npos) << ended.errors;
}

TEST_F(RealInput, ACancelQuestionLeftOpenEndsWithTheRunWhoseSummaryBelongsToItsOwnWindow)
{
    leaveTheCancelQuestionOpenUntilTheRunEnds();
}

TEST_F(RealInputUnderOpenbox, ACancelQuestionLeftOpenEndsWithTheRunWhoseSummaryBelongsToItsOwnWindow)
{
    leaveTheCancelQuestionOpenUntilTheRunEnds();
}

// A new user names a folder on the command line: its dialog opens over the
// window, alone (the script's "where" comes after every deferred call), and
// the welcome follows once it has ended; Return then starts.
TEST_F(RealInputUnderOpenbox, AFolderOnTheCommandLineIsAskedAboutOverItsWindowAndTheWelcomeWaitsForIt)
{
    forgetWelcomeSeen();
    const std::string folder = m_dir.file("photos");
    makeDirs(folder, 0700);
    writeInput(folder + "/a.png", 32, 24);
    const std::string shown = m_dir.file("shown.txt");
    const std::string title = "Add image folder";
    BackgroundRun run(m_dir, "folder", dialogScript(m_dir, "", title), "'" + folder + "'");
    const unsigned long dialog = m_x.waitForWindow(title);
    ASSERT_NE(dialog, 0u) << run.finish().errors;
    const unsigned long window = m_x.waitForWindowTitledFrom("Quorin - Untitled workspace");
    ASSERT_NE(window, 0u) << run.finish().errors;
    ASSERT_TRUE(waitForFile(shown));
    EXPECT_TRUE(findPlaced(shown, title, "Add").found) << readFile(shown);
    EXPECT_FALSE(findPlaced(shown, "Welcome", "Start").found) << readFile(shown);
    expectOver(dialog, window);
    m_x.key(dialog, "Escape");
    EXPECT_TRUE(m_x.waitUntilGone(title));
    const unsigned long welcome = m_x.waitForWindow("Welcome");
    ASSERT_NE(welcome, 0u) << run.finish().errors;
    expectOver(welcome, window);
    m_x.key(welcome, "Return");
    EXPECT_TRUE(m_x.waitUntilGone("Welcome"));
    expectCleanEnd(m_dir, run);
}

TEST_F(RealInputUnderOpenbox, TheStartDialogsCloseBoxAfterARefusedRecentFileCancels)
{
    refuseRecentFilesInTheStartDialog();
}

TEST_F(RealInputUnderOpenbox, AJobListNotInUtf8IsRefusedSayingSoAndReturnDismissesIt)
{
    refuseAJobListNotInUtf8();
}

// Two workspace windows: Add folder in the newer one asks "Folder import" as
// a question of its folder dialog (not of the oldest window, which the
// window manager would raise), and the images go to the newer window.
TEST_F(RealInputUnderOpenbox, TheFolderImportQuestionBelongsToTheWindowWhoseCommandAsksIt)
{
    const std::string photo = writeInput(m_dir.file("photo.png"), 32, 24);
    const std::string folder = m_dir.file("photos");
    makeDirs(folder, 0700);
    const std::string added = writeInput(folder + "/a.png", 32, 24);
    const std::string config = programConfigPath(m_dir);
    writeTextFile(config, readFile(config) + "[AddFolder]\nLocation=" + folder + "\n");
    const std::string shown = m_dir.file("shown.txt");
    const std::string first = m_dir.file("first.txt");
    const std::string second = m_dir.file("second.txt");
    BackgroundRun run(m_dir, "two",
                      "wait-window\n"
                      "save " + m_dir.file("one.qrs") + "\n"
                      "answer user\n"
                      "wait-shown Add image folder\n"
                      "where " + shown + "\n"
                      "wait-file " + m_dir.file("added") + "\n"
                      "window 0\n"
                      "dump " + first + "\n"
                      "window 1\n"
                      "dump " + second + "\n"
                      "answer no\n"
                      "answer no\n"
                      "exit\n",
                      "'" + photo + "'");
    const unsigned long oldest = m_x.waitForWindow("Quorin - one.qrs");
    ASSERT_NE(oldest, 0u) << run.finish().errors;
    m_x.key(oldest, "ctrl+n");
    const unsigned long start = m_x.waitForWindow("Start new workspace");
    ASSERT_NE(start, 0u) << run.finish().errors;
    m_x.key(start, "Return");
    const unsigned long newer = m_x.waitForWindowTitledFrom("Quorin - Untitled workspace");
    ASSERT_NE(newer, 0u) << run.finish().errors;
    m_x.key(newer, "ctrl+u");
    const unsigned long dialog = m_x.waitForWindow("Add image folder");
    ASSERT_NE(dialog, 0u) << run.finish().errors;
    const Placed add = findPlaced(shown, "Add image folder", "Add");
    ASSERT_TRUE(add.found) << readFile(shown);
    clickMiddle(m_x, add);
    const unsigned long question = m_x.waitForWindow("Folder import");
    ASSERT_NE(question, 0u) << run.finish().errors;
    EXPECT_EQ(m_x.transientFor(question), dialog) << "the oldest window is " << oldest;
    // "No", "Yes".
    clickMessageButton(m_x, question, 1, 2);
    EXPECT_TRUE(m_x.waitUntilGone("Add image folder"));
    writeTextFile(m_dir.file("added"), "\n");
    const ProgramRun ended = run.finish();
    EXPECT_EQ(ended.status, 0) << ended.errors;
    ASSERT_TRUE(fileExists(second)) << ended.errors;
    EXPECT_NE(readFile(second).find("image: " + realPath(added)), std::string::npos) << readFile(second);
    EXPECT_EQ(readFile(first).find("image: " + realPath(added)), std::string::npos) << readFile(first);
}

// The first Monitor folder dialog of a session opens over its window with
// its buttons laid out whole and no complaint of the toolkit; Escape ends it.
TEST_F(RealInputUnderOpenbox, TheFirstMonitorDialogOpensLaidOutOverItsWindow)
{
    const std::string photo = writeInput(m_dir.file("photo.png"), 32, 24);
    const std::string shown = m_dir.file("shown.txt");
    const std::string title = "Monitor folder";
    BackgroundRun run(m_dir, "monitor", dialogScript(m_dir, "touch " + m_dir.file("ready") + "\n", title),
                      "'" + photo + "'");
    const unsigned long window = m_x.waitForWindow(untitled);
    ASSERT_NE(window, 0u) << run.finish().errors;
    ASSERT_TRUE(waitForFile(m_dir.file("ready")));
    m_x.key(window, "ctrl+alt+Return");
    const unsigned long dialog = m_x.waitForWindow(title);
    ASSERT_NE(dialog, 0u) << run.finish().errors;
    for (const char* label : {"Start monitoring", "Cancel"}) {
        const Placed button = findPlaced(shown, title, label);
        ASSERT_TRUE(button.found) << label << "\n" << readFile(shown);
        EXPECT_GE(button.rect.height, 20) << label;
        EXPECT_GE(button.rect.width, 40) << label;
    }
    expectOver(dialog, window);
    m_x.key(dialog, "Escape");
    EXPECT_TRUE(m_x.waitUntilGone(title));
    expectCleanEnd(m_dir, run);
}

TEST_F(RealInputUnderOpenbox, UnderAGermanLocaleANumberFieldTakesTheDecimalCommaAndRefusesThePoint)
{
    typeDecimalsUnderAGermanLocale();
}

TEST_F(RealInput, AFolderImportTellsWhatItLeavesOutForItsFormat)
{
    importAFolderThatHoldsFormatsTheQueueDoesNotOpen();
}

TEST_F(RealInputUnderOpenbox, AFolderImportTellsWhatItLeavesOutForItsFormat)
{
    importAFolderThatHoldsFormatsTheQueueDoesNotOpen();
}

TEST_F(RealInput, AnAbortedMonitoringKeepsItsRowsAndSumsItselfUp)
{
    abortAMonitoringThatLeftAFileOut();
}

TEST_F(RealInputUnderOpenbox, AnAbortedMonitoringKeepsItsRowsAndSumsItselfUp)
{
    abortAMonitoringThatLeftAFileOut();
}
