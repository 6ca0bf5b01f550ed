// SPDX-License-Identifier: GPL-3.0-or-later
// What the input queue and its drop target need of the main window that
// holds them.
#pragma once

#include <vector>

#include <wx/string.h>

class wxArrayString;
class wxFileName;

// A file a command of the user could not open or add to the queue, and why.
struct QueueProblem
{
    wxString path;
    wxString reason;
};

class QueueOwner
{
public:
    virtual ~QueueOwner() = default;
    // Opens the paths by kind (images, folders, job lists, workspaces); false
    // when none was of a known kind.
    virtual bool openFiles(const wxArrayString& paths, bool addToRecent) = 0;
    // Lets the user choose images and queues them.
    virtual void showAddImagesDialog() = 0;
    // The queue row took another file, or its file changed.
    virtual void replaceProcessorManager(int index, const wxFileName& file) = 0;
    // Tells the user, in one message, what one command could not open or queue.
    virtual void reportProblems(const std::vector<QueueProblem>& problems) = 0;
};
