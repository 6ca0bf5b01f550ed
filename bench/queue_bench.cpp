// SPDX-License-Identifier: GPL-3.0-or-later
// Large queues in a main window: how long a workspace of many images, and the
// same images added by the open-file dialog, a drop and the command line,
// take until the window is shown and answers again (its first idle time);
// how long until every thumbnail is made, the longest the window stays
// without an idle time meanwhile, and the memory the queue takes.
//
//   quorin-queue-bench [images...]   needs a display (run it under xvfb-run
//                                    on a machine without one); the default
//                                    sizes are 1000 and 10000
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <string>
#include <vector>

#include <wx/evtloop.h>
#include <wx/init.h>

#include "GuiApp.h"
#include "gui/controls/Thumbviewer.h"
#include "gui/documents/WorkspaceDocument.h"
#include "gui/queue/InputFileDropTarget.h"
#include "gui/queue/InputPanel.h"
#include "gui/shell/MainFrame.h"
#include "main/image.h"
#include "main/platform.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The heap in use (what the program holds, whatever the allocator keeps
// for later) and the resident size, in MiB.
double heapMiB()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

double residentMiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::atof(line.c_str() + 6) / 1024.0;
        }
    }
    return 0.0;
}

// Photo-like content in a small JPEG, written once and copied to every name.
std::vector<std::string> writeImages(const std::string& folder, int count)
{
    Magick::Image photo(Magick::Geometry(480, 320), Magick::Color("white"));
    photo.read("plasma:fractal");
    photo.magick("JPEG");
    photo.quality(85);
    Magick::Blob blob;
    photo.write(&blob);
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/photo%05d.jpg", i);
        paths.push_back(folder + name);
        std::ofstream(paths.back(), std::ios::binary)
            .write(static_cast<const char*>(blob.data()), static_cast<std::streamsize>(blob.length()));
    }
    return paths;
}

struct Measure
{
    double returnedSeconds = 0;
    double shownSeconds = 0;
    double thumbnailsSeconds = 0;
    double longestStallSeconds = 0;
    double rowsMiB = 0;
    double queueMiB = 0;
    double residentMiB = 0;
    int rows = 0;
};

bool allThumbnails(Thumbviewer* viewer)
{
    for (int i = viewer->getItemCount() - 1; i >= 0; --i) {
        if (!viewer->getThumbnail(i).IsOk()) {
            return false;
        }
    }
    return true;
}

// Runs the action on a fresh main window inside a running event loop and
// follows the window until the queue holds the rows expected, each with its
// thumbnail. The window counts as shown at its first idle time once the
// action has returned; a timer of 10 ms tells how long the window stays busy
// while the thumbnails come.
Measure measure(const std::function<MainFrame*()>& action, int expectedRows)
{
    Measure result;
    const double before = heapMiB();
    wxGUIEventLoop loop;
    MainFrame* frame = nullptr;
    Clock::time_point start;
    Clock::time_point lastTick = Clock::now();
    auto onIdle = [&](wxIdleEvent& event) {
        if (frame != nullptr && frame->IsShown() && result.shownSeconds == 0) {
            result.shownSeconds = secondsSince(start);
            result.rowsMiB = heapMiB() - before;
            lastTick = Clock::now();
        }
        event.Skip();
    };
    wxTheApp->Bind(wxEVT_IDLE, onIdle);
    wxTheApp->CallAfter([&] {
        start = Clock::now();
        frame = action();
        result.returnedSeconds = secondsSince(start);
    });
    wxTimer tick;
    tick.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        const Clock::time_point now = Clock::now();
        if (result.shownSeconds > 0) {
            result.longestStallSeconds =
                std::max(result.longestStallSeconds, std::chrono::duration<double>(now - lastTick).count() - 0.010);
        }
        lastTick = now;
        if (frame == nullptr || result.shownSeconds == 0) {
            return;
        }
        Thumbviewer* viewer = frame->getInputPanel()->getThumbviewer();
        if (frame->getInputPanel()->getImageCount() == expectedRows && allThumbnails(viewer)) {
            result.thumbnailsSeconds = secondsSince(start);
            result.rows = frame->getInputPanel()->getImageCount();
            loop.Exit();
        }
    });
    tick.Start(10);
    loop.Run();
    tick.Stop();
    wxTheApp->Unbind(wxEVT_IDLE, onIdle);
    result.queueMiB = heapMiB() - before;
    result.residentMiB = residentMiB();
    frame->Destroy();
    wxGUIEventLoop settle;
    wxTheApp->CallAfter([&] { settle.Exit(); });
    settle.Run();
    return result;
}

