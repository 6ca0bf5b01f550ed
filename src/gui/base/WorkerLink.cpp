// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/base/WorkerLink.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

struct WorkerLinkState
{
    std::mutex mutex;
    std::condition_variable ended;
    // Null once the link is cut; read and written under the mutex only.
    wxEvtHandler* target;
    int running = 0;

    explicit WorkerLinkState(wxEvtHandler* handler) : target(handler) {}
};

bool WorkerPortBase::post(wxEvent* event) const
{
    const bool queued = withTarget([event](wxEvtHandler& target) { target.QueueEvent(event); });
    if (!queued) {
        delete event;
    }
    return queued;
}

bool WorkerPortBase::withTarget(const std::function<void(wxEvtHandler&)>& queue) const
{
    // Queued under the lock that the cut takes, so the target cannot go in between.
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (m_state->target == nullptr) {
        return false;
    }
    queue(*m_state->target);
    return true;
}

WorkerLinkBase::WorkerLinkBase(wxEvtHandler* target, WorkerCount* count)
    : m_state(std::make_shared<WorkerLinkState>(target)), m_count(count)
{
}

WorkerLinkBase::~WorkerLinkBase()
{
    detach();
}

void WorkerLinkBase::detach()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->target = nullptr;
}

void WorkerLinkBase::waitForWorkers()
{
    std::unique_lock<std::mutex> lock(m_state->mutex);
    m_state->ended.wait(lock, [this] { return m_state->running == 0; });
}

bool WorkerLinkBase::startThread(std::function<void()> work, std::function<void()> done)
{
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        ++m_state->running;
    }
    if (m_count != nullptr) {
        ++m_count->m_running;
    }
    try {
        // The thread gets a copy of done: this one serves when it cannot start.
        std::thread(&WorkerLinkBase::runWorker, m_state, m_count, std::move(work), done).detach();
        return true;
    } catch (const std::system_error&) {
        if (done) {
            done();
        }
        ended(*m_state, m_count);
        return false;
    }
}

void WorkerLinkBase::runWorker(std::shared_ptr<WorkerLinkState> state, WorkerCount* count, std::function<void()> work,
                               std::function<void()> done)
{
    // An exception that left the thread would end the program.
    try {
        work();
    } catch (...) {
    }
    work = nullptr;
    if (done) {
        try {
            done();
        } catch (...) {
        }
        done = nullptr;
    }
    ended(*state, count);
}

void WorkerLinkBase::ended(WorkerLinkState& state, WorkerCount* count)
{
    if (count != nullptr) {
        --count->m_running;
    }
    std::lock_guard<std::mutex> lock(state.mutex);
    --state.running;
    state.ended.notify_all();
}
