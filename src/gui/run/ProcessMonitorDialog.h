// SPDX-License-Identifier: GPL-3.0-or-later
// Watches a folder, optionally with its subfolders, and runs the job list's
// global settings over every image file that arrives there, one file after
// the other, until the user stops it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <wx/filename.h>
#include <wx/fswatcher.h>
#include <wx/timer.h>

#include "gui/run/RunDialog.h"
#include "main/platform.h"

class FolderFilterPanel;
struct LeftOutFiles;
class wxPanel;

class ProcessMonitorDialog : public RunDialog
{
public:
    // fillProcessorManager fills a new manager with the job list's global
    // settings; the writer writes that job list beside a processed image.
    ProcessMonitorDialog(wxWindow* parent, std::function<void(ProcessorManager&)> fillProcessorManager,
                         const JobListWriter& jobListWriter, const wxString& title,
                         std::vector<wxString> formatNames, std::vector<std::vector<std::string>> formatExtensions);
    ~ProcessMonitorDialog() override;

    bool isMonitoring() const { return m_monitoring; }
    // From the start of a file's run until its finished event was handled.
    bool isProcessing() const override { return m_runActive; }

private:
    // What the file at the front of the queue looked like when last polled.
    struct FileObservation
    {
        std::string path;
        std::int64_t size = -1;
        std::int64_t modifiedNanoseconds = 0;
        std::chrono::steady_clock::time_point since;
    };
    // A file the monitor has looked at: the file as it was then, or as the
    // monitor's own run left it, and whether a change of it is worth
    // another look, as for one that gave no result. A file the monitor
    // wrote is never taken, whatever happens to it.
    struct KnownFile
    {
        FileIdentity identity;
        bool retry = false;
        bool own = false;
    };
    using KnownFiles = std::unordered_map<std::string, KnownFile>;

    void createControls(std::vector<wxString> formatNames, std::vector<std::vector<std::string>> formatExtensions);
    void fitToContent();
    void onShow(wxShowEvent& event);
    void onStart(wxCommandEvent& event);
    bool isStoppable() const override { return m_monitoring; }
    void stop() override { stopMonitoring(); }
    bool startMonitoring();
    bool stopMonitoring();
    void onFileSystemEvent(wxFileSystemWatcherEvent& event);
    void onRename(const wxFileName& oldFile, const wxFileName& newFile);
    void onChange(const wxFileName& file);
    void arrive(const wxFileName& file);
    void arriveFolder(const wxString& folder);
    bool countsAsImage(const wxFileName& file) const;
    // A row for each image file that the monitor leaves out for its format.
    void tellLeftOut(const LeftOutFiles& leftOut);
    // What the monitoring did, once it has stopped and its last run ended.
    void showSummary();
    void queueFile(const std::string& path);
    bool isSettled(const std::string& path);
    bool processNextFile();
    bool processFile(const std::string& path);
    // The file of that identity, under whichever name the monitor knows it.
    KnownFiles::iterator findKnown(const FileIdentity& identity);
    void know(const std::string& path, bool retry, bool own = false);
    void followInput(const ProcessorManager& manager, bool done, const std::vector<std::string>& outputs);
    void onOutputterProgress(OutputterEvent& event) override;
    void onOutputterImageDone(OutputterEvent& event) override;
    void onOutputterFinished(OutputterEvent& event) override;
    void showIdleState();
    void showMonitoringState();
    void deleteManagers();

    std::vector<ProcessorManager*> m_managers;
    std::vector<std::string> m_pendingFiles;
    // By their normalised paths: every file taken, refused by the filter or
    // written by the monitor's runs since monitoring started.
    KnownFiles m_knownFiles;
    // The file under way, as it was when taken.
    std::string m_currentPath;
    FileIdentity m_currentIdentity;
    std::function<void(ProcessorManager&)> m_fillProcessorManager;
    // Made at the first start: the watcher needs a running event loop.
    std::unique_ptr<wxFileSystemWatcher> m_watcher;
    wxTimer m_settleTimer;
    FileObservation m_observation;
    bool m_includeSubfolders = false;
    // The folder monitored, its links resolved: nothing a link leads out of
    // it to is taken.
    std::string m_folder;
    bool m_runActive = false;
    FolderFilterPanel* m_filterPanel = nullptr;
    wxStaticText* m_folderLabel = nullptr;
    wxStaticText* m_folderPathText = nullptr;
    wxPanel* m_settingsPage = nullptr;
    wxPanel* m_monitorPage = nullptr;
    int m_currentRow = 0;
    bool m_monitoring = false;
    // The files given a row for being left out, each once, with their format.
    std::unordered_map<std::string, std::string> m_leftOut;
    // What the monitoring did since it started: the files processed and
    // those of them that failed or were aborted.
    int m_processedCount = 0;
    int m_failedCount = 0;
    // Stopped by the user: the summary follows once the last run ended.
    bool m_summaryDue = false;
    std::int64_t m_stoppedAfter = 0;
};
