// SPDX-License-Identifier: GPL-3.0-or-later
#include "main/batch_scheduler.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "main/image.h"
#include "main/magick_memory.h"
#include "main/memory_budget.h"
#include "main/platform.h"
#include "main/reader_pool.h"

namespace {

// The library's thread limit belongs to the first of the runs that overlap;
// the last one to end gives back the limit it found.
struct RunThreads
{
    std::mutex mutex;
    int activeRuns = 0;
    unsigned idleThreads = 1;
    // The cores of the runs, the library's threads of their inputs at work
    // (one input's thread is its reader's while that decodes for it), and
    // the cores lent beside them.
    unsigned cores = 0;
    unsigned working = 0;
    unsigned inputs = 0;
    unsigned lent = 0;
};

RunThreads& runThreads()
{
    static RunThreads threads;
    return threads;
}

template <class Step>
void runStep(const Step& step)
{
    try {
        step();
    } catch (...) {
    }
}

// Counts an input's threads as at work while it is.
class AtWork
{
public:
    explicit AtWork(unsigned threads) : m_threads(threads)
    {
        std::lock_guard<std::mutex> lock(runThreads().mutex);
        runThreads().working += m_threads;
        ++runThreads().inputs;
    }
    ~AtWork()
    {
        std::lock_guard<std::mutex> lock(runThreads().mutex);
        runThreads().working -= m_threads;
        --runThreads().inputs;
    }
    AtWork(const AtWork&) = delete;
    AtWork& operator=(const AtWork&) = delete;

private:
    unsigned m_threads;
};

} // namespace

LentCores::LentCores(unsigned wanted)
{
    RunThreads& threads = runThreads();
    std::lock_guard<std::mutex> lock(threads.mutex);
    if (threads.activeRuns == 0 || threads.inputs == 0) {
        return;
    }
    const unsigned held = threads.working + threads.lent;
    if (held >= threads.cores) {
        return;
    }
    // An even share of what is idle among the inputs at work, at least one
    // core while any is idle: they all come to their coding soon.
    const unsigned idle = threads.cores - held;
    m_count = std::min(wanted, std::max(1u, idle / threads.inputs));
    threads.lent += m_count;
}

LentCores::~LentCores()
{
    if (m_count > 0) {
        std::lock_guard<std::mutex> lock(runThreads().mutex);
        runThreads().lent -= m_count;
    }
}

BatchLimits defaultBatchLimits()
{
    BatchLimits limits;
    limits.cores = usableCores();
    limits.memoryBudget = memoryBudget();
    return limits;
}

void expectRun(size_t inputs)
{
    ReaderPool::instance().prestart(static_cast<unsigned>(std::min<size_t>(inputs, usableCores())));
}

BatchScheduler::BatchScheduler(const BatchLimits& limits) : m_limits(limits)
{
    m_limits.cores = std::max(1u, m_limits.cores);
}

unsigned BatchScheduler::workersFor(const std::vector<std::uint64_t>& costs) const
{
    unsigned workers = m_limits.maxWorkers > 0 ? std::min(m_limits.maxWorkers, m_limits.cores) : m_limits.cores;
    workers = static_cast<unsigned>(std::min<size_t>(workers, costs.size()));
    if (costs.empty()) {
        return workers;
    }
    std::vector<std::uint64_t> sorted = costs;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
    const std::uint64_t typical = sorted[sorted.size() / 2];
    if (typical > 0) {
        workers = static_cast<unsigned>(std::min<std::uint64_t>(workers, std::max<std::uint64_t>(1, m_limits.memoryBudget / typical)));
    }
    return std::max(1u, workers);
}

