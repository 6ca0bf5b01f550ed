// SPDX-License-Identifier: GPL-3.0-or-later
// The small pool of loader threads shared by every window that reads
// pictures in the background (the thumbnail strips, the output dialog): at
// most half the hardware threads, between 1 and 4, over all of them. Each
// window keeps a LoaderQueue of its loads, served oldest first; a worker
// serves the queue it was started for and, when that runs dry, a queue whose
// loads wait for a place. A load hands its result back through the window's
// worker port, which drops it once the window is gone. Destroying a queue
// drops its waiting loads and frees its workers' places at once; a worker
// busy with a load finishes it and ends.
#pragma once

#include <functional>
#include <memory>

#include "gui/base/WorkerLink.h"

struct LoaderQueueState;

class LoaderQueue
{
public:
    using Port = WorkerPort<wxEvtHandler>;
    // Runs on a worker; posts its result through the port.
    using Load = std::function<void(const Port& port)>;

    // The loads' results go to the target, a window that owns this queue.
    explicit LoaderQueue(wxEvtHandler* target);
    ~LoaderQueue();
    LoaderQueue(const LoaderQueue&) = delete;
    LoaderQueue& operator=(const LoaderQueue&) = delete;

    // GUI thread. Queues a load under a key of the caller's; a worker starts
    // when the pool has a free place.
    void add(long key, Load load);
    // GUI thread. The loads no worker has taken yet under the key, or all of
    // them, leave the queue.
    void cancel(long key);
    void clear();

    static int maxWorkersFor(unsigned hardwareThreads);
    // Places taken over all queues, and worker threads that have not ended.
    static int registeredWorkers();
    static int runningWorkers();

private:
    static void work(std::shared_ptr<LoaderQueueState> queue, long id);

    std::shared_ptr<LoaderQueueState> m_state;
    WorkerLink<wxEvtHandler> m_link;
};
