// What the input queue and its drop target need of the main window that
// holds them.
#pragma once

class wxArrayString;
class wxFileName;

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
};
