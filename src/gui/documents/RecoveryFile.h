// SPDX-License-Identifier: GPL-3.0-or-later
// The recovery file of one main window: a workspace file of its unsaved
// changes in the recovery folder. Window ids repeat from run to run, so the
// name also holds the process id, its start time and a number of its own in
// the process: no window of this or any other run shares it, and a window
// writes and deletes only its own file. A file left by an earlier run is
// taken over by renaming it to the name of the window that restores it, so
// that the workspace is on the disk at every moment.
#pragma once

#include <string>
#include <vector>

struct WorkspaceDocument;

class RecoveryFile
{
public:
    explicit RecoveryFile(int windowId);

    // "workspace-recovery" in the user data folder.
    static std::string folderPath();
    static bool createFolder();
    // What a start offers to restore: the regular files directly in the
    // folder named "*.quorinrecovery", hidden ones (our temporary files)
    // skipped, in name order.
    static std::vector<std::string> listFiles();

    // "<window id>-<process id>-<process start>-<number>.quorinrecovery" in the folder.
    const std::string& path() const { return m_path; }

    // Every change of the workspace, also one back to no unsaved changes.
    void markChanged() { m_changed = true; }
    // The recovery timer's look: true once after each change, always when forced.
    bool takeChange(bool force);

    // Atomically, the folder made on the way; on failure the old file stays.
    static bool write(const WorkspaceDocument& document, const std::string& path);
    // True when no file is left at the path.
    static bool remove(const std::string& path);
    // Makes the left-over file this window's own; false when it stays where it is.
    bool takeOver(const std::string& leftOver) const;

private:
    std::string m_path;
    bool m_changed = false;
};
