// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up time of the program: from starting the executable to its main
// window shown (the splash stays at least 3.5 s of that), and to the end of
// the process after an exit, over a few runs with a fresh home each time.
//
//   quorin-startup-bench [runs]      needs a display (run it under xvfb-run
//                                    on a machine without one)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "main/platform.h"

// Starts the program as a child process several times and reports the median times until its
// window is shown and until it has ended. For each run, main names a folder of its own; startOnce
// puts a home, a script and later a marker file there, spawns the child and polls for the marker
// and the exit. The first run that fails ends the benchmark, so the medians cover complete runs
// only.
extern char** environ;

namespace {

// The -1 values mean "not reached": a failed spawn returns all three unchanged, and a child that
// never made the marker leaves shownSeconds negative.
struct StartUp
{
    double shownSeconds = -1;
    double exitedSeconds = -1;
    int status = -1;
};

StartUp startOnce(const std::string& program, const std::string& scratch)
{
    const std::string home = scratch + "/home";
    // This also has to create the run folder above the home, which main only names; the script is
    // written there next.
    makeDirs(home, 0700);
    const std::string marker = scratch + "/shown";
    const std::string script = scratch + "/startup.script";
    // The marker is touched after the wait for the window and before the exit, so its appearance
    // tells the parent that the window is up.
    std::ofstream(script) << "wait-window\ntouch " << marker << "\nexit\n";

    std::vector<std::string> settings = {"QUORIN_TEST_SCRIPT=" + script, "HOME=" + home,
                                         "XDG_CONFIG_HOME=" + home + "/.config",
                                         "XDG_DATA_HOME=" + home + "/.local/share"};
    std::vector<char*> environment;
    // Iterates by reference because the environment keeps pointers into these strings; settings
    // must neither change nor go away before the spawn.
    for (std::string& each : settings) {
        environment.push_back(&each[0]);
    }
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string text = *variable;
        const std::string name = text.substr(0, text.find('='));
        // Inherited values of the four variables are left out, since a second entry of the same
        // name would make it unclear which one the child reads.
        if (name != "QUORIN_TEST_SCRIPT" && name != "HOME" && name != "XDG_CONFIG_HOME" && name != "XDG_DATA_HOME") {
            environment.push_back(*variable);
        }
    }
    // posix_spawn finds the end of the array by this null pointer.
    environment.push_back(nullptr);
    std::string executable = program;
    char* arguments[] = {&executable[0], nullptr};

    StartUp result;
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), nullptr, nullptr, arguments, environment.data()) != 0) {
        return result;
    }
    auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    int status = 0;
    while (true) {
        if (result.shownSeconds < 0 && pathExists(marker)) {
            result.shownSeconds = seconds();
        }
        // WNOHANG returns at once while the child runs, so one loop can watch both the marker and
        // the exit; with the 2 ms sleep, times are about that coarse.
        if (waitpid(child, &status, WNOHANG) == child) {
            result.exitedSeconds = seconds();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // A child ended by a signal has no exit code and gets -1, which main treats as a failure like
    // any other nonzero status.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Takes a copy, so sorting leaves the caller's order alone. Three values give index 1, the middle
// one; four give index 2, the upper of the two middle ones.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    // Text that is not a number, zero and negative counts all become one run.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    if (std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "no display: run it as  xvfb-run -a %s\n", argv[0]);
        return 2;
    }
    const std::string program = executableDir() + "/quorin";
    char scratchTemplate[] = "/tmp/quorin-startup.XXXXXX";
    const char* scratch = mkdtemp(scratchTemplate);
    if (scratch == nullptr) {
        return 1;
    }
    std::vector<double> shown, exited;
    for (int run = 1; run <= runs; ++run) {
        const std::string folder = std::string(scratch) + "/run" + std::to_string(run);
        const StartUp startUp = startOnce(program, folder);
        if (startUp.status != 0 || startUp.shownSeconds < 0) {
            std::fprintf(stderr, "run %d: the program ended with status %d before its window showed\n", run,
                         startUp.status);
            return 1;
        }
        std::printf("run %d: main window shown after %.3f s, process ended after %.3f s\n", run,
                    startUp.shownSeconds, startUp.exitedSeconds);
        shown.push_back(startUp.shownSeconds);
        exited.push_back(startUp.exitedSeconds);
    }
    std::printf("start-up: median %.3f s to a shown main window (the splash alone stays 3.5 s), %.3f s to exit\n",
                median(shown), median(exited));
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    return 0;
}
