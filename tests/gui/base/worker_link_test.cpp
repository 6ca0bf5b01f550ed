// SPDX-License-Identifier: GPL-3.0-or-later
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>
#include <wx/panel.h>

#include "gui/base/WorkerLink.h"
#include "support/gui_wait.h"

namespace {

wxDEFINE_EVENT(EVT_TEST_RESULT, wxThreadEvent);

// Shared by the links of all the test windows, and outside them, so that the tests can still wait
// for the workers after a window is gone.
WorkerCount testWorkers;

// Holds workers inside their work until the test lets them go; bounded, so
// that a failed test never leaves a thread behind for good.
struct Gate
{
    // Atomic, as one thread opens the gate while workers are reading it.
    std::atomic<bool> open{false};
    void pass() const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!open && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
    }
};

// What reached the GUI thread, counted outside the window, which may be gone.
struct Delivered
{
    int events = 0;
    int calls = 0;
};

// A window whose results come from workers, as the program's windows get them.
class ResultWindow : public wxPanel
{
public:
    using Link = WorkerLink<ResultWindow>;

    ResultWindow(wxWindow* parent, Delivered* delivered)
        : wxPanel(parent), m_delivered(delivered), m_link(this, &testWorkers)
    {
        Bind(EVT_TEST_RESULT, [this](wxThreadEvent&) { ++m_delivered->events; });
    }
    Link& link() { return m_link; }
    void onResult() { ++m_delivered->calls; }

private:
    Delivered* m_delivered;
    // As a member it is destroyed before the wxPanel base, so the link ends while the window part
    // of the object still exists.
    Link m_link;
};

// What a worker saw of its posts.
struct WorkerReport
{
    std::atomic<bool> started{false};
    std::atomic<bool> posted{false};
    std::atomic<bool> called{false};
    std::atomic<bool> done{false};
};

// The first function is the work, the second the step run after it. Both hold references to the
// gate and the report, so the caller must keep these alive until the worker has ended.
void startReportingWorker(ResultWindow* window, const Gate& gate, WorkerReport& report)
{
    window->link().start(
        [&gate, &report](const ResultWindow::Link::Port& port) {
            // Set before the gate, so the test can tell that the worker is inside its work and
            // still has its posts ahead of it.
            report.started = true;
            gate.pass();
            report.posted = port.post(new wxThreadEvent(EVT_TEST_RESULT));
            report.called = port.call([](ResultWindow& target) { target.onResult(); });
        },
        [&report](const ResultWindow::Link::Port&) { report.done = true; });
}

} // namespace

TEST(WorkerLink, ResultsReachTheWindowOnlyWhileItLives)
{
    for (bool destroyFirst : {false, true}) {
        SCOPED_TRACE(destroyFirst ? "window destroyed while the worker is busy" : "window alive");
        TestFrame frame;
        Delivered delivered;
        ResultWindow* window = new ResultWindow(frame.frame(), &delivered);
        frame.fill(window);
        Gate gate;
        WorkerReport report;
        startReportingWorker(window, gate, report);
        ASSERT_TRUE(pumpUntil([&] { return report.started.load(); }));
        if (destroyFirst) {
            // A child window is deleted at once by Destroy, not later as a frame is, so the window
            // is gone before the gate opens and the worker posts.
            window->Destroy();
        }
        gate.open = true;
        ASSERT_TRUE(pumpUntil([] { return testWorkers.running() == 0; }));
        // No running worker means no new posts, but the last ones may still be queued; they are
        // handled here before the counts are compared.
        pumpEvents();

        EXPECT_TRUE(report.done);
        EXPECT_EQ(report.posted, !destroyFirst);
        EXPECT_EQ(report.called, !destroyFirst);
        EXPECT_EQ(delivered.events, destroyFirst ? 0 : 1);
        EXPECT_EQ(delivered.calls, destroyFirst ? 0 : 1);
    }
}

TEST(WorkerLink, AWorkerThatThrowsEndsQuietlyAndStillRunsItsDoneStep)
{
    TestFrame frame;
    Delivered delivered;
    ResultWindow* window = new ResultWindow(frame.frame(), &delivered);
    frame.fill(window);
    // One exception derived from std::exception and one plain int: a handler for the first kind
    // alone would let the second leave the thread, which ends the whole program.
    const std::function<void()> throws[] = {[] { throw std::runtime_error("broken"); }, [] { throw 7; }};
    for (const std::function<void()>& thrower : throws) {
        window->link().start([thrower](const ResultWindow::Link::Port&) { thrower(); },
                             [](const ResultWindow::Link::Port& port) {
                                 port.call([](ResultWindow& target) { target.onResult(); });
                             });
    }
    // Each of the two workers adds one call, and only from its done step, so reaching 2 shows that
    // the step ran after both kinds of exception and that its port still worked.
    ASSERT_TRUE(pumpUntil([&] { return delivered.calls == 2; }));
    EXPECT_TRUE(pumpUntil([] { return testWorkers.running() == 0; }));
}

TEST(WorkerLink, AnOwnerWaitingForItsWorkersGoesOnlyOnceTheyEnded)
{
    wxEvtHandler owner;
    // Made without a shared count, so waiting goes through the link itself.
    WorkerLink<wxEvtHandler> link(&owner);
    Gate gate;
    std::atomic<int> finished{0};
    const int count = 3;
    for (int i = 0; i < count; ++i) {
        link.start([&gate, &finished](const WorkerLink<wxEvtHandler>::Port&) {
            gate.pass();
            ++finished;
        });
    }
    link.detach();
    // After detach a post is refused and reports so, even though the owner still exists and its
    // workers may still be running.
    EXPECT_FALSE(link.port().post(new wxThreadEvent(EVT_TEST_RESULT)));
    // Opened from another thread because waitForWorkers blocks this one; otherwise the workers
    // would stay at the gate until its 30 seconds ran out.
    std::thread opener([&gate] { gate.open = true; });
    link.waitForWorkers();
    opener.join();
    // Each worker counts itself after passing the gate, so finding all 3 here shows that the wait
    // did not return early. It also has to come before the end of the test, since the workers use
    // the gate and the counter by reference.
    EXPECT_EQ(finished, count);
}
