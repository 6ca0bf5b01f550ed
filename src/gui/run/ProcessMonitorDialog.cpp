// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/run/ProcessMonitorDialog.h"

#include "gui/base/ThemeColours.h"
#include "gui/base/fonts.h"

#include <algorithm>
#include <cmath>

#include <sys/stat.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/config.h>
#include <wx/dataview.h>
#include <wx/filepicker.h>
#include <wx/fswatcher.h>
#include <wx/gauge.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/time.h>

#include "gui/controls/FolderFilterPanel.h"
#include "gui/run/Outputter.h"
#include "main/platform.h"
#include "main/processor_manager.h"
#include "main/safe_file.h"
#include "gui/base/bitmaps.h"
#include "gui/base/WindowPlace.h"
#include "main/utils.h"

namespace {

// Files arriving by a move are watched as well as created ones: both bring
// a new image into the folder. Writes and touches count only for files that
// gave no result: a copy over a file that failed is written in place.
const int watchedEvents = wxFSW_EVENT_CREATE | wxFSW_EVENT_RENAME | wxFSW_EVENT_MODIFY | wxFSW_EVENT_ATTRIB;
// A file counts as complete once it has not changed for this long and no
// process holds it open for writing; until then it may still be being
// copied, and its header may not be there yet. A copy that pauses longer
// keeps its file open, so that it is never taken half-written.
const std::chrono::seconds settleTime(1);
const int settlePollMilliseconds = 250;

// Paths are compared in one form, links resolved, so that the monitor knows
// its own output whichever way its folder was named.
std::string canonicalPath(const std::string& path)
{
    const std::string real = realPath(path);
    return real.empty() ? normalizePath(path) : real;
}

// Watches the folder and every folder inside it, at any depth, as the folder
// import walks them: no link is followed out of it, so that a link to "/"
// never watches the whole disk. Each by its real path, so that two ways into
// one folder make one watch. Whether the folder itself is watched.
bool watchTree(wxFileSystemWatcher& watcher, const std::string& folder)
{
    bool watched = false;
    bool top = true;
    walkFolder(folder, true, [&](const std::string& each, const std::vector<std::string>&) {
        const bool added = watcher.Add(wxFileName::DirName(fromUtf8(canonicalPath(each))), watchedEvents);
        watched = watched || (top && added);
        top = false;
        return true;
    });
    return watched;
}

// The same file on disk, its contents or times changed since.
bool isWrittenInPlace(const FileIdentity& before, const FileIdentity& now)
{
    return !now.empty() && now.device == before.device && now.inode == before.inode &&
           now.bornNanoseconds == before.bornNanoseconds;
}

void forgetBestSizes(wxWindow* window)
{
    for (wxWindow* child : window->GetChildren()) {
        forgetBestSizes(child);
    }
    window->InvalidateBestSize();
}

} // namespace

ProcessMonitorDialog::ProcessMonitorDialog(wxWindow* parent, std::function<void(ProcessorManager&)> fillProcessorManager,
                                           const JobListWriter& jobListWriter, const wxString& title,
                                           std::vector<wxString> formatNames,
                                           std::vector<std::vector<std::string>> formatExtensions)
    : RunDialog(parent, title, wxCAPTION | wxSYSTEM_MENU | wxFRAME_FLOAT_ON_PARENT, jobListWriter),
      m_fillProcessorManager(std::move(fillProcessorManager)),
      m_settleTimer(this)
{
    createControls(std::move(formatNames), std::move(formatExtensions));
    m_startButton->Bind(wxEVT_BUTTON, &ProcessMonitorDialog::onStart, this);
    Bind(wxEVT_SHOW, &ProcessMonitorDialog::onShow, this);
    Bind(wxEVT_FSWATCHER, &ProcessMonitorDialog::onFileSystemEvent, this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { processNextFile(); }, m_settleTimer.GetId());
    placeOverParent(this);
}

ProcessMonitorDialog::~ProcessMonitorDialog()
{
    m_settleTimer.Stop();
    // The worker uses the manager: it is waited for before the manager goes.
    m_outputter.reset();
    deleteManagers();
    m_watcher.reset();
}

