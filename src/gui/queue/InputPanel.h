// SPDX-License-Identifier: GPL-3.0-or-later
// The input image queue of a main window: the rows of a hidden list view,
// one per image in queue order, each carrying its file name as item data,
// shown as a strip of thumbnails under a title bar (or, while empty, as an
// invitation to drop images). It adds without duplicates, follows its files
// on disk through a watcher on their folders, offers a context menu per
// image, the input formats and the open-file filter, and writes and reads
// the queue in the workspace file; a run locks it.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <wx/fswatcher.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include "main/platform.h"

class Headerbox;
class QueueOwner;
class ReadVerdict;
class Thumbviewer;
struct QueueProblem;
struct WorkspaceImage;
class wxBitmapButton;
class wxFileName;
class wxListEvent;
class wxListView;
class wxMenu;
class wxStaticText;
class wxXmlNode;

class InputPanel : public wxPanel
{
public:
    InputPanel(wxWindow* parent, QueueOwner* owner, wxWindowID id, long style);
    ~InputPanel() override;

    bool AcceptsFocusFromKeyboard() const override { return false; }

    int getImageCount() const;
    // The file of the row, null outside the queue.
    const wxFileName* getImageFile(long row) const;
    long getSelectedImage() const;
    // What the queue's read of each row found, in row order. A row whose read
    // failed goes (once the lock ends, while a run holds it); until then it
    // is refused, and nothing reads its file again.
    std::vector<std::shared_ptr<const ReadVerdict>> readVerdicts() const;
    bool isRefused(long row) const;

    // Queue paths are absolute and normalised with symlinks resolved, so one
    // file is queued once whatever path names it. Returns true also when the
    // file was queued already.
    bool AddImage(const wxFileName& file, long position = -1);
    bool addImagePath(const wxString& path, long position = -1);
    long findImage(long start, const wxFileName& file) const;
    void Delete();
    void removeImage(const wxFileName& file);
    // The row of the old file takes the new file in place, so that the job
    // list keeps its overrides for the row; its thumbnail and processor
    // manager are made again. When the new file is queued in another row
    // already, this row goes.
    void renameImage(const wxFileName& oldFile, const wxFileName& newFile);
    void reloadImage(const wxFileName& file);
    void clearImages();
    // While locked, the queue follows no change on disk but the renames,
    // which it applies when the lock ends; the window brings the rest up to
    // date after the run.
    void setProcessing(bool processing);
    bool isProcessing() const { return m_processing; }

    // What one command of the user adds: the images that do not make it
    // into the queue are told to the owner in one report, with whatever the
    // command itself could not open, once every image it added has had its
    // thumbnail tried. Commands started while one is open join it.
    void beginAddition();
    void refuse(const wxString& path, const wxString& reason);
    void endAddition();

    void openImage(long row);
    void openContainingFolder(long row);

    // The queue as the workspace file stores it, and back: the images are
    // added in order (queued ones skipped) and the last selected one is
    // selected.
    std::vector<WorkspaceImage> describeImages() const;
    void applyReadImages(const std::vector<WorkspaceImage>& images);
    void writeXml(wxXmlNode* images);
    void readXml(const wxXmlNode* images);

    static std::vector<std::vector<std::string>> getFormatExtensions();
    static std::vector<wxString> getFormatNames();
    // The patterns of a file dialog for the extension, in both letter cases,
    // since the dialogs of this toolkit match case-sensitively.
    static std::string dialogPatterns(const std::string& extension);
    // The wildcard of a file dialog, every pattern made as above.
    static std::string getOpenFileWildcard(bool withSummaries);

    // The queue's path of a file: absolute, normalised, symlinks resolved.
    static std::string queuePath(const wxFileName& file);

    wxListView* listCtrl = nullptr;

    Headerbox* getHeader() const { return m_header; }
    wxWindow* getEmptyArea() const { return m_emptyArea; }
    wxStaticText* getFolderLabel() const { return m_folderLabel; }
    wxStaticText* getNameLabel() const { return m_nameLabel; }
    wxBitmapButton* getPreviousButton() const { return m_previousButton; }
    wxBitmapButton* getNextButton() const { return m_nextButton; }
    Thumbviewer* getThumbviewer() const { return m_thumbviewer; }
    // The folders watched for the queue's files, each with the trailing separator.
    std::vector<std::string> watchedFolders() const;

