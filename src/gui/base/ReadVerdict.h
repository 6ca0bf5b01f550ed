// SPDX-License-Identifier: GPL-3.0-or-later
// What the queue's own read of one of its images found: the image reads, or
// the queue refused it for the reason the user was told. The thumbnail
// worker gives the verdict; a run over the queue waits for it before its own
// read of the file, so that a file the queue refused is never read again and
// no file is read by the run while the queue's read of it goes on.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

class ReadVerdict
{
public:
    // Any thread; only the first verdict counts. An empty refusal: the file reads.
    void give(const std::string& refusal);
    bool isGiven() const;
    // Empty until a refusal is given.
    std::string refusal() const;
    // A worker's wait until the verdict is given, or until stop() answers
    // true (it is asked every tenth of a second); false when it stopped.
    bool waitFor(const std::function<bool()>& stop) const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_given;
    bool m_isGiven = false;
    std::string m_refusal;
};
