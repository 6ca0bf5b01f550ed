#include "gui/documents/RecoveryFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "gui/documents/WorkspaceDocument.h"
#include "main/platform.h"

namespace {

const std::string extension = ".quorinrecovery";

} // namespace

RecoveryFile::RecoveryFile(int windowId)
{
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
    std::vector<std::string> files;
    const std::string folder = folderPath();
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return files;
    }
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name[0] == '.' || name.size() <= extension.size() ||
            name.compare(name.size() - extension.size(), extension.size(), extension) != 0) {
            continue;
        }
        // Not through a link: a file planted as one is nobody's workspace.
        const std::string path = folder + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            files.push_back(path);
        }
    }
    closedir(dir);
    return files;
}

bool RecoveryFile::takeChange(bool force)
{
    const bool look = force || m_changed;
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
