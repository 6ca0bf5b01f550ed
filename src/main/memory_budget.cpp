// SPDX-License-Identifier: GPL-3.0-or-later
#include "main/memory_budget.h"

#include <chrono>

#include "main/image.h"

namespace {
// A depth, not a flag: when Covered objects nest on one thread, the reads stay covered until the
// outermost ends.
thread_local int coveredDepth = 0;
} // namespace

MemoryBudget& MemoryBudget::instance()
{
    static MemoryBudget budget;
    return budget;
}

MemoryBudget::MemoryBudget() : m_total(memoryBudget()) {}

void MemoryBudget::setTotal(std::uint64_t bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_total = bytes > 0 ? bytes : memoryBudget();
    m_changed.notify_all();
}

MemoryBudget::Hold::Hold(Hold&& other) noexcept
    : m_budget(other.m_budget), m_bytes(other.m_bytes), m_forced(other.m_forced)
{
    other.m_budget = nullptr;
    other.m_bytes = 0;
}

MemoryBudget::Hold& MemoryBudget::Hold::operator=(Hold&& other) noexcept
{
    if (this != &other) {
        // What this hold had goes back first; overwritten, its bytes would stay counted in m_held.
        release();
        m_budget = other.m_budget;
        m_bytes = other.m_bytes;
        m_forced = other.m_forced;
        other.m_budget = nullptr;
        other.m_bytes = 0;
    }
    return *this;
}

MemoryBudget::Hold::~Hold()
{
    release();
}

void MemoryBudget::Hold::release()
{
    if (m_budget != nullptr) {
        m_budget->give(m_bytes, m_forced);
        m_budget = nullptr;
        m_bytes = 0;
    }
}

MemoryBudget::Hold MemoryBudget::acquire(std::uint64_t bytes, const std::function<bool()>& stop)
{
    bool alone = false;
    Hold hold;
    if (admit(bytes, nullptr, stop, alone)) {
        hold.m_budget = this;
        hold.m_bytes = bytes;
    }
    return hold;
}

MemoryBudget::Hold MemoryBudget::force(std::uint64_t bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // m_holders stays as it is: counted there, a shared overlay would keep a request larger than
    // the budget waiting for as long as it is held.
    m_held += bytes;
    Hold hold;
    hold.m_budget = this;
    hold.m_bytes = bytes;
    hold.m_forced = true;
    return hold;
}

bool MemoryBudget::admit(std::uint64_t bytes, const std::function<bool()>& ready, const std::function<bool()>& stop,
                         bool& alone)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        // Asked before the fit, so a stopped request takes nothing even where there is room. stop
        // and ready run under m_mutex and must not call back into the budget's locking methods.
        if (stop && stop()) {
            return false;
        }
        // With a total of 100 and 60 held, 50 waits while there is a holder (110 > 100), but
        // enters if the 60 are all forced.
        const bool fits = m_holders == 0 || m_held + bytes <= m_total;
        if ((!ready || ready()) && fits) {
            break;
        }
        // A stop that nothing here hears of (an abort flag) is looked at
        // now and then.
        m_changed.wait_for(lock, std::chrono::milliseconds(200));
    }
    // Taken before the bytes are added; true only where m_holders == 0 let the request in.
    alone = m_held + bytes > m_total;
    m_held += bytes;
    ++m_holders;
    return true;
}

void MemoryBudget::leave(std::uint64_t bytes)
{
    give(bytes, false);
}

// Bytes and forced must match what was taken, or the unsigned counts drift or wrap.
void MemoryBudget::give(std::uint64_t bytes, bool forced)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_held -= bytes;
    if (!forced) {
        --m_holders;
    }
    m_changed.notify_all();
}

void MemoryBudget::notify()
{
    // Under the lock, the wake cannot fall between a waiter's check and its wait.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_changed.notify_all();
}

std::uint64_t MemoryBudget::held() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_held;
}

MemoryBudget::Covered::Covered()
{
    ++coveredDepth;
}

MemoryBudget::Covered::~Covered()
{
    --coveredDepth;
}

bool MemoryBudget::isCovered()
{
    return coveredDepth > 0;
}