void ProcessMonitorDialog::createControls(std::vector<wxString> formatNames,
                                          std::vector<std::vector<std::string>> formatExtensions)
{
    SetSize(dipToPixels(700, this), -1);
    setFixedColours(this, *colourBackground);
    SetFont(*fontNormal);

    wxPanel* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);

    m_settingsPage = new wxPanel(panel);
    m_filterPanel = new FolderFilterPanel(m_settingsPage, wxID_ANY, std::move(formatNames),
                                          std::move(formatExtensions), m_jobListWriter.extension);
    createSaveJobListCheckBox(m_settingsPage);
    wxBoxSizer* settingsSizer = new wxBoxSizer(wxVERTICAL);
    settingsSizer->Add(m_filterPanel, 0, wxEXPAND);
    settingsSizer->AddSpacer(dipToPixels(5, this));
    settingsSizer->Add(m_saveJobListCheckBox, 0, wxALIGN_CENTER_HORIZONTAL);
    m_settingsPage->SetSizer(settingsSizer);

    wxConfigBase* config = wxConfigBase::Get();
    const wxString folder = config->Read("/MonitorProcess/Location", wxEmptyString);
    m_filterPanel->m_dirPicker->SetInitialDirectory(folder);
    m_filterPanel->m_dirPicker->SetPath(folder);
    m_filterPanel->m_ignoreJobListCheck->SetValue(config->ReadBool("/MonitorProcess/IgnoreImagesWithJobListFile", false));
    m_filterPanel->m_includeSubfoldersCheck->SetValue(config->ReadBool("/MonitorProcess/IncludeSubFolders", false));

    m_monitorPage = new wxPanel(panel);
    m_folderLabel = new wxStaticText(m_monitorPage, wxID_ANY, _("Monitoring folder:"), wxDefaultPosition,
                                     wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
    // Created without width, so that a long path never widens the dialog.
    m_folderPathText = new wxStaticText(m_monitorPage, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(0, -1),
                                        wxALIGN_CENTRE_HORIZONTAL | wxST_ELLIPSIZE_MIDDLE | wxST_NO_AUTORESIZE,
                                        "folderPath");
    m_list = createRunList(m_monitorPage, false);
    m_list->SetMinSize(wxSize(-1, dipToPixels(200, this)));
    m_runGauge.create(m_monitorPage);
    m_runGauge.gauge()->Disable();
    wxSizer* elapsedRow = createElapsedRow(m_monitorPage);

    wxBoxSizer* monitorSizer = new wxBoxSizer(wxVERTICAL);
    monitorSizer->Add(m_folderLabel, 0, wxEXPAND);
    monitorSizer->Add(m_folderPathText, 0, wxEXPAND);
    monitorSizer->AddSpacer(dipToPixels(15, this));
    monitorSizer->Add(m_list, 1, wxEXPAND);
    monitorSizer->AddSpacer(dipToPixels(15, this));
    monitorSizer->Add(m_runGauge.gauge(), 0, wxEXPAND);
    monitorSizer->AddSpacer(dipToPixels(5, this));
    monitorSizer->Add(elapsedRow, 0, wxEXPAND);
    m_monitorPage->SetSizer(monitorSizer);
    m_monitorPage->Hide();

    wxSizer* buttonRow = createButtonRow(panel, _("Start monitoring"));

    wxBoxSizer* panelSizer = new wxBoxSizer(wxVERTICAL);
    panelSizer->Add(m_settingsPage, 0, wxEXPAND | wxBOTTOM, dipToPixels(5, this));
    // The list takes the height that the dialog is given beyond its own.
    panelSizer->Add(m_monitorPage, 1, wxEXPAND | wxBOTTOM, dipToPixels(5, this));
    panelSizer->AddSpacer(dipToPixels(15, this));
    panelSizer->Add(buttonRow, 0, wxALIGN_CENTER_HORIZONTAL);
    panel->SetSizer(panelSizer);
    setContent(panel);
    fitToContent();
}

void ProcessMonitorDialog::fitToContent()
{
    SetMinSize(wxSize(dipToPixels(700, this), -1));
    forgetBestSizes(this);
    Layout();
    Fit();
    SetMinSize(GetSize());
}

void ProcessMonitorDialog::onShow(wxShowEvent& event)
{
    // GTK gives the controls their themed sizes only once they are shown.
    if (event.IsShown()) {
        fitToContent();
    }
    event.Skip();
}

