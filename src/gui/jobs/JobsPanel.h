// SPDX-License-Identifier: GPL-3.0-or-later
// The job list of one workspace: its jobs as the pages of a Listbook, in
// processing order, with the output job pinned behind them. It builds the
// processing chain of each queued image, reads and writes job lists, and
// reports every change by queued events that propagate to the window.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <wx/event.h>
#include <wx/panel.h>

#include "gui/documents/JobListFile.h"
#include "gui/jobs/JobRegistry.h"

class Headerbox;
class JobPage;
class Listbook;
class Processor;
class wxBitmapButton;
class ProcessorManager;
class wxBookCtrlEvent;
class wxInputStream;
class wxListCtrl;
class wxListEvent;
class wxMenu;
class wxOutputStream;
class wxXmlNode;

// Each carries the panel's window id and the panel as event object.
wxDECLARE_EVENT(EVT_JOB_ADDED, wxCommandEvent);
wxDECLARE_EVENT(EVT_JOB_REMOVED, wxCommandEvent);
wxDECLARE_EVENT(EVT_JOBS_CLEARED, wxCommandEvent);
wxDECLARE_EVENT(EVT_JOB_MOVED, wxCommandEvent);
wxDECLARE_EVENT(EVT_JOB_MOVED_UP, wxCommandEvent);
wxDECLARE_EVENT(EVT_JOB_MOVED_DOWN, wxCommandEvent);
wxDECLARE_EVENT(EVT_JOB_SELECTED, wxCommandEvent);
wxDECLARE_EVENT(EVT_JOB_CHANGED, wxCommandEvent);

// What the job list needs of the workspace window that holds it.
class JobListHost
{
public:
    virtual ~JobListHost() = default;
    // The input queue's list view: one row per queued image, in queue order,
    // for the whole life of the job list.
    virtual wxListCtrl* getInputListView() const = 0;
    // Lets the user choose job types (the add-job dialog) and inserts them at
    // the index; returns the number of jobs added.
    virtual int addJobs(int index, bool select) = 0;
    // The job list's global settings as a job-list file, and a job-list file
    // read into the job list as an import does; failures are the host's to report.
    virtual bool saveJobListFile(const std::string& path, bool addToRecent) = 0;
    virtual bool loadJobListFile(const std::string& path, bool addToRecent) = 0;
};

class JobsPanel : public wxPanel
{
public:
    // Commands of a tab's context menu.
    enum
    {
        ID_REMOVE_JOB = 6000,
        ID_RESET_JOB = 6001,
        ID_CLONE_JOB = 6002,
        ID_MOVE_UP_JOB = 6003,
        ID_MOVE_DOWN_JOB = 6004,
        ID_ADD_JOBS_ABOVE = 6005,
        ID_ADD_JOBS_BELOW = 6006
    };

    JobsPanel(wxWindow* parent, JobListHost* host, wxWindowID id = wxID_ANY);
    ~JobsPanel() override;

    JobListHost* getHost() const { return m_host; }
    wxListCtrl* getInputListView() const;
    Listbook* getBook() const { return m_book; }
    Headerbox* getHeader() const { return m_header; }
    wxWindow* getPlaceholder() const { return m_placeholder; }
    wxWindow* getAddPanel() const { return m_addPanel; }
    wxBitmapButton* getPresetButton() const { return m_presetButton; }

    // Off, nothing is posted and neither the panel nor its book handles events.
    void setNotificationsEnabled(bool enabled);

    // Pages, pinned ones included.
    int getPageCount() const;
    // Movable jobs: the pages in front of the pinned area.
    int getJobCount() const;
    bool isJobMovable(int index) const;
    bool isSelectedJobPinned() const;
    bool canMoveSelectedJobUp() const;
    bool canMoveSelectedJobDown() const;
    // -1 beyond the last page.
    JobTypeIndex getJobType(int index) const;
    bool hasJobType(JobTypeIndex type) const;
    int getSelectedJob() const;
    JobPage* getJobPage(int index) const;

    void selectJob(int index);

    // A list holds at most as many jobs as a file may, so that whatever it
    // saves reads back: a job the user adds beyond is refused with a word.
    bool isFull() const;
    // Whether the jobs read (in place of the movable ones, with replace)
    // leave the list within that bound, counting the pinned job they keep.
    bool canRead(const std::vector<JobDescription>& jobs, bool replace) const;
    // The text of that refusal.
    static wxString fullListText();

