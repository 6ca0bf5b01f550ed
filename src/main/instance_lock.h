// SPDX-License-Identifier: GPL-3.0-or-later
// The one program of a user that runs at a time holds this lock: an flock on
// a file, which the kernel lets go of with the process's last descriptor,
// however it ends. A process killed and not yet reaped by its parent holds
// it no longer, where a process id written in the file still names it.
#pragma once

#include <string>

class InstanceLock
{
public:
    // Takes the lock of the file (made when missing) if no other process holds it.
    explicit InstanceLock(const std::string& path);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False when another process holds the lock. A file that cannot be
    // opened or locked at all refuses nobody.
    bool isHeld() const { return m_held; }

private:
    int m_fd = -1;
    bool m_held = false;
};
