// SPDX-License-Identifier: GPL-3.0-or-later
#include "main/instance_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

InstanceLock::InstanceLock(const std::string& path)
{
    // Not inherited: a reader the program started would hold it after the program's end.
    m_fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0) {
        m_held = true;
        return;
    }
    int result = 0;
    do {
        result = flock(m_fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    m_held = result == 0 || errno != EWOULDBLOCK;
}

InstanceLock::~InstanceLock()
{
    if (m_fd >= 0) {
        close(m_fd);
    }
}