    // Every insertion ends here. Pages never go among the pinned ones: an
    // index beyond the movable jobs inserts behind the last of them.
    bool insertJobPage(int index, JobPage* page, const wxString& text, bool select);
    bool insertNewJob(int index, JobTypeIndex type, bool select);
    // The types in order from the index on; with select, the last one added
    // is selected. Returns the number added.
    int insertNewJobs(int index, const std::vector<JobTypeIndex>& types, bool select);
    bool appendNewJob(JobTypeIndex type, bool select);
    bool appendJobPage(JobPage* page, const wxString& text, bool select);
    bool cloneJob(int index, bool select);
    bool cloneSelectedJob(bool select);

    bool moveJobUp(int index);
    bool moveJobDown(int index);
    bool moveSelectedJobUp();
    bool moveSelectedJobDown();

    void resetJob(int index);
    void resetSelectedJob();
    void resetAllJobs();

    bool removeJob(int index);
    bool removeSelectedJob();
    // The movable jobs; the pinned ones stay.
    bool removeAllJobs();

    // Keeps a job of the type pinned at the end: a trailing job of that type
    // takes the pinned place, else a default one is pinned when none is.
    void ensurePinnedJob(JobTypeIndex type);

    void updateHeader();
    void updateTabStates();
    // The preset manager of this job list, window-modal; it goes once closed.
    void openPresetManager();

    // The chain for the image's queue position (-1: global settings):
    // "Initialization", then every job's processors named "Job k/n: name".
    std::vector<Processor*> collectProcessors(int imageIndex);
    void fillProcessorManager(ProcessorManager* manager, int imageIndex);
    int getSelectedJobStart();
    int getSelectedJobProcessorCount();

    // Every page as the file layer stores it, the selected one marked.
    std::vector<JobDescription> describeJobs();
    // A job-list file with, for every job, the settings that apply to the image.
    bool writeJobList(wxOutputStream& out, int imageIndex);
    // Replaces the file atomically; on failure the old file stays.
    bool writeJobListFile(const std::string& path, int imageIndex, std::string* error = nullptr);
    // Appends the jobs of a job-list file behind the movable jobs, their
    // settings as the global ones; with replace, the movable jobs go first,
    // but only once the whole file was read. A file that cannot be read
    // changes nothing.
    bool readJobList(wxInputStream& in, bool replace = false);
    bool readJobListFile(const std::string& path, bool replace = false);
    // The workspace's "jobs" element: every page with its overrides and the selection.
    void writeJobsXml(wxXmlNode* jobsElement);
    // False, with nothing changed, for an element beyond the reading limits.
    bool readJobsXml(const wxXmlNode* jobsElement);
    // Adds jobs read by the file layer behind the movable ones (with replace,
    // the movable ones go first); overrides of images outside the queue are
    // skipped. Returns the number added.
    int applyReadJobs(const std::vector<JobDescription>& jobs, bool replace, bool restoreSelection);

    // The context menu of a tab, its items enabled for that tab.
    std::unique_ptr<wxMenu> createContextMenu(int tab);
    void runContextCommand(int tab, int id);

private:
    // Shows the refusal and says true when the pages would go beyond the bound.
    bool refuseWhenFull(int adding);
    void createHeader();
    void createJobBook();
    void createPlaceholder();
    void createAddPanel();
    void notify(wxEventType type);
    void dimTab(int index);

    void onBookPageChanged(wxBookCtrlEvent& event);
    void onBookPageMoved(wxBookCtrlEvent& event);
    void onJobContextMenu(wxBookCtrlEvent& event);
    void onJobPageChanged(wxCommandEvent& event);
    void onInputSelectionChanged(wxListEvent& event);
    void onInputRowsRemoved(wxListEvent& event);
    void onAddJobsClicked(wxMouseEvent& event);
    void onPresetManagerButton(wxCommandEvent& event);

    JobListHost* m_host;
    wxString m_title;
    Headerbox* m_header = nullptr;
    Listbook* m_book = nullptr;
    wxWindow* m_placeholder = nullptr;
    wxWindow* m_addPanel = nullptr;
    Processor* m_initProcessor = nullptr;
    wxBitmapButton* m_presetButton = nullptr;
    bool m_notify = true;
};