void ProcessMonitorDialog::onStart(wxCommandEvent&)
{
    if (!m_settingsPage->IsShown()) {
        m_monitorPage->Hide();
        m_settingsPage->Show();
        m_startButton->SetLabel(_("Start monitoring"));
        fitToContent();
        return;
    }
    startMonitoring();
    wxConfigBase* config = wxConfigBase::Get();
    config->Write("/MonitorProcess/Location", m_filterPanel->m_dirPicker->GetPath());
    config->Write("/MonitorProcess/IgnoreImagesWithJobListFile", m_filterPanel->m_ignoreJobListCheck->IsChecked());
    config->Write("/MonitorProcess/IncludeSubFolders", m_filterPanel->m_includeSubfoldersCheck->IsChecked());
}

bool ProcessMonitorDialog::startMonitoring()
{
    const wxString folder = m_filterPanel->m_dirPicker->GetPath();
    m_includeSubfolders = m_filterPanel->m_includeSubfoldersCheck->IsChecked();
    if (folder.empty() || !isDirectory(toUtf8(folder))) {
        wxMessageBox(_("You must enter an existing folder"), _("Error"), wxOK | wxCENTRE, this);
        return false;
    }
    const wxFileName directory = wxFileName::DirName(fromUtf8(canonicalPath(toUtf8(folder))));
    if (!m_watcher) {
        m_watcher.reset(new wxFileSystemWatcher());
        m_watcher->SetOwner(this);
    }
    m_folder = toUtf8(directory.GetFullPath());
    const bool watched = m_includeSubfolders ? watchTree(*m_watcher, toUtf8(directory.GetFullPath()))
                                             : m_watcher->Add(directory, watchedEvents);
    // Monitoring that could never see a file would only seem to work.
    if (!watched) {
        m_watcher->RemoveAll();
        wxMessageBox(wxString::Format(_("Unable to monitor the folder \"%s\"."), directory.GetFullPath()),
                     _("Error"), wxOK | wxCENTRE, this);
        return false;
    }

    m_pendingFiles.clear();
    m_knownFiles.clear();
    m_leftOut.clear();
    m_processedCount = 0;
    m_failedCount = 0;
    m_summaryDue = false;
    // The files of every image that arrives while monitoring make one run.
    beginRun();
    m_list->DeleteAllItems();
    m_runGauge.gauge()->Pulse();
    m_filterPanel->storeFilterSettings();
    m_folderPathText->SetLabel(directory.GetFullPath());
    startClock();
    showMonitoringState();
    m_monitoring = true;
    return true;
}

bool ProcessMonitorDialog::stopMonitoring()
{
    // The program's end sums nothing up.
    m_summaryDue = m_monitoring && !m_ending;
    m_stoppedAfter = wxGetLocalTime() - m_startTime;
    m_monitoring = false;
    if (m_watcher) {
        m_watcher->RemoveAll();
    }
    m_settleTimer.Stop();
    if (m_runActive) {
        m_outputter->abort();
    } else {
        showIdleState();
        if (m_summaryDue) {
            CallAfter(&ProcessMonitorDialog::showSummary);
        }
    }
    return true;
}

void ProcessMonitorDialog::showSummary()
{
    if (!m_summaryDue || IsBeingDeleted() || m_ending || !IsShown()) {
        return;
    }
    m_summaryDue = false;
    wxString message = wxString::Format(_("Monitoring was stopped after %s."), formatElapsedTime(m_stoppedAfter));
    message += " " + wxString::Format(wxPLURAL("%d image was processed", "%d images were processed",
                                               m_processedCount),
                                      m_processedCount);
    if (m_failedCount > 0) {
        message += wxString::Format(wxPLURAL(", %d of them failed or was aborted",
                                             ", %d of them failed or were aborted", m_failedCount),
                                    m_failedCount);
    }
    message += ".";
    if (!m_leftOut.empty()) {
        LeftOutFiles leftOut;
        for (const auto& file : m_leftOut) {
            leftOut.files.emplace_back(wxFileName(fromUtf8(file.first)), file.second);
        }
        message += " " + wxString::Format(_("Left out: %s."), leftOut.text());
    }
    wxMessageBox(message, _("Monitoring stopped"), wxOK | wxCENTRE | wxICON_INFORMATION, this);
}

void ProcessMonitorDialog::showMonitoringState()
{
    m_settingsPage->Hide();
    m_monitorPage->Show();
    m_folderLabel->SetLabel(_("Monitoring folder:"));
    showRunning(_("Monitoring..."));
    fitToContent();
}

