// SPDX-License-Identifier: GPL-3.0-or-later
// Counts the opens of one file by anyone, as the kernel tells them: what
// tells a test whether a file was read, whichever reader it was.
#pragma once

#include <string>

#include <sys/inotify.h>
#include <unistd.h>

class FileOpens
{
public:
    explicit FileOpens(const std::string& path) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0) {
            m_watching = inotify_add_watch(m_fd, path.c_str(), IN_OPEN) >= 0;
        }
    }
    ~FileOpens()
    {
        if (m_fd >= 0) {
            close(m_fd);
        }
    }
    FileOpens(const FileOpens&) = delete;
    FileOpens& operator=(const FileOpens&) = delete;

    bool isWatching() const { return m_watching; }
    // The opens since the last call: the kernel queues each one as the open
    // happens, so every open made before the call is counted.
    int takeCount()
    {
        int count = 0;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got = read(m_fd, buffer, sizeof buffer); got > 0; got = read(m_fd, buffer, sizeof buffer)) {
            for (ssize_t at = 0; at < got;) {
                const inotify_event* event = reinterpret_cast<const inotify_event*>(buffer + at);
                count += (event->mask & IN_OPEN) != 0 ? 1 : 0;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return count;
    }

private:
    int m_fd;
    bool m_watching = false;
};
