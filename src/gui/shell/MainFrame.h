// SPDX-License-Identifier: GPL-3.0-or-later
// The window of one workspace: the input queue, the job list, the previewer
// and the histogram, with one processor manager per queued image. It builds
// its menus and toolbar, follows the queue and the job list, asks the user
// around saving and opening workspaces and job lists, opens files by kind and
// starts runs. The files themselves, the recent lists and the recovery file
// belong to the file layer (WorkspaceDocument, RecentFiles, RecoveryFile).
#pragma once

#include <array>
#include <ctime>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/windowptr.h>

#include "gui/documents/RecentFiles.h"
#include "gui/documents/RecoveryFile.h"
#include "gui/jobs/JobRegistry.h"
#include "gui/jobs/JobsPanel.h"
#include "gui/preview/PreviewerPanel.h"
#include "gui/queue/QueueOwner.h"
#include "gui/run/ProcessDialog.h"
#include "gui/shell/RecoveryWriter.h"

class HistogramPanel;
class InputPanel;
class MainFrame;
class NewWorkspaceDialog;
class ProcessorManager;
class wxDialog;
class wxFileName;
class wxInputStream;
class wxListEvent;
class wxMenu;
class wxMenuBar;
class wxToolBar;
struct WorkspaceDocument;

// Queued by a closing main window to itself: id 0, the window as object.
wxDECLARE_EVENT(EVT_MAIN_FRAME_CLOSED, wxCommandEvent);

class RecoveryTimer : public wxTimer
{
public:
    explicit RecoveryTimer(MainFrame* frame) : m_frame(frame) {}
    void Notify() override;

private:
    MainFrame* m_frame;
};

class MainFrame : public wxFrame, public JobListHost, public PreviewerOwner, public QueueOwner
{
public:
    MainFrame();
    ~MainFrame() override;

    // JobListHost
    wxListCtrl* getInputListView() const override;
    int addJobs(int index, bool select) override;

    // PreviewerOwner
    std::vector<ProcessorManager*> getProcessorManagers() override;
    std::vector<ProcessorManager*> getSelectedProcessorManagers() override;
    void prepareSelectedProcessorManagers() override;
    int getFirstSelectedItem() override;
    void openContainingFolder(int item) override;
    void openImage(int item) override;
    HistogramPanel* getHistogramPanel() override { return m_histogramPanel; }
    bool isProcessing() override { return m_processing; }
    bool renderFullSize(const std::vector<ProcessorManager*>& managers) override;

    // QueueOwner
    bool openFiles(const wxArrayString& paths, bool addToRecent) override;
    void showAddImagesDialog() override;
    void replaceProcessorManager(int index, const wxFileName& file) override;
    void reportProblems(const std::vector<QueueProblem>& problems) override;

    InputPanel* getInputPanel() const { return m_inputPanel; }
    JobsPanel* getJobsPanel() const { return m_jobsPanel; }
    PreviewerPanel* getPreviewerPanel() const { return m_previewerPanel; }
    wxWindow* getHistogramContainer() const { return m_histogramContainer; }
    const std::string& getWorkspacePath() const { return m_workspacePath; }
    const std::vector<std::string>& getRecentFiles(RecentList list) const;
    bool isCommandEnabled(int id) const;

    void showStart();
    bool openFile(const wxString& path, bool addToRecent);
    bool openFileName(const wxFileName& file, bool addToRecent);
    void addFolder(const wxString& folder);
    void addImages(const wxArrayString& paths);
    void addImageFiles(const std::vector<wxFileName>& files);

    bool isEmpty() const;
    bool hasWorkspacePath() const { return !m_workspacePath.empty(); }
    bool isModified() const { return m_modified; }
    bool isWorkspaceActive() const { return m_workspaceActive; }
    void StartWorkspace();
    void setModified(bool modified);
    void setWorkspacePath(const std::string& path);
    void updateTitle();
    void clearWorkspace();
    void clearQueue();
    void clearJobs();
    bool appendJob(JobTypeIndex type, bool select);
    int appendJobs(bool select);
    bool cloneSelectedJob(bool select);
    void enableMenuItem(int id, bool enable);
    void setHistogramEnabled(bool enable);

    void prepareProcessorManagers();
    void addProcessorManager(int index, const wxFileName& file);
    void removeProcessorManager(int index);
    void clearProcessorManagers();
    bool checkOutputJob();
    void ProcessDialog();
    void ProcessMonitorDialog();
    void FeedbackDialog();

