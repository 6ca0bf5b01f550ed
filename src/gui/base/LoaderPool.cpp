// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/base/LoaderPool.h"

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

#include "main/platform.h"

struct LoaderQueueState
{
    struct Request
    {
        long key;
        LoaderQueue::Load load;
    };

    LoaderQueue::Port port;
    // Both guarded by the pool's lock.
    std::vector<Request> requests;
    std::vector<long> workerIds;
};

namespace {

struct Pool
{
    // Guards every queue's requests and workers and the members below.
    std::mutex lock;
    std::vector<long> liveWorkers;
    long lastWorkerId = 0;
    std::vector<std::shared_ptr<LoaderQueueState>> queues;
    WorkerCount workers;
};

// Never destroyed: a detached worker still reading when the program ends
// comes back to it after the static destructors have run.
Pool& pool()
{
    static Pool* const instance = new Pool;
    return *instance;
}

int maxWorkers()
{
    static const int limit = LoaderQueue::maxWorkersFor(usableCores());
    return limit;
}

bool isRegistered(long id)
{
    const std::vector<long>& live = pool().liveWorkers;
    return std::find(live.begin(), live.end(), id) != live.end();
}

void eraseId(std::vector<long>& ids, long id)
{
    ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
}

void unregisterWorker(long id)
{
    eraseId(pool().liveWorkers, id);
    for (const std::shared_ptr<LoaderQueueState>& queue : pool().queues) {
        eraseId(queue->workerIds, id);
    }
}

// A queue other than the one given whose loads came while every place was taken.
std::shared_ptr<LoaderQueueState> queueWaitingForWorker(const std::shared_ptr<LoaderQueueState>& except)
{
    for (const std::shared_ptr<LoaderQueueState>& queue : pool().queues) {
        if (queue != except && !queue->requests.empty() && queue->workerIds.empty()) {
            return queue;
        }
    }
    return nullptr;
}

} // namespace

LoaderQueue::LoaderQueue(wxEvtHandler* target) : m_link(target, &pool().workers)
{
    m_state = std::make_shared<LoaderQueueState>(LoaderQueueState{m_link.port(), {}, {}});
    std::lock_guard<std::mutex> lock(pool().lock);
    pool().queues.push_back(m_state);
}

LoaderQueue::~LoaderQueue()
{
    m_link.detach();
    std::vector<LoaderQueueState::Request> dropped;
    std::lock_guard<std::mutex> lock(pool().lock);
    for (long id : m_state->workerIds) {
        eraseId(pool().liveWorkers, id);
    }
    m_state->workerIds.clear();
    dropped.swap(m_state->requests);
    std::vector<std::shared_ptr<LoaderQueueState>>& queues = pool().queues;
    queues.erase(std::remove(queues.begin(), queues.end(), m_state), queues.end());
}

int LoaderQueue::maxWorkersFor(unsigned hardwareThreads)
{
    return std::max(1, std::min(4, static_cast<int>(hardwareThreads / 2)));
}

int LoaderQueue::registeredWorkers()
{
    std::lock_guard<std::mutex> lock(pool().lock);
    return static_cast<int>(pool().liveWorkers.size());
}

int LoaderQueue::runningWorkers()
{
    return pool().workers.running();
}

void LoaderQueue::add(long key, Load load)
{
    long id = 0;
    {
        std::lock_guard<std::mutex> lock(pool().lock);
        m_state->requests.push_back({key, std::move(load)});
        if (static_cast<int>(pool().liveWorkers.size()) >= maxWorkers()) {
            return;
        }
        id = ++pool().lastWorkerId;
        pool().liveWorkers.push_back(id);
        m_state->workerIds.push_back(id);
    }
    const std::shared_ptr<LoaderQueueState> state = m_state;
    if (!m_link.start([state, id](const Port&) { work(state, id); })) {
        // The place goes back; the load waits for the next worker.
        std::lock_guard<std::mutex> lock(pool().lock);
        unregisterWorker(id);
    }
}

void LoaderQueue::cancel(long key)
{
    std::vector<LoaderQueueState::Request> dropped;
    std::lock_guard<std::mutex> lock(pool().lock);
    std::vector<LoaderQueueState::Request>& requests = m_state->requests;
    const auto kept = std::stable_partition(requests.begin(), requests.end(),
                                            [key](const LoaderQueueState::Request& r) { return r.key != key; });
    std::move(kept, requests.end(), std::back_inserter(dropped));
    requests.erase(kept, requests.end());
}

void LoaderQueue::clear()
{
    std::vector<LoaderQueueState::Request> dropped;
    std::lock_guard<std::mutex> lock(pool().lock);
    dropped.swap(m_state->requests);
}

void LoaderQueue::work(std::shared_ptr<LoaderQueueState> queue, long id)
{
    std::unique_lock<std::mutex> lock(pool().lock);
    while (isRegistered(id)) {
        if (queue->requests.empty()) {
            // A queue whose loads came while every place was taken gets this
            // worker instead of waiting for a load of its own.
            const std::shared_ptr<LoaderQueueState> waiting = queueWaitingForWorker(queue);
            if (waiting == nullptr) {
                unregisterWorker(id);
                break;
            }
            eraseId(queue->workerIds, id);
            queue = waiting;
            queue->workerIds.push_back(id);
            continue;
        }
        LoaderQueueState::Request request = std::move(queue->requests.front());
        queue->requests.erase(queue->requests.begin());
        const Port port = queue->port;
        lock.unlock();
        // A load that throws costs its result only, never the worker's place.
        try {
            request.load(port);
        } catch (...) {
        }
        request.load = nullptr;
        lock.lock();
    }
}
