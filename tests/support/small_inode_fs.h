// SPDX-License-Identifier: GPL-3.0-or-later
// An ext2 file system of the test's own, made in an image file and
// loop-mounted for the object's life (8 MiB: a larger file fills it). Its 128-byte inodes keep no birth
// times and whole seconds only, and the next file made takes the inode of
// the file deleted last: where a copy that keeps times can pass for the
// file it replaced. Mounting needs root (as CI runs the tests); elsewhere
// the object tells why it could not, for the test to skip.
#pragma once

#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "main/platform.h"
#include "support/fixtures.h"

// Stamps the file as a copy from a camera card keeps it: a whole, even
// second, the same for every file stamped.
inline void stampAsCardCopy(const std::string& path)
{
    const struct timespec times[2] = {{1714816800, 0}, {1714816800, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

class SmallInodeFileSystem
{
public:
    SmallInodeFileSystem()
    {
        if (geteuid() != 0) {
            m_skipReason = "mounting a file system needs root";
            return;
        }
        const std::string image = m_dir.file("ext2.img");
        m_mountPoint = m_dir.file("mount");
        if (runCommand("truncate -s 8M '" + image + "' && mke2fs -q -F -t ext2 -I 128 '" + image +
                       "' >/dev/null 2>&1") != 0) {
            m_skipReason = "mke2fs (e2fsprogs) could not make an ext2 image";
            return;
        }
        if (!makeDirs(m_mountPoint, 0700) ||
            runCommand("mount -o loop '" + image + "' '" + m_mountPoint + "' >/dev/null 2>&1") != 0) {
            m_skipReason = "the ext2 image could not be loop-mounted (no loop device?)";
            return;
        }
        m_mounted = true;
        makeDirs(folder(), 0700);
    }
    ~SmallInodeFileSystem()
    {
        if (m_mounted) {
            runCommand("umount '" + m_mountPoint + "' || umount -l '" + m_mountPoint + "'");
        }
    }
    SmallInodeFileSystem(const SmallInodeFileSystem&) = delete;
    SmallInodeFileSystem& operator=(const SmallInodeFileSystem&) = delete;

    bool isMounted() const { return m_mounted; }
    // Nothing on it can be changed from now on, as on a card locked by its switch.
    bool makeReadOnly() const
    {
        return m_mounted && runCommand("mount -o remount,ro '" + m_mountPoint + "' >/dev/null 2>&1") == 0;
    }
    const std::string& skipReason() const { return m_skipReason; }
    // A folder on it, away from the file system's own lost+found.
    std::string folder() const { return m_mountPoint + "/photos"; }
    std::string file(const std::string& name) const { return folder() + "/" + name; }
    // A photo copied in from a camera card, under a name of a format that
    // keeps it uncompressed (".bmp"), so that every one takes the same bytes
    // whatever it shows; stamped as the card keeps it. Its path.
    std::string copyInPhoto(const std::string& name, bool negative) const
    {
        Magick::Image photo = gradientImage(16, 16);
        if (negative) {
            photo.negate();
        }
        photo.write(file(name));
        stampAsCardCopy(file(name));
        return file(name);
    }

private:
    TempDir m_dir;
    std::string m_mountPoint;
    std::string m_skipReason;
    bool m_mounted = false;
};