    // The automatic update check after start-up (the application runs it);
    // its result arrives in onRecentVersion, on the GUI thread.
    void startUpdateCheck();
    void onRecentVersion(const std::string& version);
    // "Check for update": the request blocks the window until it ends.
    void checkForUpdate();
    // Offers the version; an automatic offer honours "/UpdateVersionSeen".
    void showUpdateAvailable(const std::string& version, bool manual);
    void showGettingStartedDialog(bool onlyIfNotSeen);
    // The modeless start dialog of an empty window; at most one at a time.
    void showNewWorkspaceDialog();
    NewWorkspaceDialog* getNewWorkspaceDialog() const { return m_newWorkspaceDialog; }
    void setProcessing();
    void PostProcess(bool imagesProcessed);

    // The queue and the job list as the workspace file stores them; the path
    // is the one its "meta" records.
    bool buildWorkspaceDocument(WorkspaceDocument& document, const std::string& path);
    bool saveWorkspaceFile(const std::string& path, bool addToRecent);
    bool saveWorkspace(bool saveAs);
    bool openWorkspace(const std::string& path, bool addToRecent);
    bool showOpenWorkspaceDialog();
    // Unsaved changes are asked about first; then the file is read whole (a
    // file that cannot be read sets `error` to why), and only then does the
    // window change.
    bool readWorkspaceDocument(const std::string& path, DocumentError* error = nullptr);
    bool applyWorkspaceDocument(const WorkspaceDocument& document);

    bool importJobList(wxInputStream& in);
    bool saveJobListFile(const std::string& path, bool addToRecent) override;
    bool loadJobListFile(const std::string& path, bool addToRecent) override;
    bool showExportJobListDialog();
    bool showImportJobListDialog();
    static std::string recentFilesConfigKey(RecentList list);
    void addRecentFile(RecentList list, const std::string& path);
    void updateRecentMenus(RecentList list);
    void clearRecentFiles(RecentList list);

    static std::string recoveryFolderPath();
    static bool createRecoveryFolder();
    std::string recoveryFilePath() const;
    // One look of the recovery timer (any time when forced): while the
    // started workspace has unsaved changes its recovery file is written off
    // the GUI thread, otherwise deleted. True when a write was started.
    bool SaveRecoveryFile(bool force);
    bool isRecoveryWriteRunning() const { return m_recoveryWriter.isBusy(); }
    bool removeRecoveryFile();
    // Start-up: asks once whether to restore the recovery files left over
    // and puts each readable one into a window of its own. A file that
    // cannot be read as a workspace is left where it is. With takeOver each
    // restored file becomes its window's own recovery file. Returns the
    // number of windows restored.
    static int recoverSessions(bool takeOver);
    // The workspace of a recovery file, marked as having unsaved changes and
    // named after the workspace file it records when that still exists.
    void loadRecoveryFile(const WorkspaceDocument& document, const std::string& path, bool takeOver);

private:
    void addRecentList(RecentList list);
    void createMenuBar();
    void createToolBar();
    void createPanels();
    void bindEvents();
    void restoreSettings();
    // Asks "Save changes?" with the message given; false when the caller must stop.
    bool askToSaveChanges(const wxString& message);
    // Locks the queue and shows a run's dialog window-modal; once it has
    // ended, the queue is brought up to date. The follow-up keeps the dialog
    // alive until then and tells whether the previewer is refreshed.
    void runWindowModal(wxDialog* dialog, std::function<bool()> refreshPreview);
    JobListWriter jobListWriter();
    // Asks whether to replace the job list when it holds jobs, then reads
    // with the answer; the previewer renders once the read is over.
    bool importJobs(const std::function<bool(bool replace)>& read);
    // The path of a recent submenu's item; empty for an id that is not one.
    std::string recentFileOfItem(RecentList list, int id) const;
    // The silent opening that other code relies on, and the one of the
    // user's commands, which names what it could not read.
    bool openWorkspaceFile(const std::string& path, bool addToRecent, bool report);
    bool loadJobList(const std::string& path, bool addToRecent, bool report);
    void updateMoveCommands();
    // The modified flag as the title and Save show it.
    void showModified(bool modified);
    void afterImageDeleted();

    void onSize(wxSizeEvent& event);
    void onShow(wxShowEvent& event);
    void onMaximize(wxMaximizeEvent& event);
    int wholeToolbarWidth();
    void offerWelcome();
    void onClose(wxCloseEvent& event);
    void onLoadSettled(wxIdleEvent& event);

    void onImageInserted(wxListEvent& event);
    void OnImageDelete(wxListEvent& event);
    void OnImageDeleteAll(wxListEvent& event);
    void onImageSelected(wxListEvent& event);
    void onImageDeselected(wxListEvent& event);
    void onJobAdded(wxCommandEvent& event);
    void onJobRemoved(wxCommandEvent& event);
    void onJobsCleared(wxCommandEvent& event);
    void onJobMoved(wxCommandEvent& event);
    void onJobSelected(wxCommandEvent& event);
    void onJobChanged(wxCommandEvent& event);

