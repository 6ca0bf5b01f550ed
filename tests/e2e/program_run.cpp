// SPDX-License-Identifier: GPL-3.0-or-later
#include "e2e/program_run.h"

#include <chrono>
#include <cstdlib>
#include <sstream>

#include <Magick++.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "main/platform.h"

// Runs the program through a shell with a home inside the test's folder, and hands back its exit
// status and what it wrote to stderr. A run blocks its caller; BackgroundRun moves it to a thread
// so that the test can act meanwhile. Test and script then keep in step through files in that
// folder, one side creating a file that the other waits for.
std::string programPath()
{
    return executableDir() + "/quorin";
}

std::string screenshotDir()
{
    const std::string dir = executableDir() + "/../screenshots";
    makeDirs(dir, 0755);
    return normalizePath(dir);
}

std::string programConfigPath(const TempDir& dir)
{
    // Called for its side effect, the configuration file; the returned string is not needed here.
    programEnvironment(dir);
    return dir.file("home") + "/.config/Quorin.conf";
}

std::string programEnvironment(const TempDir& dir)
{
    const std::string home = dir.file("home");
    const std::string config = home + "/.config";
    const std::string runtime = dir.file("runtime");
    // The configuration file marks the first start: once it exists it is not rewritten, so a
    // test's edits to it last.
    if (!fileExists(config + "/Quorin.conf")) {
        makeDirs(config, 0700);
        makeDirs(runtime, 0700);
        chmod(runtime.c_str(), 0700);
        // What the runner set up for the test program: web requests to a
        // closed port, the welcome dialog seen.
        const char* given = std::getenv("XDG_CONFIG_HOME");
        const std::string runnerConfig = given != nullptr ? readFile(std::string(given) + "/Quorin.conf") : "";
        writeTextFile(config + "/Quorin.conf", runnerConfig);
    }
    return "HOME='" + home + "' XDG_CONFIG_HOME='" + config + "' XDG_DATA_HOME='" + home +
           "/.local/share' XDG_CACHE_HOME='" + home + "/.cache' XDG_RUNTIME_DIR='" + runtime + "'";
}

ProgramRun runProgram(const TempDir& dir, const std::string& name, const std::string& script,
                      const std::string& arguments, const std::string& environment)
{
    return runProgramAt(programPath(), dir, name, script, arguments, environment);
}

ProgramRun runProgramAt(const std::string& program, const TempDir& dir, const std::string& name,
                        const std::string& script, const std::string& arguments, const std::string& environment)
{
    const std::string scriptPath = dir.file(name + ".script");
    const std::string errorPath = dir.file(name + ".stderr");
    writeTextFile(scriptPath, script);
    ProgramRun run;
    // In a shell the later of two assignments to one name wins, so environment must follow the
    // test's home. The arguments go in unquoted: callers quote each path.
    run.status = runCommand(programEnvironment(dir) + " " + environment + " QUORIN_TEST_SCRIPT='" + scriptPath +
                            "' timeout 300 '" + program + "' " + arguments + " > /dev/null 2> '" + errorPath +
                            "'");
    run.errors = readFile(errorPath);
    return run;
}

std::string gtkComplaints(const std::string& errors)
{
    std::istringstream lines(errors);
    std::string line;
    std::string complaints;
    while (std::getline(lines, line)) {
        if (line.find("Gtk-CRITICAL") != std::string::npos || line.find("Gtk-WARNING") != std::string::npos) {
            complaints += line + "\n";
        }
    }
    return complaints;
}

std::string writeInput(const std::string& path, size_t width, size_t height)
{
    Magick::Image image = gradientImage(width, height);
    image.write(path);
    // Must follow the write, which sets the time to now.
    runCommand("touch -d '1 hour ago' '" + path + "'");
    return path;
}

bool waitForFile(const std::string& path)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!fileExists(path) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Looks once more, so a file that came during the last sleep still counts. Existence says
    // nothing of complete contents.
    return fileExists(path);
}

// The strings are copied, as the thread outlives the constructor's arguments; dir is a reference
// and must outlive the run. m_run is declared before m_thread, so it exists before the thread
// writes to it.
BackgroundRun::BackgroundRun(const TempDir& dir, const std::string& name, const std::string& script,
                             const std::string& arguments, const std::string& environment)
    : m_thread([=, &dir] { m_run = runProgram(dir, name, script, arguments, environment); })
{
}

// A failed ASSERT can leave a test before finish(), and destroying a joinable std::thread
// terminates the process.
BackgroundRun::~BackgroundRun()
{
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

// Call once: a second join throws. Only after the join may m_run be read.
ProgramRun BackgroundRun::finish()
{
    m_thread.join();
    return m_run;
}

// open must be empty or end in a newline: "answer user\n" gives its own line before wait-shown.
std::string dialogScript(const TempDir& dir, const std::string& open, const std::string& title)
{
    return "wait-window\n" + open + "wait-shown " + title + "\n" + "where " + dir.file("shown.txt") + "\n" +
           "wait-file " + dir.file("acted") + "\n" + "where " + dir.file("acted.txt") + "\n" + "wait-file " +
           dir.file("done") + "\n" + "answer no\nexit\n";
}

// Returns at once; the caller waits for the report.
std::string actedReport(const TempDir& dir)
{
    writeTextFile(dir.file("acted"), "\n");
    return dir.file("acted.txt");
}

void expectCleanEnd(const TempDir& dir, BackgroundRun& run)
{
    // The script waits for "acted" before "done", so both are needed even when actedReport was not
    // called.
    writeTextFile(dir.file("acted"), "\n");
    writeTextFile(dir.file("done"), "\n");
    const ProgramRun ended = run.finish();
    EXPECT_EQ(ended.status, 0) << ended.errors;
    EXPECT_EQ(gtkComplaints(ended.errors), "");
}