    // The context menu's commands.
    enum
    {
        ID_REMOVE_FROM_QUEUE = 6000,
        ID_OPEN_IMAGE = 6001,
        ID_OPEN_FOLDER = 6002
    };
    void runContextCommand(long row, int id);

    // How long the changes of one file are gathered before its row follows
    // them, in milliseconds: one write gives many events.
    static const int settleMilliseconds = 250;

private:
    void buildEmptyArea();
    void buildHeader();
    void updateHeader();
    void updateSelectionInfo();
    // Title, labels and arrows follow the rows once per batch of changes.
    void scheduleRefresh();
    void refresh();
    void selectLastIfNone();
    void selectAfterRemoval(long index);
    // The file as the queue stores it, and the key of its row.
    static wxFileName storedFile(const wxFileName& file);
    static std::string rowKey(const wxFileName& stored);
    long rowOfKey(const std::string& key) const;

    // One registration per row on the folder of its file; the watcher is
    // made once an event loop runs, since it needs one.
    void watchFolder(const wxFileName& file, bool add);
    void ensureWatcher();
    void OnFileWatch(wxFileSystemWatcherEvent& event);
    // A queued file changed, went or came: its row follows once it settles.
    void noteChanged(const wxString& path);
    void onSettled(wxTimerEvent& event);
    // Gives the names the held renames gave.
    std::vector<std::string> applyHeldRenames();
    // A rename the kernel reports in two reads arrives as a file gone and
    // a file come, each a rename onto itself: a row whose file went takes
    // the name of a file come since that is the same file on disk.
    void noteArrival(const wxFileName& file);
    bool followMovedFile(const std::string& key);

    void onThumbnailRead(wxUIntPtr rowData, const std::string& failure, const FileIdentity& identity);
    void rowResolved(const wxFileName* file, const wxString& failure);
    void finishAddition();

    void onEmptyAreaClicked(wxMouseEvent& event);
    void onPreviousImage(wxCommandEvent& event);
    void onNextImage(wxCommandEvent& event);
    void onContextMenu(wxListEvent& event);
    void onImageInserted(wxListEvent& event);
    void OnListDelete(wxListEvent& event);
    void OnListDeleteAll(wxListEvent& event);
    void onImageSelected(wxListEvent& event);
    void onImageDeselected(wxListEvent& event);

    QueueOwner* m_owner;
    bool m_processing = false;
    long m_style;
    wxString m_title;
    Headerbox* m_header = nullptr;
    wxStaticText* m_folderLabel = nullptr;
    wxStaticText* m_nameLabel = nullptr;
    wxBitmapButton* m_previousButton = nullptr;
    wxBitmapButton* m_nextButton = nullptr;
    wxPanel* m_emptyArea = nullptr;
    Thumbviewer* m_thumbviewer = nullptr;
    // The context menu while it is open, and the row data of its image.
    wxMenu* m_contextMenu = nullptr;
    wxUIntPtr m_contextSubject = 0;
    // The rows' file names by their keys.
    std::unordered_map<std::string, std::unique_ptr<wxFileName>> m_files;
    // Those of deleted rows, which the deletion's other handlers still read:
    // freed once the deletion is over.
    std::vector<std::unique_ptr<wxFileName>> m_released;
    bool m_refreshPending = false;
    bool m_selectLastPending = false;

    std::unique_ptr<wxFileSystemWatcher> m_watcher;
    std::unordered_map<std::string, int> m_folderRegistrations;
    // Keys of rows whose files changed, waiting to settle, with when the
    // first change came.
    std::unordered_map<std::string, std::chrono::steady_clock::time_point> m_changed;
    wxTimer m_settleTimer;
    std::vector<std::pair<wxFileName, wxFileName>> m_heldRenames;
    // The files of the rows as their last reads found them (as queued or
    // renamed until a read is done), the files come while a row's file may
    // have gone, and the rows whose files went while the queue was locked.
    std::unordered_map<std::string, FileIdentity> m_identities;
    std::vector<std::string> m_arrivals;
    std::vector<std::string> m_heldDepartures;

    // The open addition: how deep commands are nested in it, what they could
    // not open or queue, and its rows whose thumbnails were not tried yet.
    int m_additionDepth = 0;
    std::vector<QueueProblem> m_additionProblems;
    std::unordered_set<const wxFileName*> m_additionRows;
    // Additions whose commands ended while their rows were still being read.
    struct PendingAddition
    {
        std::vector<QueueProblem> problems;
        std::unordered_set<const wxFileName*> rows;
    };
    std::vector<PendingAddition> m_pendingAdditions;
};