    void onExit(wxCommandEvent& event);
    void onAbout(wxCommandEvent& event);
    void onHelp(wxCommandEvent& event);
    void onFeedback(wxCommandEvent& event);
    void onCheckForUpdate(wxCommandEvent& event);
    void onWelcome(wxCommandEvent& event);
    void onNewWorkspaceDialogClose(wxCloseEvent& event);
    void destroyNewWorkspaceDialog();
    void showNewWorkspaceDialogAgain();
    void onNewWorkspace(wxCommandEvent& event);
    void onSave(wxCommandEvent& event);
    void onSaveAs(wxCommandEvent& event);
    void onOpen(wxCommandEvent& event);
    void onCloseWorkspace(wxCommandEvent& event);
    void onAddFolder(wxCommandEvent& event);
    void onAddImages(wxCommandEvent& event);
    void onImportJobList(wxCommandEvent& event);
    void onExportJobList(wxCommandEvent& event);
    void onProcessImages(wxCommandEvent& event);
    void onMonitorFolder(wxCommandEvent& event);
    void onClearRecentWorkspaces(wxCommandEvent& event);
    void onClearRecentJobLists(wxCommandEvent& event);
    void onOpenRecentWorkspace(wxCommandEvent& event);
    void onOpenRecentJobList(wxCommandEvent& event);
    void onRemoveImages(wxCommandEvent& event);
    void onClearQueue(wxCommandEvent& event);
    void onAddJobs(wxCommandEvent& event);
    void onAddJobsAbove(wxCommandEvent& event);
    void onAddJobsBelow(wxCommandEvent& event);
    void onCloneJob(wxCommandEvent& event);
    void onMoveJobUp(wxCommandEvent& event);
    void onMoveJobDown(wxCommandEvent& event);
    void onResetJob(wxCommandEvent& event);
    void onResetAllJobs(wxCommandEvent& event);
    void onRemoveJob(wxCommandEvent& event);
    void onClearJobList(wxCommandEvent& event);
    void onPresetManager(wxCommandEvent& event);
    void onTogglePreviewer(wxCommandEvent& event);
    void onTogglePreviewFinalBefore(wxCommandEvent& event);
    void onTogglePreviewFinalAfter(wxCommandEvent& event);
    void onToggleHistogram(wxCommandEvent& event);
    void onOpenHqPreviewer(wxCommandEvent& event);

    wxMenuBar* m_menuBar = nullptr;
    wxToolBar* m_toolBar = nullptr;
    wxPanel* m_outerPanel = nullptr;
    wxPanel* m_contentPanel = nullptr;
    wxWindow* m_histogramContainer = nullptr;
    InputPanel* m_inputPanel = nullptr;
    JobsPanel* m_jobsPanel = nullptr;
    PreviewerPanel* m_previewerPanel = nullptr;
    HistogramPanel* m_histogramPanel = nullptr;
    std::vector<ProcessorManager*> m_processorManagers;
    std::array<std::vector<std::string>, 2> m_recentFiles;
    std::array<std::vector<int>, 2> m_recentMenuIds;
    std::array<wxMenu*, 2> m_recentMenus{{nullptr, nullptr}};
    // Whether the window is on the screen: hidden until its first show, then
    // starting while the dialogs that waited for the show open.
    enum class Showing { Hidden, Starting, OnScreen };
    Showing m_showing = Showing::Hidden;
    std::vector<std::function<void()>> m_whenShown;
    bool m_welcomePending = false;
    class ModalEndHook;
    std::unique_ptr<ModalEndHook> m_modalEnd;
    bool m_maximizedRecorded = false;
    bool m_filesReady = false;
    bool m_processing = false;
    bool m_afterDeletePending = false;
    std::time_t m_runStartTime = 0;
    wxArrayString m_pendingPaths;
    NewWorkspaceDialog* m_newWorkspaceDialog = nullptr;
    bool m_workspaceActive = false;
    std::string m_workspacePath;
    bool m_modified = false;
    std::unique_ptr<RecoveryTimer> m_recoveryTimer;
    int m_recoveryInterval = 10000;
    // A close that could not be vetoed left unsaved changes in the recovery file.
    bool m_keepRecoveryFile = false;
    // Set while a read workspace is put into the window: its own
    // notifications do not count as changes.
    bool m_loading = false;
    wxWindowID m_windowId;
    RecoveryFile m_recoveryFile;
    RecoveryWriter m_recoveryWriter;
};
