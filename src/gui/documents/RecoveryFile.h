// The recovery file of one main window: a workspace file of its unsaved
// changes in the recovery folder. Window ids repeat from run to run, so the
// name also holds the process id and start time: no window of this or any
// other run shares it, and a window writes and deletes only its own file.
#pragma once

#include <functional>
#include <string>

struct WorkspaceDocument;

class RecoveryFile
{
public:
    explicit RecoveryFile(int windowId);

    // "workspace-recovery" in the user data folder.
    static std::string folderPath();
    static bool createFolder();

    // "<window id>-<process id>-<process start>.quorinrecovery" in the folder.
    const std::string& path() const { return m_path; }

    // Every change of the workspace, also one back to no unsaved changes.
    void markChanged() { m_changed = true; }
    // The recovery timer's look; unless forced, only after a change: while
    // the workspace has unsaved changes the document that build fills is
    // written, otherwise the file is deleted.
    void update(bool force, bool unsavedChanges, const std::function<void(WorkspaceDocument&)>& build);
    void remove() const;

private:
    std::string m_path;
    bool m_changed = false;
};