void ProcessMonitorDialog::showIdleState()
{
    // The rows of the monitoring stopped stay in view, in place of the
    // settings (both would not fit a screen): the first button brings the
    // settings back for the next start.
    const bool rows = m_list->GetItemCount() > 0;
    m_settingsPage->Show(!rows);
    m_monitorPage->Show(rows);
    m_folderLabel->SetLabel(_("Monitored folder:"));
    m_runGauge.gauge()->Disable();
    showStopped(rows ? _("New monitoring...") : _("Start monitoring"));
    fitToContent();
}

void ProcessMonitorDialog::onFileSystemEvent(wxFileSystemWatcherEvent& event)
{
    // Events read after a stop belong to no monitoring.
    if (m_monitoring) {
        if (event.GetChangeType() == wxFSW_EVENT_CREATE) {
            arrive(event.GetPath());
        } else if (event.GetChangeType() == wxFSW_EVENT_RENAME) {
            onRename(event.GetPath(), event.GetNewPath());
        } else if (event.GetChangeType() == wxFSW_EVENT_MODIFY || event.GetChangeType() == wxFSW_EVENT_ATTRIB) {
            onChange(event.GetPath());
        }
    }
    event.Skip();
}

void ProcessMonitorDialog::onRename(const wxFileName& oldFile, const wxFileName& newFile)
{
    // A move into the folder and a move out of it both arrive with the new
    // path equal to the old one: only the disk tells them apart. So does a
    // rename inside the folders whose two halves the kernel told in separate
    // reads; its file is known again by its identity when its turn comes.
    const bool movedIn = oldFile.GetFullPath() == newFile.GetFullPath();
    const std::string newPath = toUtf8(newFile.GetFullPath());
    if (isDirectory(newPath)) {
        if (movedIn) {
            arriveFolder(newFile.GetFullPath());
        }
        return;
    }
    if (movedIn) {
        arrive(newFile);
        return;
    }
    const std::string from = canonicalPath(toUtf8(oldFile.GetFullPath()));
    const std::string to = canonicalPath(newPath);
    // What the monitor knows of the file goes with it to its new name.
    const auto known = m_knownFiles.find(from);
    if (known != m_knownFiles.end()) {
        const KnownFile file = known->second;
        m_knownFiles.erase(known);
        m_knownFiles[to] = file;
        return;
    }
    // A file waiting for its turn keeps its place under its new name.
    const auto pending = std::find(m_pendingFiles.begin(), m_pendingFiles.end(), from);
    if (pending != m_pendingFiles.end()) {
        if (countsAsImage(newFile) && std::find(m_pendingFiles.begin(), m_pendingFiles.end(), to) ==
                                          m_pendingFiles.end()) {
            *pending = to;
        } else {
            m_pendingFiles.erase(pending);
        }
        processNextFile();
        return;
    }
    // A file renamed inside the watched folders is new to them only when its
    // old name did not count, as with tools that write under a temporary
    // name, or when it replaces one of their images (not one the monitor wrote).
    const auto replaced = m_knownFiles.find(to);
    if (!countsAsImage(oldFile) || (replaced != m_knownFiles.end() && !replaced->second.own)) {
        arrive(newFile);
    }
}

void ProcessMonitorDialog::onChange(const wxFileName& file)
{
    // A file saved again under its name (a converter's new export) is a new
    // arrival, as is one that gave no result, once it settles; the monitor's
    // own files never are.
    const std::string path = canonicalPath(toUtf8(file.GetFullPath()));
    const auto known = m_knownFiles.find(path);
    if (known == m_knownFiles.end() || known->second.own || !isRegularFile(path)) {
        return;
    }
    const FileIdentity now = fileIdentity(path, false);
    const bool rewritten = now.size != known->second.identity.size ||
                           now.modifiedNanoseconds != known->second.identity.modifiedNanoseconds;
    if (known->second.retry || rewritten) {
        queueFile(path);
        processNextFile();
    } else if (std::find(m_pendingFiles.begin(), m_pendingFiles.end(), path) == m_pendingFiles.end()) {
        // Written into in place, the file is known as it is now, so that a
        // later rename in two halves still finds it; a new file under its
        // name is not the one known.
        if (isWrittenInPlace(known->second.identity, fileIdentity(path, false))) {
            known->second.identity = fileIdentity(path);
        }
    }
}

