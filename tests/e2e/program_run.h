// SPDX-License-Identifier: GPL-3.0-or-later
// Starting the real program from a test: with files on its command line, a
// script of commands (QUORIN_TEST_SCRIPT) that acts through its windows, and
// a home of the test's own, so that no start sees what another test left
// (a recovery file, a recent list, the single-instance lock).
#pragma once

#include <string>
#include <thread>

#include "support/fixtures.h"

std::string programPath();

// The title of the first window, its new workspace changed.
const std::string untitled = "Quorin - Untitled workspace *";

// The build folder's screenshots/, kept as artefacts of the run.
std::string screenshotDir();

struct ProgramRun
{
    int status = -1;
    std::string errors;
};

// The home, configuration, data and runtime folders of the program's starts
// in the test's folder: made at the first start, with the configuration the
// test runner gives every test program; later starts of the same test share
// them, as a user's starts do.
std::string programEnvironment(const TempDir& dir);
// The configuration file of those starts, made as above when missing.
std::string programConfigPath(const TempDir& dir);

// Starts the program with the script and the arguments (and the variables
// of the environment given, as "NAME='value'", which win over the test's
// home), and waits until it ends.
ProgramRun runProgram(const TempDir& dir, const std::string& name, const std::string& script,
                      const std::string& arguments, const std::string& environment = std::string());
// The same with another copy of the program (an installed one).
ProgramRun runProgramAt(const std::string& program, const TempDir& dir, const std::string& name,
                        const std::string& script, const std::string& arguments,
                        const std::string& environment = std::string());

// The toolkit's complaints among the program's messages (criticals and
// warnings: a window laid out with less room than its controls need, a
// dialog shown before it was laid out), one a line; empty when none.
std::string gtkComplaints(const std::string& errors);

// An input photo written an hour ago, as users bring them.
std::string writeInput(const std::string& path, size_t width, size_t height);

// Waits, bounded, until the file is there.
[[nodiscard]] bool waitForFile(const std::string& path);

// The program run on a thread of its own, for a test that acts while it runs.
class BackgroundRun
{
public:
    BackgroundRun(const TempDir& dir, const std::string& name, const std::string& script,
                  const std::string& arguments, const std::string& environment = std::string());
    ~BackgroundRun();
    BackgroundRun(const BackgroundRun&) = delete;
    BackgroundRun& operator=(const BackgroundRun&) = delete;

    ProgramRun finish();

private:
    ProgramRun m_run;
    std::thread m_thread;
};

// The script of a run that opens a dialog by the commands, reports where the
// windows stand once the dialog shows (shown.txt) and again once the test
// has acted (it touches "acted"; acted.txt), and exits once the test is done
// (it touches "done"), the unsaved changes discarded.
std::string dialogScript(const TempDir& dir, const std::string& open, const std::string& title);
// What the run of such a script reports, once the test has acted.
std::string actedReport(const TempDir& dir);
// The test has acted and is done: the run ends with status 0 and without a
// complaint of the toolkit.
void expectCleanEnd(const TempDir& dir, BackgroundRun& run);
