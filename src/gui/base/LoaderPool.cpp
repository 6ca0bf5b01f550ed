#include "gui/base/LoaderPool.h"

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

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

// Guards every queue's requests and workers and the statics below.
std::mutex s_lock;
std::vector<long> s_liveWorkers;
long s_lastWorkerId = 0;
std::vector<std::shared_ptr<LoaderQueueState>> s_queues;
WorkerCount s_workers;

int maxWorkers()
{
    static const int limit = LoaderQueue::maxWorkersFor(std::thread::hardware_concurrency());
    return limit;
}

bool isRegistered(long id)
{
    return std::find(s_liveWorkers.begin(), s_liveWorkers.end(), id) != s_liveWorkers.end();
}

void eraseId(std::vector<long>& ids, long id)
{
    ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
}

void unregisterWorker(long id)
{
    eraseId(s_liveWorkers, id);
    for (const std::shared_ptr<LoaderQueueState>& queue : s_queues) {
        eraseId(queue->workerIds, id);
    }
}

// A queue other than the one given whose loads came while every place was taken.
std::shared_ptr<LoaderQueueState> queueWaitingForWorker(const std::shared_ptr<LoaderQueueState>& except)
{
    for (const std::shared_ptr<LoaderQueueState>& queue : s_queues) {
        if (queue != except && !queue->requests.empty() && queue->workerIds.empty()) {
            return queue;
        }
    }
    return nullptr;
}

} // namespace

LoaderQueue::LoaderQueue(wxEvtHandler* target) : m_link(target, &s_workers)
{
    m_state = std::make_shared<LoaderQueueState>(LoaderQueueState{m_link.port(), {}, {}});
    std::lock_guard<std::mutex> lock(s_lock);
    s_queues.push_back(m_state);
}

LoaderQueue::~LoaderQueue()
{
    m_link.detach();
    std::vector<LoaderQueueState::Request> dropped;
    std::lock_guard<std::mutex> lock(s_lock);
    for (long id : m_state->workerIds) {
        eraseId(s_liveWorkers, id);
    }
    m_state->workerIds.clear();
    dropped.swap(m_state->requests);
    s_queues.erase(std::remove(s_queues.begin(), s_queues.end(), m_state), s_queues.end());
}

int LoaderQueue::maxWorkersFor(unsigned hardwareThreads)
{
    return std::max(1, std::min(4, static_cast<int>(hardwareThreads / 2)));
}

int LoaderQueue::registeredWorkers()
{
    std::lock_guard<std::mutex> lock(s_lock);
    return static_cast<int>(s_liveWorkers.size());
}

int LoaderQueue::runningWorkers()
{
    return s_workers.running();
}

void LoaderQueue::add(long key, Load load)
{
    long id = 0;
    {
        std::lock_guard<std::mutex> lock(s_lock);
        m_state->requests.push_back({key, std::move(load)});
        if (static_cast<int>(s_liveWorkers.size()) >= maxWorkers()) {
            return;
        }
        id = ++s_lastWorkerId;
        s_liveWorkers.push_back(id);
        m_state->workerIds.push_back(id);
    }
    const std::shared_ptr<LoaderQueueState> state = m_state;
    if (!m_link.start([state, id](const Port&) { work(state, id); })) {
        // The place goes back; the load waits for the next worker.
        std::lock_guard<std::mutex> lock(s_lock);
        unregisterWorker(id);
    }
}

void LoaderQueue::cancel(long key)
{
    std::vector<LoaderQueueState::Request> dropped;
    std::lock_guard<std::mutex> lock(s_lock);
    std::vector<LoaderQueueState::Request>& requests = m_state->requests;
    const auto kept = std::stable_partition(requests.begin(), requests.end(),
                                            [key](const LoaderQueueState::Request& r) { return r.key != key; });
    std::move(kept, requests.end(), std::back_inserter(dropped));
    requests.erase(kept, requests.end());
}

void LoaderQueue::clear()
{
    std::vector<LoaderQueueState::Request> dropped;
    std::lock_guard<std::mutex> lock(s_lock);
    dropped.swap(m_state->requests);
}

void LoaderQueue::work(std::shared_ptr<LoaderQueueState> queue, long id)
{
    std::unique_lock<std::mutex> lock(s_lock);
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