void report(const char* way, int images, const Measure& m)
{
    std::printf("%-19s %6d images: window shown after %.3f s (the call took %.3f s); thumbnails after %.2f s, "
                "busy at most %.3f s meanwhile; %d rows; heap +%.1f MiB with the rows, +%.1f MiB with the thumbnails "
                "(%.2f MiB per 1000 images), resident %.0f MiB\n",
                way, images, m.shownSeconds, m.returnedSeconds, m.thumbnailsSeconds, m.longestStallSeconds, m.rows,
                m.rowsMiB, m.queueMiB, images > 0 ? m.queueMiB * 1000.0 / images : 0.0, m.residentMiB);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        sizes.push_back(std::max(1, std::atoi(argv[i])));
    }
    if (sizes.empty()) {
        sizes = {1000, 10000};
    }
    if (std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "no display: run it as  xvfb-run -a %s\n", argv[0]);
        return 2;
    }
    char scratchTemplate[] = "/tmp/quorin-queue-bench.XXXXXX";
    const char* scratch = mkdtemp(scratchTemplate);
    if (scratch == nullptr) {
        return 1;
    }
    const std::string home = std::string(scratch) + "/home";
    makeDirs(home, 0700);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);

    int argc0 = 1;
    wxApp::SetInstance(new GuiApp);
    if (!wxEntryStart(argc0, argv)) {
        return 1;
    }
    GuiApp& app = wxGetApp();
    if (!app.initServices()) {
        return 1;
    }

    for (int images : sizes) {
        const std::string folder = std::string(scratch) + "/images" + std::to_string(images);
        makeDirs(folder, 0755);
        const std::vector<std::string> paths = writeImages(folder, images);
        wxArrayString names;
        WorkspaceDocument document;
        for (const std::string& path : paths) {
            names.Add(fromUtf8(path));
            document.images.push_back(WorkspaceImage{path, false});
        }
        const std::string workspace = folder + ".qrs";
        document.save(workspace);

        report("workspace", images, measure([&] {
                   MainFrame* frame = app.getOrCreateMainFrame();
                   frame->openWorkspace(workspace, false);
                   return frame;
               }, images));
        report("open-file dialog", images, measure([&] {
                   MainFrame* frame = app.getOrCreateMainFrame();
                   frame->addImages(names);
                   return frame;
               }, images));
        report("drop", images, measure([&] {
                   MainFrame* frame = app.getOrCreateMainFrame();
                   InputFileDropTarget(frame).OnDropFiles(0, 0, names);
                   return frame;
               }, images));
        report("command line", images, measure([&] {
                   app.openFiles(names);
                   return app.getOrCreateMainFrame();
               }, images));

        // The same workspace after a fifth of its files went: their rows leave the queue.
        const int missing = images / 5;
        for (int i = 0; i < missing; ++i) {
            std::filesystem::remove(paths[static_cast<size_t>(i) * 5]);
        }
        report("workspace, 1/5 gone", images, measure([&] {
                   MainFrame* frame = app.getOrCreateMainFrame();
                   frame->openWorkspace(workspace, false);
                   return frame;
               }, images - missing));
    }

    app.OnExit();
    wxEntryCleanup();
    std::filesystem::remove_all(scratch);
    return 0;
}
