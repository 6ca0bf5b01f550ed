// SPDX-License-Identifier: GPL-3.0-or-later
#include "main/page_toucher.h"

#include <algorithm>
#include <sys/mman.h>

PageToucher::PageToucher(unsigned char* bytes, std::size_t length) : m_bytes(bytes), m_length(length)
{
    // A small stack: a reader's address space is bounded by its request.
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        return;
    }
    pthread_attr_setstacksize(&attributes, std::size_t(256) << 10);
    m_started = pthread_create(&m_thread, &attributes, &PageToucher::run, this) == 0;
    pthread_attr_destroy(&attributes);
}

PageToucher::~PageToucher()
{
    if (m_started) {
        m_stop = true;
        pthread_join(m_thread, nullptr);
    }
}

void* PageToucher::run(void* self)
{
    auto* toucher = static_cast<PageToucher*>(self);
#ifdef MADV_POPULATE_WRITE
    // Steps of a huge page: the writer never waits long behind one.
    constexpr std::size_t step = std::size_t(2) << 20;
    for (std::size_t at = 0; at < toucher->m_length && !toucher->m_stop.load(std::memory_order_relaxed); at += step) {
        // An older kernel has no such advice: the writer takes its own faults.
        if (madvise(toucher->m_bytes + at, std::min(step, toucher->m_length - at), MADV_POPULATE_WRITE) != 0) {
            break;
        }
    }
#else
    (void)toucher;
#endif
    return nullptr;
}
