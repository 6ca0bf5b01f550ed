// SPDX-License-Identifier: GPL-3.0-or-later
// How the results of background threads reach a window (or any other event
// handler) only while it lives. A worker never touches its window: it posts
// events or queued calls through its port, and the window's link, a member
// of the window, is cut under the link's lock when the window goes (or by
// an explicit detach), so that no post can race the destruction; whatever
// is posted afterwards is dropped. Workers started through a link run
// detached, never let an exception out, always run their "done" step (on
// the starting thread when no thread could be made, so that the owner still
// hears of the end), and are counted: an owner whose workers use its own
// state waits for them before it goes, and an owner that must outlive its
// workers (the application object and its web request) does the same.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include <wx/event.h>

struct WorkerLinkState;

// The workers of one kind over all their owners, a static of the class that
// starts them: how many have not ended yet.
class WorkerCount
{
public:
    int running() const { return m_running; }

private:
    friend class WorkerLinkBase;
    std::atomic<int> m_running{0};
};

// What a worker holds of its link; copies share the link, and a port stays
// safe to use when the target is long gone.
class WorkerPortBase
{
public:
    // Queues the event to the target while it lives, which then owns it;
    // otherwise deletes it. True when it was queued.
    bool post(wxEvent* event) const;

protected:
    explicit WorkerPortBase(std::shared_ptr<WorkerLinkState> state) : m_state(std::move(state)) {}
    // Hands the target to `queue` under the link's lock, while it lives.
    bool withTarget(const std::function<void(wxEvtHandler&)>& queue) const;

private:
    std::shared_ptr<WorkerLinkState> m_state;
};

template <class Target>
class WorkerPort : public WorkerPortBase
{
public:
    // Queues `step` to the GUI thread, to run with the target while it lives;
    // a call still queued when the target goes is dropped with it.
    bool call(std::function<void(Target&)> step) const
    {
        return withTarget([&step](wxEvtHandler& handler) {
            Target* target = static_cast<Target*>(&handler);
            target->CallAfter([target, step] { step(*target); });
        });
    }

private:
    template <class>
    friend class WorkerLink;
    explicit WorkerPort(std::shared_ptr<WorkerLinkState> state) : WorkerPortBase(std::move(state)) {}
};

class WorkerLinkBase
{
public:
    WorkerLinkBase(const WorkerLinkBase&) = delete;
    WorkerLinkBase& operator=(const WorkerLinkBase&) = delete;

    // GUI thread. Cuts the link: once this returns, nothing posted through it
    // reaches the target.
    void detach();
    // GUI thread. Returns once every worker started through this link has
    // ended. Whoever waits must first make sure that the workers can end
    // (an abort), since they are not interrupted.
    void waitForWorkers();

protected:
    WorkerLinkBase(wxEvtHandler* target, WorkerCount* count);
    ~WorkerLinkBase();

    bool startThread(std::function<void()> work, std::function<void()> done);

    std::shared_ptr<WorkerLinkState> m_state;

private:
    static void runWorker(std::shared_ptr<WorkerLinkState> state, WorkerCount* count, std::function<void()> work,
                          std::function<void()> done);
    static void ended(WorkerLinkState& state, WorkerCount* count);

    WorkerCount* m_count;
};

// The link of one target; a member of the target, so that the target's
// destruction cuts it.
template <class Target>
class WorkerLink : public WorkerLinkBase
{
public:
    using Port = WorkerPort<Target>;

    // `count`, when given, counts these workers together with others of their kind.
    explicit WorkerLink(Target* target, WorkerCount* count = nullptr) : WorkerLinkBase(target, count) {}

    Port port() const { return Port(m_state); }

    // Starts a detached worker that runs work(port) and then done(port),
    // also when work throws; an exception never leaves the thread. What the
    // two hold is freed before the worker counts as ended. False when no
    // thread could be made: then done runs at once, here.
    bool start(std::function<void(const Port&)> work, std::function<void(const Port&)> done = nullptr)
    {
        const Port worker = port();
        std::function<void()> finish;
        if (done) {
            finish = [worker, done] { done(worker); };
        }
        return startThread([worker, work] { work(worker); }, std::move(finish));
    }
};
