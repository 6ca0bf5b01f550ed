// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the inputs of a batch on several workers at once: as many as the
// cores and a memory budget allow, each input admitted only once its cost in
// memory (estimated from its header) fits beside the inputs already running.
// The library's own threads are shared out so that workers x threads does
// not exceed the cores: a run of one input, or an input too large to run
// beside others, gets all of them.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

struct BatchLimits
{
    // Hardware threads the runs may use, workers and the library's threads together.
    unsigned cores = 1;
    // Bytes the inputs of this run may take together, within the program's
    // one memory budget (MemoryBudget) that all its runs and reads share; an
    // input that alone exceeds it runs when nothing else does.
    std::uint64_t memoryBudget = 0;
    // At most this many inputs at once; 0 for as many as the cores.
    unsigned maxWorkers = 0;
};

// The machine's hardware threads and the memory budget (memoryBudget).
BatchLimits defaultBatchLimits();

// A run of this many inputs may begin soon (its dialog is open): the
// readers its workers will read with are started meanwhile, each taking the
// time to load its library, not the run.
void expectRun(size_t inputs);

// Cores of the runs that no input at work holds, lent while it lasts to
// work of one input that can share itself out (a JPEG coded in bands): at
// a run's end, and where the inputs are fewer than the cores. Outside a run
// nothing is lent.
class LentCores
{
public:
    explicit LentCores(unsigned wanted);
    ~LentCores();
    LentCores(const LentCores&) = delete;
    LentCores& operator=(const LentCores&) = delete;
    unsigned count() const { return m_count; }

private:
    unsigned m_count = 0;
};

class BatchScheduler
{
public:
    // What is done for input i. memoryCost is asked for every input before
    // the first begins, and again for an input once it is prepared (some
    // costs are known only then); the others run on the workers. Inputs
    // begin in list order, input i only once every earlier one has begun or
    // been skipped, and end in any order; so an input at work may wait for
    // an earlier one to get somewhere. finish is called for every input,
    // whether it was processed or skipped (an abort, or prepare returning
    // false).
    struct Steps
    {
        std::function<bool(size_t i)> prepare;
        std::function<std::uint64_t(size_t i)> memoryCost;
        std::function<void(size_t i)> process;
        std::function<void(size_t i)> finish;
    };

    explicit BatchScheduler(const BatchLimits& limits);
    BatchScheduler(const BatchScheduler&) = delete;
    BatchScheduler& operator=(const BatchScheduler&) = delete;

    // Runs the steps over inputs 0 to count - 1; returns once every input has
    // been finished. An exception of a step is swallowed: it ends that step.
    void run(size_t count, const Steps& steps);
    // Any thread. No further input begins, and inputs waiting for memory are
    // skipped; the running ones are stopped by their owner.
    void abort();
    bool isAborting() const { return m_aborting; }

private:
    // As many as the cores, the inputs and the budget for inputs of the
    // typical (median) cost allow.
    unsigned workersFor(const std::vector<std::uint64_t>& costs) const;
    void work(const Steps& steps);
    // Waits until every earlier input of this run has begun or been skipped
    // and, for an input that was prepared, until its cost fits the budget
    // beside the running inputs; false when it is skipped. alone tells that
    // it was admitted only because nothing runs.
    bool admit(size_t i, bool prepared, bool& alone);
    void leave(size_t i);

    BatchLimits m_limits;
    std::vector<std::uint64_t> m_costs;
    // The library's threads per input of this run.
    unsigned m_threads = 1;
    std::atomic<bool> m_aborting{false};
    std::atomic<size_t> m_next{0};
    // Under the lock: which inputs have begun or been skipped, the first
    // that has not, and what the run's running inputs hold.
    std::mutex m_mutex;
    std::vector<char> m_admitted;
    size_t m_firstWaiting = 0;
    std::uint64_t m_held = 0;
    unsigned m_running = 0;
};
