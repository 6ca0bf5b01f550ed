#include "gui/documents/RecoveryFile.h"

#include <ctime>

#include <unistd.h>

#include <wx/filefn.h>
#include <wx/log.h>

#include "gui/documents/WorkspaceDocument.h"
#include "main/platform.h"

RecoveryFile::RecoveryFile(int windowId)
{
    static const long processStart = static_cast<long>(std::time(nullptr));
    m_path = folderPath() + "/" + std::to_string(windowId) + "-" + std::to_string(getpid()) + "-" +
             std::to_string(processStart) + ".quorinrecovery";
}

std::string RecoveryFile::folderPath()
{
    return userDataDir() + "/workspace-recovery";
}

bool RecoveryFile::createFolder()
{
    return makeDirs(folderPath(), 0700);
}

void RecoveryFile::update(bool force, bool unsavedChanges, const std::function<void(WorkspaceDocument&)>& build)
{
    if (!force && !m_changed) {
        return;
    }
    m_changed = false;
    if (!unsavedChanges) {
        remove();
        return;
    }
    WorkspaceDocument document;
    build(document);
    createFolder();
    document.save(m_path);
}

void RecoveryFile::remove() const
{
    wxLogNull quiet;
    const wxString path = fromUtf8(m_path);
    if (wxFileExists(path)) {
        wxRemoveFile(path);
    }
}
