// SPDX-License-Identifier: GPL-3.0-or-later
// The one memory budget of the program: every read of an image file (a
// thumbnail, a preview, a run's input, an overlay) and every input of a run
// is admitted by it, so that what they take together stays within what the
// machine can hold. A request waits until it fits beside what is held, or
// until nothing else is held: one that alone exceeds the budget still runs,
// on its own.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

class MemoryBudget
{
public:
    // Half the machine's memory (memoryBudget in image.h).
    static MemoryBudget& instance();

    std::uint64_t total() const { return m_total; }
    // For tests: another total; the default back with 0.
    void setTotal(std::uint64_t bytes);

    // What a holder of part of the budget gives back when it ends.
    class Hold
    {
    public:
        Hold() = default;
        Hold(Hold&& other) noexcept;
        Hold& operator=(Hold&& other) noexcept;
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        std::uint64_t bytes() const { return m_bytes; }
        void release();

    private:
        friend class MemoryBudget;
        MemoryBudget* m_budget = nullptr;
        std::uint64_t m_bytes = 0;
        bool m_forced = false;
    };

    // Waits until the bytes fit (or nothing is held) and holds them; an
    // empty hold when stop says so meanwhile (it is asked whenever the
    // budget changes, and every few tenths of a second).
    Hold acquire(std::uint64_t bytes, const std::function<bool()>& stop = nullptr);
    // Holds the bytes at once, even beyond the budget: for what is already
    // taken (an overlay that the run's inputs share), so that later
    // requests wait for it. It is no holder that a request waits to end:
    // one that alone exceeds the budget runs beside it.
    Hold force(std::uint64_t bytes);

    // The admission of a batch's input: waits until ready() (its turn) and
    // the bytes fit, or stop() ends the wait (then false). alone tells that
    // it was admitted only because nothing else is held.
    bool admit(std::uint64_t bytes, const std::function<bool()>& ready, const std::function<bool()>& stop,
               bool& alone);
    void leave(std::uint64_t bytes);
    // Wakes every waiter: a turn or a stop condition changed.
    void notify();

    std::uint64_t held() const;

    // While it lives, the reads of the calling thread are covered by an
    // admission made for them (a run's input) and take nothing more.
    class Covered
    {
    public:
        Covered();
        ~Covered();
        Covered(const Covered&) = delete;
        Covered& operator=(const Covered&) = delete;
    };
    static bool isCovered();

private:
    MemoryBudget();
    void give(std::uint64_t bytes, bool forced);

    std::uint64_t m_total;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::uint64_t m_held = 0;
    // The holders that were admitted, and will end by themselves.
    unsigned m_holders = 0;
};
