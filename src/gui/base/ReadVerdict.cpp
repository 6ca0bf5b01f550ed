// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/base/ReadVerdict.h"

#include <chrono>

void ReadVerdict::give(const std::string& refusal)
{
    {
        // The lock ends with this block, before the notification, so a woken waiter need not block
        // on it again.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_isGiven) {
            return;
        }
        m_isGiven = true;
        m_refusal = refusal;
    }
    m_given.notify_all();
}

bool ReadVerdict::isGiven() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_isGiven;
}

std::string ReadVerdict::refusal() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_refusal;
}

bool ReadVerdict::waitFor(const std::function<bool()>& stop) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_isGiven) {
        // Asked with the mutex held, so stop() must not call back into this verdict. The loop
        // tests the flag again after each wake, spurious ones included.
        if (stop()) {
            return false;
        }
        m_given.wait_for(lock, std::chrono::milliseconds(100));
    }
    return true;
}
