// SPDX-License-Identifier: GPL-3.0-or-later
// File access as an ordinary user: while the object lives, the calling
// thread opens, creates and removes files with the rights of "nobody", so
// that folder permissions bind also in a test that runs as root (whose
// rights they do not limit). Other threads keep their own rights.
#pragma once

#include <sys/fsuid.h>
#include <unistd.h>

class UnprivilegedFiles
{
public:
    UnprivilegedFiles() : m_old(static_cast<uid_t>(setfsuid(geteuid() == 0 ? nobody : geteuid()))) {}
    ~UnprivilegedFiles() { setfsuid(m_old); }
    UnprivilegedFiles(const UnprivilegedFiles&) = delete;
    UnprivilegedFiles& operator=(const UnprivilegedFiles&) = delete;

private:
    static const uid_t nobody = 65534;
    uid_t m_old;
};