void BatchScheduler::run(size_t count, const Steps& steps)
{
    m_next = 0;
    m_costs.assign(count, 0);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_admitted.assign(count, 0);
        m_firstWaiting = 0;
        m_held = 0;
        m_running = 0;
    }
    for (size_t i = 0; i < count; ++i) {
        runStep([&] { m_costs[i] = steps.memoryCost(i); });
    }
    if (count == 0) {
        return;
    }
    // One input's pixels are the next one's: the blocks are used again
    // within the budget, and what is kept goes back once the run ends.
    const MagickMemoryReuse reuse(m_limits.memoryBudget);
    unsigned workers = workersFor(m_costs);
    RunThreads& threads = runThreads();
    {
        std::lock_guard<std::mutex> lock(threads.mutex);
        if (threads.activeRuns++ == 0) {
            threads.idleThreads = magickThreads();
            threads.cores = m_limits.cores;
            m_threads = std::max(1u, m_limits.cores / workers);
            if (m_threads != threads.idleThreads) {
                setMagickThreads(m_threads);
            }
        } else {
            // A run beside another keeps its threads and fits its workers to them.
            m_threads = magickThreads();
            workers = std::min(workers, std::max(1u, m_limits.cores / m_threads));
        }
    }
    std::vector<std::thread> others;
    for (unsigned w = 1; w < workers; ++w) {
        try {
            others.emplace_back([this, &steps] { work(steps); });
        } catch (const std::system_error&) {
            // Fewer workers do the same work.
            break;
        }
    }
    work(steps);
    for (std::thread& worker : others) {
        worker.join();
    }
    std::lock_guard<std::mutex> lock(threads.mutex);
    if (--threads.activeRuns == 0) {
        if (magickThreads() != threads.idleThreads) {
            setMagickThreads(threads.idleThreads);
        }
        // The readers kept what the run's largest input took, for the next.
        ReaderPool::instance().trimIdle();
    }
}

void BatchScheduler::abort()
{
    m_aborting = true;
    MemoryBudget::instance().notify();
}

void BatchScheduler::work(const Steps& steps)
{
    const size_t count = m_costs.size();
    for (size_t i = m_next++; i < count; i = m_next++) {
        bool prepared = false;
        if (!m_aborting) {
            runStep([&] { prepared = steps.prepare(i); });
        }
        if (prepared) {
            runStep([&] { m_costs[i] = steps.memoryCost(i); });
        }
        bool alone = false;
        if (admit(i, prepared && !m_aborting, alone)) {
            // Nothing else runs while it does: it gets all the cores.
            const bool raise = alone && m_threads < m_limits.cores;
            if (raise) {
                std::lock_guard<std::mutex> lock(runThreads().mutex);
                setMagickThreads(m_limits.cores);
            }
            {
                // Its reads were admitted with it.
                const MemoryBudget::Covered covered;
                const AtWork atWork(raise ? m_limits.cores : m_threads);
                runStep([&] { steps.process(i); });
            }
            if (raise) {
                std::lock_guard<std::mutex> lock(runThreads().mutex);
                setMagickThreads(m_threads);
            }
            leave(i);
        }
        runStep([&] { steps.finish(i); });
    }
}

bool BatchScheduler::admit(size_t i, bool prepared, bool& alone)
{
    const std::uint64_t cost = m_costs[i];
    MemoryBudget& budget = MemoryBudget::instance();
    // In list order, so that a large input is not passed for ever and an
    // input at work never waits for an earlier one that has not begun;
    // within the program's budget, which every read shares, and the run's
    // own.
    bool admitted = false;
    if (prepared && !m_aborting) {
        bool beyondRun = false;
        admitted = budget.admit(
            cost,
            [&] {
                std::lock_guard<std::mutex> lock(m_mutex);
                beyondRun = m_held + cost > m_limits.memoryBudget;
                return m_firstWaiting == i && (m_running == 0 || !beyondRun);
            },
            [this] { return m_aborting.load(); }, alone);
        alone = alone || beyondRun;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_admitted[i] = 1;
        while (m_firstWaiting < m_admitted.size() && m_admitted[m_firstWaiting] != 0) {
            ++m_firstWaiting;
        }
        if (admitted) {
            m_held += cost;
            ++m_running;
        }
    }
    // The next input of this run may be admitted now, or skipped.
    budget.notify();
    return admitted;
}

void BatchScheduler::leave(size_t i)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held -= m_costs[i];
        --m_running;
    }
    MemoryBudget::instance().leave(m_costs[i]);
}
