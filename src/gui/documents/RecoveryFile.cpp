// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/documents/RecoveryFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>

#include <sys/stat.h>
#include <unistd.h>

#include "gui/documents/WorkspaceDocument.h"
#include "main/platform.h"
#include "main/utils.h"

namespace {

// Composes the path of one window's recovery file and does the file work on such paths through
// static helpers, leaving the XML itself to WorkspaceDocument. Constructing the object touches
// nothing on the disk; the folder comes into being when write is called. The change flag is raised
// by markChanged and taken down by takeChange, whose answer tells the caller whether a write is
// due.
const std::string extension = ".quorinrecovery";

} // namespace

RecoveryFile::RecoveryFile(int windowId)
{
    // Set at the first construction and kept for later ones, so two windows of one process differ
    // by the counter: the first gets 1, the next 2.
    static const long processStart = static_cast<long>(std::time(nullptr));
    static std::atomic<long> made{0};
    m_path = folderPath() + "/" + std::to_string(windowId) + "-" + std::to_string(getpid()) + "-" +
             std::to_string(processStart) + "-" + std::to_string(++made) + extension;
}

std::string RecoveryFile::folderPath()
{
    return userDataDir() + "/workspace-recovery";
}

bool RecoveryFile::createFolder()
{
    return makeDirs(folderPath(), 0700);
}

std::vector<std::string> RecoveryFile::listFiles()
{
    std::vector<std::string> found;
    std::vector<std::string> files;
    std::vector<std::string> folders;
    listFolder(folderPath(), files, folders);
    for (const std::string& path : files) {
        // Not through a link: a file planted as one is nobody's workspace.
        struct stat st;
        if (endsWith(path, extension) && lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            found.push_back(path);
        }
    }
    return found;
}

bool RecoveryFile::takeChange(bool force)
{
    const bool look = force || m_changed;
    // A forced look uses up a pending change too.
    m_changed = false;
    return look;
}

bool RecoveryFile::write(const WorkspaceDocument& document, const std::string& path)
{
    createFolder();
    return document.save(path);
}

bool RecoveryFile::remove(const std::string& path)
{
    return std::remove(path.c_str()) == 0 || errno == ENOENT;
}

bool RecoveryFile::takeOver(const std::string& leftOver) const
{
    return leftOver == m_path || std::rename(leftOver.c_str(), m_path.c_str()) == 0;
}