void ProcessMonitorDialog::arrive(const wxFileName& file)
{
    const std::string path = toUtf8(file.GetFullPath());
    // A link made in the folder, or moved into it, may lead anywhere.
    if (pathExists(path) && !liesInside(path, m_folder)) {
        return;
    }
    if (isDirectory(path)) {
        arriveFolder(file.GetFullPath());
        return;
    }
    // A file renamed before its event was read waits all the same: the
    // rename, told next, gives it its new name; what went is dropped in turn.
    if ((isRegularFile(path) || !pathExists(path)) && countsAsImage(file)) {
        queueFile(canonicalPath(path));
        processNextFile();
    } else if (isRegularFile(path) && !file.GetFullName().StartsWith(".")) {
        const std::string format = m_filterPanel->unopenedFormatOf(file);
        if (!format.empty()) {
            LeftOutFiles leftOut;
            leftOut.files.emplace_back(file, format);
            tellLeftOut(leftOut);
        }
    }
}

void ProcessMonitorDialog::tellLeftOut(const LeftOutFiles& leftOut)
{
    for (const auto& file : leftOut.files) {
        const std::string path = canonicalPath(toUtf8(file.first.GetFullPath()));
        if (m_leftOut.emplace(path, file.second).second) {
            appendRunRow(m_list, fromUtf8(path),
                         wxString::Format(_("Skipped: format not supported (%s)"), fromUtf8(file.second)));
        }
    }
}

void ProcessMonitorDialog::arriveFolder(const wxString& folder)
{
    if (!m_includeSubfolders || !liesInside(toUtf8(folder), m_folder)) {
        return;
    }
    // A folder moved in is not watched yet, and files created in a new one
    // before its watch was set send no event: both are looked at now.
    watchTree(*m_watcher, toUtf8(folder));
    LeftOutFiles leftOut;
    for (const wxFileName& file : m_filterPanel->scanFolder(folder, true, &leftOut)) {
        queueFile(canonicalPath(toUtf8(file.GetFullPath())));
    }
    tellLeftOut(leftOut);
    processNextFile();
}

bool ProcessMonitorDialog::countsAsImage(const wxFileName& file) const
{
    // Hidden names are the working files of copying and writing tools, as
    // of this program's own writes; the folder import never takes them either.
    return !file.GetFullName().StartsWith(".") && m_filterPanel->acceptsFileName(file);
}

void ProcessMonitorDialog::queueFile(const std::string& path)
{
    if (std::find(m_pendingFiles.begin(), m_pendingFiles.end(), path) == m_pendingFiles.end()) {
        m_pendingFiles.push_back(path);
        // An input of the monitoring from its arrival: the outputs of the
        // files before it never take its place.
        if (m_runNames) {
            m_runNames->addInput(path);
        }
    }
}

bool ProcessMonitorDialog::isSettled(const std::string& path)
{
    struct stat status;
    // What is gone or no regular file has nothing to wait for: it is dropped.
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return true;
    }
    const std::int64_t modified =
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    if (now - modified >= std::chrono::duration_cast<std::chrono::nanoseconds>(settleTime).count()) {
        return !isOpenForWriting(path);
    }
    // A clock ahead of ours (a network share) stamps times to come: then
    // only an unchanged file over the settle time counts.
    const auto polled = std::chrono::steady_clock::now();
    if (m_observation.path == path && m_observation.size == status.st_size &&
        m_observation.modifiedNanoseconds == modified) {
        return polled - m_observation.since >= settleTime && !isOpenForWriting(path);
    }
    m_observation = {path, static_cast<std::int64_t>(status.st_size), modified, polled};
    return false;
}

bool ProcessMonitorDialog::processNextFile()
{
    while (m_monitoring && !m_pendingFiles.empty() && !m_runActive) {
        const std::string path = m_pendingFiles.front();
        if (!isSettled(path)) {
            if (!m_settleTimer.IsRunning()) {
                m_settleTimer.StartOnce(settlePollMilliseconds);
            }
            return false;
        }
        m_pendingFiles.erase(m_pendingFiles.begin());
        if (processFile(path)) {
            return true;
        }
    }
    return false;
}

ProcessMonitorDialog::KnownFiles::iterator ProcessMonitorDialog::findKnown(const FileIdentity& identity)
{
    return std::find_if(m_knownFiles.begin(), m_knownFiles.end(),
                        [&identity](const KnownFiles::value_type& known) { return known.second.identity == identity; });
}

void ProcessMonitorDialog::know(const std::string& path, bool retry, bool own)
{
    const FileIdentity identity = fileIdentity(path);
    if (!identity.empty()) {
        m_knownFiles[path] = KnownFile{identity, retry, own};
    }
}

