// SPDX-License-Identifier: GPL-3.0-or-later
// The kernel clears each page of a fresh mapping at its first touch, which
// on these machines costs a decode as much as a third of its time. A thread
// of its own takes those touches ahead of the writer, on a core the decode
// leaves idle; where none is idle it costs nothing more, each page being
// cleared once, whoever touches it first.
#pragma once

#include <atomic>
#include <cstddef>
#include <pthread.h>

class PageToucher
{
public:
    // Starts touching the length bytes from bytes (a mapping's), from the
    // first; does nothing where no thread can be had.
    PageToucher(unsigned char* bytes, std::size_t length);
    // Stops, and waits for the thread: the mapping may go after it.
    ~PageToucher();
    PageToucher(const PageToucher&) = delete;
    PageToucher& operator=(const PageToucher&) = delete;

private:
    static void* run(void* self);

    unsigned char* m_bytes;
    std::size_t m_length;
    std::atomic<bool> m_stop{false};
    bool m_started = false;
    pthread_t m_thread{};
};