bool ProcessMonitorDialog::processFile(const std::string& path)
{
    const FileIdentity identity = fileIdentity(path);
    if (identity.empty()) {
        return false;
    }
    // A file the monitor knows, unchanged, is no new image under any name:
    // its own output, or a file renamed inside the folders.
    const auto known = findKnown(identity);
    if (known != m_knownFiles.end()) {
        if (known->first != path) {
            const KnownFile file = known->second;
            m_knownFiles.erase(known);
            m_knownFiles[path] = file;
        }
        return false;
    }
    // Only a complete regular file is tested, so that its header is there
    // for the size conditions; one refused now may be wanted once changed.
    m_knownFiles[path] = KnownFile{identity, true};
    if (!m_filterPanel->matches(wxFileName(fromUtf8(path)))) {
        return false;
    }
    m_currentPath = path;
    m_currentIdentity = identity;

    m_outputter.reset();
    deleteManagers();
    m_runGauge.startTaskbar();

    ProcessorManager* manager = new ProcessorManager(path);
    m_fillProcessorManager(*manager);
    m_managers.push_back(manager);

    appendRunRow(m_list, fromUtf8(manager->inputPath()), _("Waiting..."));
    m_currentRow = static_cast<int>(m_list->GetItemCount()) - 1;
    m_runGauge.set(0.0);

    m_runActive = startOutputter(m_managers);
    return m_runActive;
}

void ProcessMonitorDialog::onOutputterProgress(OutputterEvent& event)
{
    if (!event.m_text.empty()) {
        setRunRowTask(m_list, fromUtf8(event.m_text), m_currentRow);
    }
    setRunRowProgress(m_list, event.m_imageProgress, m_currentRow);
    m_runGauge.set(event.m_overallProgress);
    event.Skip();
}

void ProcessMonitorDialog::onOutputterImageDone(OutputterEvent& event)
{
    ProcessorManager* manager = event.m_manager;
    if (m_saveJobListCheckBox->IsChecked()) {
        saveJobListBeside(m_jobListWriter, manager, -1, m_runNames.get(), m_list, m_currentRow);
    }
    ++m_processedCount;
    m_failedCount += runRowTellsFailure(m_list, m_currentRow) ? 1 : 0;
    const bool done = finishRunRow(m_list, *manager, m_currentRow);
    std::vector<std::string> outputs;
    for (const std::string& output : manager->outputFiles()) {
        outputs.push_back(canonicalPath(output));
    }
    followInput(*manager, done, outputs);
    // Never taken again, whatever is told of them later.
    for (const std::string& output : outputs) {
        know(output, false, true);
    }
    event.Skip();
}

void ProcessMonitorDialog::followInput(const ProcessorManager& manager, bool done, const std::vector<std::string>& outputs)
{
    // Renamed during its run, the input is known under its new name.
    const auto known = findKnown(m_currentIdentity);
    const std::string path = known != m_knownFiles.end() ? known->first : m_currentPath;
    if (known != m_knownFiles.end()) {
        m_knownFiles.erase(known);
    }
    if (manager.sourceDeleted()) {
        return;
    }
    // An input moved by the job list into a watched folder is no new image.
    if (manager.sourceMoved()) {
        know(canonicalPath(toUtf8(manager.inputFile().GetFullPath())), !done);
        return;
    }
    // A run that wrote over its input leaves a file of the monitor's own.
    if (std::find(outputs.begin(), outputs.end(), path) != outputs.end()) {
        return;
    }
    const FileIdentity now = fileIdentity(path);
    const bool changed = !now.empty() && !(now == m_currentIdentity);
    m_knownFiles[path] = KnownFile{m_currentIdentity, !done || changed};
    // Changed while it was processed, the file gave a result of what it was
    // before: it is taken again once it settles.
    if (changed) {
        queueFile(path);
    }
}

void ProcessMonitorDialog::onOutputterFinished(OutputterEvent& event)
{
    m_runGauge.set(1.0);
    m_runGauge.gauge()->Pulse();
    m_runGauge.stopTaskbar();
    m_runActive = false;
    if (m_monitoring) {
        // The next file replaces this event's Outputter, which must not be
        // deleted while it delivers the event.
        CallAfter([this] { processNextFile(); });
    } else {
        showIdleState();
        if (m_summaryDue) {
            CallAfter(&ProcessMonitorDialog::showSummary);
        }
    }
    event.Skip();
}

void ProcessMonitorDialog::deleteManagers()
{
    for (ProcessorManager* manager : m_managers) {
        delete manager;
    }
    m_managers.clear();
}
