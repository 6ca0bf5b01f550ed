// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/shell/MainFrame.h"

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>
#include <wx/aboutdlg.h>
#include <wx/config.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/iconbndl.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/toolbar.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "GuiApp.h"
#include "gui/base/CommandIds.h"
#include "gui/base/ModalDialogs.h"
#include "gui/base/ThemeColours.h"
#include "gui/base/bitmaps.h"
#include "gui/base/fonts.h"
#include "gui/base/WindowPlace.h"
#include "gui/dialogs/AddFolderDialog.h"
#include "gui/dialogs/FeedbackDialog.h"
#include "gui/dialogs/GettingStartedDialog.h"
#include "gui/dialogs/NewWorkspaceDialog.h"
#include "gui/dialogs/UpdateOffer.h"
#include "gui/documents/CompressedXml.h"
#include "gui/documents/JobListFile.h"
#include "gui/documents/WorkspaceDocument.h"
#include "gui/jobs/JobDialog.h"
#include "gui/preview/HistogramPanel.h"
#include "gui/queue/InputFileDropTarget.h"
#include "gui/queue/InputPanel.h"
#include "gui/run/InterimProcessDialog.h"
#include "gui/run/ProcessDialog.h"
#include "gui/run/ProcessMonitorDialog.h"
#include "main/platform.h"
#include "main/processor_manager.h"
#include "main/utils.h"

using namespace CommandIds;

// Runs the main window of one workspace: a queue of images, a list of jobs, a preview and a
// histogram. Queue events keep one ProcessorManager per row, job events keep the preview and the
// menu commands in step, and both mark the workspace modified, which drives the title, Save and
// the recovery file. Opened paths pass through openFiles(), which sorts them by kind and starts
// the workspace on demand. A run fills the managers from the job list, shows its dialog between
// setProcessing() and PostProcess(), and then the queue follows what happened to the source files.
wxDEFINE_EVENT(EVT_MAIN_FRAME_CLOSED, wxCommandEvent);

namespace {

// Found by its type id at each call. The pinned job, the room left in the job list and the check
// before a run all rest on this one type.
JobTypeIndex outputJobType()
{
    return findJobType("output");
}

// For texts held as plain char pointers, in tables or parameters: they stay untranslated there and
// the catalogue is asked when this is called, so a static table can be set up before a language is
// chosen.
wxString translated(const char* text)
{
    return wxGetTranslation(text);
}

// The wildcard of a file dialog for one of the program's files.
wxString documentWildcard(const char* description, const std::string& extension)
{
    // A wxWidgets wildcard has two halves around the bar: the text the user reads, then the
    // patterns that filter. The "(*.ext)" in the first half is only shown.
    return translated(description) + " (*." + fromUtf8(extension) + ")|" +
           fromUtf8(InputPanel::dialogPatterns(extension));
}

// The file a save dialog chose for one of the program's files. A name typed
// without an extension gets the file type's, as the Open dialog's filter
// would hide it otherwise; the dialog's own question about replacing a file
// saw the name as typed, so the one about the file it then means is asked
// here, and "No" goes back to the dialog. Empty when the user cancelled.
std::string chooseFileToSave(wxWindow* parent, const wxString& prompt, const char* description,
                             const std::string& extension)
{
    wxFileDialog dialog(parent, prompt, wxString(), wxString(), documentWildcard(description, extension),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    // Another turn comes only from a "No" further down. Cancel, or an empty path, ends the loop
    // and gives the empty result.
    while (dialog.ShowModal() == wxID_OK && !dialog.GetPath().empty()) {
        wxFileName chosen(dialog.GetPath());
        // An extension that was typed stays, even one of another type: "set.txt" is returned as it
        // stands, since the dialog has already asked about replacing that very name.
        if (!chosen.GetExt().empty()) {
            return toUtf8(chosen.GetFullPath());
        }
        chosen.SetExt(fromUtf8(extension));
        const std::string path = toUtf8(chosen.GetFullPath());
        if (!pathExists(path)) {
            return path;
        }
        wxMessageDialog question(
            parent,
            wxString::Format(translated("File '%s' already exists, do you really want to overwrite it?"),
                             chosen.GetFullName()),
            translated("Confirm"), wxYES_NO | wxICON_QUESTION | wxCENTRE);
        if (question.ShowModal() == wxID_YES) {
            return path;
        }
        // The dialog opens again with the completed name filled in. If the user accepts it as it
        // is, it now has an extension, so the dialog's own overwrite question covers it and the
        // first branch returns it.
        dialog.SetFilename(chosen.GetFullName());
    }
    return std::string();
}

// The program's one settings object, which the library hands out and keeps: callers must not
// delete it. The keys used here begin with "/", so they do not depend on the object's current
// path.
wxConfigBase* config()
{
    return wxConfigBase::Get();
}

// One command of the user that adds images or opens files: whatever it
// cannot open or queue is told in one message once the command is over.
class Addition
{
public:
    // The addition is tied to the object's life, so a command that returns early, after a
    // cancelled question for instance, still ends it and the message still comes.
    explicit Addition(InputPanel* queue) : m_queue(queue) { m_queue->beginAddition(); }
    ~Addition() { m_queue->endAddition(); }
    // A copy would end the same addition a second time.
    Addition(const Addition&) = delete;
    Addition& operator=(const Addition&) = delete;

private:
    // Not owned. The panel has to outlive the object, whose destructor still calls it.
    InputPanel* m_queue;
};

// Why a path given to be opened names nothing that can be read.
wxString missingFileReason(const std::string& path)
{
    // The order of the checks matters: access() fails for a missing path as well, which would then
    // be told as a lack of permission.
    if (!pathExists(path)) {
        return _("File not found");
    }
    if (!isRegularFile(path) && !isDirectory(path)) {
        return _("Not a file");
    }
    // An empty result means that nothing is wrong with the path itself; callers then look for a
    // reason in its name or its content.
    return access(path.c_str(), R_OK) != 0 ? _("Permission denied") : wxString();
}

// Why a workspace or job-list file could not be read, in the user's words.
wxString documentFailure(const std::string& path, DocumentError error, const wxString& damaged)
{
    // The state of the path comes before the error of the read: for a file that is gone or locked,
    // "damaged" would send the user the wrong way.
    const wxString missing = missingFileReason(path);
    if (!missing.empty()) {
        return missing;
    }
    // missingFileReason() lets a folder pass, because openFiles() can take one. A document cannot
    // be one.
    if (isDirectory(path)) {
        return _("Not a file");
    }
    return documentErrorText(error, damaged);
}

// Whether the jobs read in place of a window's list fit it beside the output
// job that every started window keeps pinned behind them (one that is not
// started yet gets it as it starts).
bool fitsBesidePinnedOutput(const std::vector<JobDescription>& jobs)
{
    // Only an output job at the very end can serve as the pinned one; one further up still leaves
    // the pinned job to be added. So with a limit of N, a list of N jobs fits if its last is an
    // output job, and otherwise N - 1 is the most.
    const bool takesPinnedPlace = !jobs.empty() && jobs.back().typeId == jobTypeId(outputJobType());
    return jobs.size() + (takesPinnedPlace ? 0 : 1) <= maxJobsInFile;
}

// The lines of a message that names files: the first few, then how many more.
wxString problemLines(const std::vector<QueueProblem>& problems)
{
    // With 18 problems the message has 15 lines and "and 3 more files"; with 15 it has 15 lines
    // and no last one. The limit keeps the message box from outgrowing the screen when a whole
    // folder is refused.
    const size_t shown = 15;
    wxString lines;
    for (size_t i = 0; i < problems.size() && i < shown; ++i) {
        lines += "\n" + problems[i].path + ": " + problems[i].reason;
    }
    if (problems.size() > shown) {
        const unsigned long more = static_cast<unsigned long>(problems.size() - shown);
        // The count goes in twice: wxPLURAL picks the form by it, and Format prints it. The cast
        // makes the argument fit %lu whatever type size_t is.
        lines += "\n" + wxString::Format(wxPLURAL("and %lu more file", "and %lu more files", more), more);
    }
    return lines;
}

// The line break added here and the one that begins each problem line together leave an empty line
// between the heading and the names.
wxString problemsMessage(const std::vector<QueueProblem>& problems)
{
    const unsigned long count = static_cast<unsigned long>(problems.size());
    return wxString::Format(wxPLURAL("This file could not be opened or added to the queue:",
                                     "These %lu files could not be opened or added to the queue:", count),
                            count) +
           "\n" + problemLines(problems);
}

// Why a job list or workspace picked to start a workspace cannot start it;
// empty when it can. Read whole before anything of the workspace changes.
wxString startFileRefusal(const std::string& path)
{
    // The extension is compared as it is written, just as openFiles() does, so both take a path
    // for the same kind of file. Anything else, an image for example, gives no refusal here and is
    // judged when it is opened.
    const std::string extension = toUtf8(wxFileName(fromUtf8(path)).GetExt());
    DocumentError error = DocumentError::none;
    if (extension == GuiApp::getWorkspaceExtension()) {
        WorkspaceDocument document;
        if (!document.load(path, &error)) {
            // A load can fail and leave the error at none. It must still be told as something, so
            // it counts as damaged.
            return documentFailure(path, error == DocumentError::none ? DocumentError::damaged : error,
                                   _("Not a workspace file, or damaged"));
        }
        return fitsBesidePinnedOutput(document.jobs) ? wxString() : documentErrorText(DocumentError::tooManyJobs, {});
    }
    if (extension == GuiApp::getJobListExtension()) {
        // Silences the library's own log messages while the file is read: the reason goes back as
        // text and would otherwise be told twice.
        wxLogNull quiet;
        std::vector<JobDescription> jobs;
        if (!::loadJobListFile(path, jobs, &error)) {
            return documentFailure(path, error, _("Not a job list file, or damaged"));
        }
        return fitsBesidePinnedOutput(jobs) ? wxString() : documentErrorText(DocumentError::tooManyJobs, {});
    }
    return wxString();
}

} // namespace

// Calls back each time a modal dialog has ended.
class MainFrame::ModalEndHook : public wxModalDialogHook
{
public:
    // A registered hook hears of modal dialogs in the whole program, not just those of this
    // window. The base class takes it off the list when it is destroyed, so the callback must stay
    // valid as long as the hook lives.
    explicit ModalEndHook(std::function<void()> ended) : m_ended(std::move(ended)) { Register(); }

protected:
    // wxID_NONE lets the dialog open as usual; any other value would be taken as its result and
    // the dialog would not show.
    int Enter(wxDialog*) override { return wxID_NONE; }
    void Exit(wxDialog*) override { m_ended(); }

private:
    std::function<void()> m_ended;
};

// An unforced look at each tick: SaveRecoveryFile() decides whether there is anything to write.
void RecoveryTimer::Notify()
{
    m_frame->SaveRecoveryFile(false);
}

// The recovery file is made from the window's id and the writer from that file's path. Members are
// initialised in the order of their declaration, so the class has to declare them in this order
// too. The calls in the body also build on each other: the recent menus go into the menu bar,
// bindEvents() needs the panels, and restoreSettings() needs the menu bar, the toolbar and the
// panels.
MainFrame::MainFrame()
    : wxFrame(nullptr, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE, "frame"),
      m_windowId(wxWindow::NewControlId()), m_recoveryFile(m_windowId), m_recoveryWriter(m_recoveryFile.path())
{
    m_modalEnd = std::make_unique<ModalEndHook>([this] {
        // The hook runs while the ending dialog is still on its way out, so the offer waits for
        // the event loop. offerWelcome() checks everything again; the test here only spares
        // needless calls.
        if (m_welcomePending) {
            CallAfter(&MainFrame::offerWelcome);
        }
    });
    createRecoveryFolder();
    updateTitle();
    SetIcons(wxIconBundle(fromUtf8(resourcePath("bitmaps/Quorin.ico")), wxBITMAP_TYPE_ANY));
    addRecentList(RecentList::Workspaces);
    addRecentList(RecentList::JobLists);
    createMenuBar();
    createToolBar();
    createPanels();
    bindEvents();
    restoreSettings();
}

MainFrame::~MainFrame()
{
    // The start dialog has no parent that would destroy it, and its close handler is bound to this
    // object, so it goes before anything that handler uses.
    destroyNewWorkspaceDialog();
    // A tick during the rest of the destructor would build a document from panels that are being
    // destroyed.
    if (m_recoveryTimer) {
        m_recoveryTimer->Stop();
        m_recoveryTimer.reset();
    }
    // The panels call back into the window while they go: they go first.
    delete m_outerPanel;
    // While the window is being deleted, OnImageDeleteAll() leaves the managers alone, so the ones
    // still there are freed here.
    clearProcessorManagers();
    // onClose() sets the flag when it had to close with unsaved changes and without asking. The
    // file then stays for recoverSessions(); in other cases the window takes its file with it.
    if (!m_keepRecoveryFile) {
        removeRecoveryFile();
    }
    // The application object can already be gone when a window is destroyed late, and wxGetApp()
    // would then refer to nothing.
    if (wxTheApp != nullptr) {
        wxGetApp().forgetFrame(this);
    }
    // Gives back the id that NewControlId() handed out in the initialiser list.
    wxWindow::UnreserveControlId(m_windowId);
}

// Makes the empty menu, so it must run before createMenuBar(). That method reaches the menus as 0
// and 1, which the values of RecentList have to match: workspaces first, then job lists.
void MainFrame::addRecentList(RecentList list)
{
    const size_t index = static_cast<size_t>(list);
    m_recentFiles[index].clear();
    m_recentMenuIds[index].clear();
    m_recentMenus[index] = new wxMenu;
}

void MainFrame::createMenuBar()
{
    // wxWidgets reads what follows a tab in a label as the item's shortcut. The shortcut is added
    // after the translation, so translators never see it. An empty string stands for no shortcut
    // or no help text.
    auto add = [](wxMenu* menu, int id, const char* label, const char* accelerator, const char* help,
                  wxItemKind kind = wxITEM_NORMAL) {
        wxString text = translated(label);
        if (accelerator[0] != '\0') {
            text += "\t" + wxString(accelerator);
        }
        menu->Append(id, text, help[0] != '\0' ? translated(help) : wxString(), kind);
    };

    wxMenu* file = new wxMenu;
    add(file, ID_NEW_WORKSPACE, "New workspace...", "Ctrl-N", "Start a new workspace");
    add(file, ID_OPEN, "Open...", "Ctrl-O", "Open existing workspace");
    // The separator and "Clear recent" are the fixed end of the menu. updateRecentMenus() puts the
    // files in at the top, so these two stay below them.
    m_recentMenus[0]->AppendSeparator();
    add(m_recentMenus[0], ID_CLEAR_RECENT_WORKSPACES, "Clear recent", "", "");
    // From here the File menu owns the submenu; m_recentMenus only points to it, for the later
    // updates.
    file->AppendSubMenu(m_recentMenus[0], _("Open recent"));
    file->AppendSeparator();
    add(file, ID_CLOSE, "Close", "Ctrl-W", "Close workspace");
    add(file, ID_SAVE, "Save", "Ctrl-S", "Save workspace");
    add(file, ID_SAVE_AS, "Save as...", "Ctrl-Shift-S", "Save workspace to another file");
    file->AppendSeparator();
    add(file, ID_IMPORT_JOB_LIST, "Import job list", "Ctrl-Alt-O", "");
    add(file, ID_EXPORT_JOB_LIST, "Export job list", "Ctrl-Alt-S", "");
    file->AppendSeparator();
    m_recentMenus[1]->AppendSeparator();
    add(m_recentMenus[1], ID_CLEAR_RECENT_JOB_LISTS, "Clear recent", "", "");
    file->AppendSubMenu(m_recentMenus[1], _("Open recent job lists"));
    file->AppendSeparator();
    add(file, wxID_EXIT, "Exit", "Alt-X", "Quit this program");

    wxMenu* queue = new wxMenu;
    add(queue, ID_ADD_IMAGES, "Add image(s)", "Ctrl-I", "Add image(s) to the queue");
    add(queue, ID_ADD_FOLDER, "Add image folder", "Ctrl-U", "Add folder");
    queue->AppendSeparator();
    add(queue, ID_REMOVE_IMAGES, "Remove image(s)", "Ctrl-Alt-I", "");
    add(queue, ID_CLEAR_QUEUE, "Clear queue", "Ctrl-Alt-Shift-I", "");
    queue->AppendSeparator();
    add(queue, ID_MONITOR_FOLDER, "Monitor folder", "Ctrl-Alt-Enter", "");
    add(queue, ID_PROCESS_IMAGES, "Process images", "Ctrl-Enter", "");

    wxMenu* jobs = new wxMenu;
    add(jobs, ID_ADD_JOBS, "Add job(s)", "Ctrl-J", "");
    add(jobs, ID_ADD_JOBS_ABOVE, "Add job(s) above", "", "");
    add(jobs, ID_ADD_JOBS_BELOW, "Add job(s) below", "", "");
    add(jobs, ID_CLONE_JOB, "Clone job", "Ctrl-D", "");
    jobs->AppendSeparator();
    add(jobs, ID_MOVE_JOB_UP, "Move up job", "Ctrl-Up", "");
    add(jobs, ID_MOVE_JOB_DOWN, "Move down job", "Ctrl-Down", "");
    jobs->AppendSeparator();
    add(jobs, ID_RESET_JOB, "Reset job", "Ctrl-R", "");
    add(jobs, ID_RESET_ALL_JOBS, "Reset all jobs", "Ctrl-Shift-R", "");
    jobs->AppendSeparator();
    add(jobs, ID_REMOVE_JOB, "Remove job", "Ctrl-Alt-J", "");
    add(jobs, ID_CLEAR_JOB_LIST, "Clear job list", "Ctrl-Alt-Shift-J", "");
    jobs->AppendSeparator();
    add(jobs, ID_PRESET_MANAGER, "Open preset manager", "Ctrl-M", "Load and save job list presets");

    wxMenu* view = new wxMenu;
    add(view, ID_ENABLE_PREVIEWER, "Enable previewer", "Ctrl-Y", "", wxITEM_CHECK);
    add(view, ID_ENABLE_HISTOGRAM, "Enable histogram", "Ctrl-H", "", wxITEM_CHECK);
    view->AppendSeparator();
    add(view, ID_PREVIEW_FINAL_BEFORE, "Preview final before-image", "Ctrl-Shift-Y", "", wxITEM_CHECK);
    add(view, ID_PREVIEW_FINAL_AFTER, "Preview final after-image", "Ctrl-Alt-Y", "", wxITEM_CHECK);
    view->AppendSeparator();
    add(view, ID_HQ_PREVIEWER, "Open HQ previewer", "Ctrl-Shift-Enter", "");

    wxMenu* help = new wxMenu;
    add(help, wxID_ABOUT, "About", "F1", "Show about dialog");
    add(help, ID_HELP, "Quorin Help", "", "Get help and support online");
    add(help, ID_FEEDBACK, "Give us feedback", "", "Tell use what you like or dislike, much appreciated!");
    help->AppendSeparator();
    add(help, ID_CHECK_FOR_UPDATE, "Check for update", "",
        "Check online whether there is an update available for Quorin");
    help->AppendSeparator();
    add(help, ID_WELCOME, "Welcome...", "", "Show welcome dialog");

    m_menuBar = new wxMenuBar;
    m_menuBar->Append(file, _("File"));
    m_menuBar->Append(queue, _("Queue"));
    m_menuBar->Append(jobs, _("Jobs"));
    m_menuBar->Append(view, _("View"));
    m_menuBar->Append(help, _("Help"));
    SetMenuBar(m_menuBar);
    // The files come last, once both menus are part of the menu bar; the same method serves each
    // later change of the lists.
    updateRecentMenus(RecentList::Workspaces);
    updateRecentMenus(RecentList::JobLists);
}

void MainFrame::createToolBar()
{
    struct Tool
    {
        int id;
        const char* label;
        const char* bitmap;
    };
    // An entry with a null label stands for a separator. The ids are those of the menu items, so a
    // button and its item share one handler, and enableMenuItem() switches both.
    static const Tool tools[] = {{ID_ADD_FOLDER, "Add folder", "folder-add"},
                                 {ID_ADD_IMAGES, "Add image", "image-add"},
                                 {ID_REMOVE_IMAGES, "Remove", "image-remove"},
                                 {ID_CLEAR_QUEUE, "Remove all", "image-clear"},
                                 {0, nullptr, nullptr},
                                 {ID_ADD_JOBS, "Add job", "processor-add"},
                                 {ID_REMOVE_JOB, "Remove", "processor-remove"},
                                 {ID_CLEAR_JOB_LIST, "Remove all", "processor-clear"},
                                 {0, nullptr, nullptr},
                                 {ID_MONITOR_FOLDER, "Monitor", "process-watch"},
                                 {ID_PROCESS_IMAGES, "Process", "process"},
                                 {0, nullptr, nullptr},
                                 {ID_FEEDBACK, "Feedback", "feedback"},
                                 {ID_HELP, "Help", "help"}};

    m_toolBar = CreateToolBar(wxTB_HORIZONTAL | wxTB_TEXT | wxTB_NODIVIDER, wxID_ANY, "toolbar");
    // The pictures come from the folder of 32-pixel ones, so the toolbar is told that size, scaled
    // to the screen's resolution.
    m_toolBar->SetToolBitmapSize(wxSize(dipToPixels(32, this), dipToPixels(32, this)));
    // The toolbar takes both its colours from the theme: the toolkit colours
    // only the box around the native toolbar, which paints the theme's own
    // background over it; its pictures read on a light and a dark one.
    for (const Tool& tool : tools) {
        if (tool.label == nullptr) {
            m_toolBar->AddSeparator();
            continue;
        }
        const std::string path = resourcePath(std::string("bitmaps/toolbar-32/") + tool.bitmap + ".png");
        const wxBitmap bitmap = loadBitmap(fromUtf8(path), wxBITMAP_TYPE_PNG, this);
        // The picture for the disabled state is made from the normal one, so a tool needs a single
        // image file.
        m_toolBar->AddTool(tool.id, translated(tool.label), bitmap, bitmap.ConvertToDisabled(255));
    }
    // Tools added to the toolbar take effect only with Realize(), so it has to follow the last of
    // them.
    m_toolBar->Realize();
}

// The outer panel fills the frame and holds the content panel, which has two columns of equal
// share, jobs above histogram on the left and the preview on the right, over the queue at the
// bottom. Since everything hangs below m_outerPanel, the destructor can take down all the panes by
// deleting that one window.
void MainFrame::createPanels()
{
    m_outerPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    setFixedColours(m_outerPanel, *colourBackgroundAlt);
    if (fontNormal != nullptr) {
        m_outerPanel->SetFont(*fontNormal);
    }
    m_contentPanel =
        new wxPanel(m_outerPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    m_contentPanel->SetDoubleBuffered(true);
    setFixedColours(m_contentPanel, *colourSeparator);

    m_inputPanel = new InputPanel(m_contentPanel, this, wxID_ANY, wxHSCROLL);
    // The queue gets no share of extra height in the sizer below, so this minimum is what gives it
    // its height.
    m_inputPanel->SetMinSize(wxSize(-1, FromDIP(140)));
    m_jobsPanel = new JobsPanel(m_contentPanel, this, wxID_ANY);
    m_previewerPanel = new PreviewerPanel(m_contentPanel, this, wxID_ANY);
    m_histogramContainer = new wxWindow(m_contentPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "panel");
    setFixedColours(m_histogramContainer, *colourBackgroundAlt);
    // Hidden until restoreSettings() has read the setting. It is the container that is shown and
    // hidden, so the margin around the histogram and the line above it go along with the panel.
    m_histogramContainer->Show(false);
    m_histogramPanel = new HistogramPanel(m_histogramContainer);
    m_histogramPanel->SetMinSize(wxSize(-1, FromDIP(80)));

    // The panes leave gaps of this width between them, through which the separator colour of the
    // content panel shows: the dividing lines are not drawn by anything.
    const int line = dipToPixels(1, this);
    wxBoxSizer* container = new wxBoxSizer(wxVERTICAL);
    container->Add(m_histogramPanel, 1, wxEXPAND | wxALL, FromDIP(10));
    m_histogramContainer->SetSizer(container);

    wxBoxSizer* jobsColumn = new wxBoxSizer(wxVERTICAL);
    jobsColumn->Add(m_jobsPanel, 1, wxEXPAND);
    jobsColumn->Add(m_histogramContainer, 0, wxEXPAND | wxTOP, line);
    wxBoxSizer* previewColumn = new wxBoxSizer(wxVERTICAL);
    previewColumn->Add(m_previewerPanel, 1, wxEXPAND);
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(jobsColumn, 1, wxEXPAND | wxTOP, line);
    row->AddSpacer(line);
    row->Add(previewColumn, 1, wxEXPAND | wxTOP, line);

    wxBoxSizer* content = new wxBoxSizer(wxVERTICAL);
    content->Add(row, 1, wxEXPAND);
    content->AddSpacer(line);
    content->Add(m_inputPanel, 0, wxEXPAND);
    m_contentPanel->SetSizer(content);

    wxBoxSizer* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(m_contentPanel, 1, wxEXPAND);
    m_outerPanel->SetSizer(outer);

    wxBoxSizer* frame = new wxBoxSizer(wxVERTICAL);
    frame->Add(m_outerPanel, 1, wxEXPAND);
    SetSizer(frame);
}

void MainFrame::bindEvents()
{
    Bind(wxEVT_SIZE, &MainFrame::onSize, this);
    Bind(wxEVT_SHOW, &MainFrame::onShow, this);
    Bind(wxEVT_MAXIMIZE, &MainFrame::onMaximize, this);
    Bind(wxEVT_CLOSE_WINDOW, &MainFrame::onClose, this);

    // A table of ids and handlers, bound in one loop. Toolbar buttons send the same event type as
    // menu items, so wxEVT_MENU covers both. A new command needs its id here as well as in the
    // menu, or choosing it does nothing.
    typedef void (MainFrame::*Handler)(wxCommandEvent&);
    const std::pair<int, Handler> commands[] = {{wxID_EXIT, &MainFrame::onExit},
                                                {wxID_ABOUT, &MainFrame::onAbout},
                                                {ID_HELP, &MainFrame::onHelp},
                                                {ID_FEEDBACK, &MainFrame::onFeedback},
                                                {ID_CHECK_FOR_UPDATE, &MainFrame::onCheckForUpdate},
                                                {ID_WELCOME, &MainFrame::onWelcome},
                                                {ID_NEW_WORKSPACE, &MainFrame::onNewWorkspace},
                                                {ID_SAVE, &MainFrame::onSave},
                                                {ID_SAVE_AS, &MainFrame::onSaveAs},
                                                {ID_OPEN, &MainFrame::onOpen},
                                                {ID_CLOSE, &MainFrame::onCloseWorkspace},
                                                {ID_ADD_FOLDER, &MainFrame::onAddFolder},
                                                {ID_ADD_IMAGES, &MainFrame::onAddImages},
                                                {ID_IMPORT_JOB_LIST, &MainFrame::onImportJobList},
                                                {ID_EXPORT_JOB_LIST, &MainFrame::onExportJobList},
                                                {ID_PROCESS_IMAGES, &MainFrame::onProcessImages},
                                                {ID_MONITOR_FOLDER, &MainFrame::onMonitorFolder},
                                                {ID_CLEAR_RECENT_WORKSPACES, &MainFrame::onClearRecentWorkspaces},
                                                {ID_CLEAR_RECENT_JOB_LISTS, &MainFrame::onClearRecentJobLists},
                                                {ID_REMOVE_IMAGES, &MainFrame::onRemoveImages},
                                                {ID_CLEAR_QUEUE, &MainFrame::onClearQueue},
                                                {ID_ADD_JOBS, &MainFrame::onAddJobs},
                                                {ID_ADD_JOBS_ABOVE, &MainFrame::onAddJobsAbove},
                                                {ID_ADD_JOBS_BELOW, &MainFrame::onAddJobsBelow},
                                                {ID_CLONE_JOB, &MainFrame::onCloneJob},
                                                {ID_MOVE_JOB_UP, &MainFrame::onMoveJobUp},
                                                {ID_MOVE_JOB_DOWN, &MainFrame::onMoveJobDown},
                                                {ID_RESET_JOB, &MainFrame::onResetJob},
                                                {ID_RESET_ALL_JOBS, &MainFrame::onResetAllJobs},
                                                {ID_REMOVE_JOB, &MainFrame::onRemoveJob},
                                                {ID_CLEAR_JOB_LIST, &MainFrame::onClearJobList},
                                                {ID_PRESET_MANAGER, &MainFrame::onPresetManager},
                                                {ID_ENABLE_PREVIEWER, &MainFrame::onTogglePreviewer},
                                                {ID_PREVIEW_FINAL_BEFORE, &MainFrame::onTogglePreviewFinalBefore},
                                                {ID_PREVIEW_FINAL_AFTER, &MainFrame::onTogglePreviewFinalAfter},
                                                {ID_ENABLE_HISTOGRAM, &MainFrame::onToggleHistogram},
                                                {ID_HQ_PREVIEWER, &MainFrame::onOpenHqPreviewer}};
    for (const auto& command : commands) {
        Bind(wxEVT_MENU, command.second, this, command.first);
    }

    // These events come from the list control itself. The handlers here pass each of them on with
    // Skip(), so that other handlers of the list still get them.
    wxListView* list = m_inputPanel->listCtrl;
    list->Bind(wxEVT_LIST_INSERT_ITEM, &MainFrame::onImageInserted, this);
    list->Bind(wxEVT_LIST_DELETE_ITEM, &MainFrame::OnImageDelete, this);
    list->Bind(wxEVT_LIST_DELETE_ALL_ITEMS, &MainFrame::OnImageDeleteAll, this);
    list->Bind(wxEVT_LIST_ITEM_SELECTED, &MainFrame::onImageSelected, this);
    list->Bind(wxEVT_LIST_ITEM_DESELECTED, &MainFrame::onImageDeselected, this);

    m_jobsPanel->Bind(EVT_JOB_ADDED, &MainFrame::onJobAdded, this);
    m_jobsPanel->Bind(EVT_JOB_REMOVED, &MainFrame::onJobRemoved, this);
    m_jobsPanel->Bind(EVT_JOBS_CLEARED, &MainFrame::onJobsCleared, this);
    m_jobsPanel->Bind(EVT_JOB_MOVED, &MainFrame::onJobMoved, this);
    m_jobsPanel->Bind(EVT_JOB_SELECTED, &MainFrame::onJobSelected, this);
    m_jobsPanel->Bind(EVT_JOB_CHANGED, &MainFrame::onJobChanged, this);

    // The window takes over the drop target and deletes it.
    SetDropTarget(new InputFileDropTarget(this));
}

void MainFrame::restoreSettings()
{
    wxConfigBase* settings = config();
    // The stored sizes are in DIP, as onSize() writes them, and never go below the minimum: a
    // stored 1200 x 500 gives 1200 x 620, and no stored size at all gives 900 x 620. The
    // conversion to pixels follows only after that.
    const long width = std::max(900L, settings->ReadLong("/Geometry/SizeX", 0));
    const long height = std::max(620L, settings->ReadLong("/Geometry/SizeY", 0));
    SetMinSize(FromDIP(wxSize(900, 620)));
    wxSize size = FromDIP(wxSize(static_cast<int>(width), static_cast<int>(height)));
    // The toolbar's width is already in pixels, so it is compared after the conversion.
    size.x = std::max(size.x, wholeToolbarWidth());
    SetSize(size);
    Centre(wxBOTH);
    if (settings->ReadBool("/Geometry/IsMaximized", false)) {
        Maximize();
    }

    m_previewerPanel->setEnabled(settings->ReadBool("/View/PreviewEnable", true));
    m_previewerPanel->setFinalBefore(settings->ReadBool("/View/PreviewFinalBefore", false));
    m_previewerPanel->setFinalAfter(settings->ReadBool("/View/PreviewFinalAfter", true));
    // The ticks are read back from the panel, not from the settings, so the menu shows what the
    // panel really does.
    m_menuBar->Check(ID_ENABLE_PREVIEWER, m_previewerPanel->isEnabled());
    m_menuBar->Check(ID_PREVIEW_FINAL_BEFORE, m_previewerPanel->isFinalBefore());
    m_menuBar->Check(ID_PREVIEW_FINAL_AFTER, m_previewerPanel->isFinalAfter());
    setHistogramEnabled(settings->ReadBool("/View/HistogramEnable", false));

    // Without a workspace these commands have nothing to work on. StartWorkspace() enables those
    // that need no more than a workspace; the others follow the events of the queue and the job
    // list.
    for (int id : {ID_SAVE, ID_SAVE_AS, ID_CLOSE, ID_EXPORT_JOB_LIST, ID_ADD_FOLDER, ID_ADD_IMAGES, ID_ADD_JOBS,
                   ID_ENABLE_PREVIEWER, ID_PREVIEW_FINAL_BEFORE, ID_PREVIEW_FINAL_AFTER, ID_ENABLE_HISTOGRAM,
                   ID_REMOVE_IMAGES, ID_CLEAR_QUEUE, ID_MOVE_JOB_UP, ID_MOVE_JOB_DOWN, ID_RESET_JOB, ID_RESET_ALL_JOBS,
                   ID_REMOVE_JOB, ID_CLEAR_JOB_LIST, ID_CLONE_JOB, ID_ADD_JOBS_ABOVE, ID_ADD_JOBS_BELOW,
                   ID_MONITOR_FOLDER, ID_PROCESS_IMAGES, ID_HQ_PREVIEWER}) {
        enableMenuItem(id, false);
    }

    // The timer can run from the start: SaveRecoveryFile() returns at once while no workspace is
    // active.
    m_recoveryTimer.reset(new RecoveryTimer(this));
    m_recoveryTimer->Start(m_recoveryInterval);
}

// Wide enough for the whole toolbar where the screen allows: a narrower
// window puts its last tools, Process among them, out of sight in a menu.
int MainFrame::wholeToolbarWidth()
{
    // Only the width matters, so the height passed is 0. ClientToWindowSize() adds the frame's
    // borders to what the toolbar needs inside, and the display's usable width is the upper bound.
    const int toolbarWidth = ClientToWindowSize(wxSize(m_toolBar->GetBestSize().x, 0)).x;
    return std::min(toolbarWidth, wxDisplay(this).GetClientArea().width);
}

// A window manager's frame is known only when the window first shows; the
// toolkit then keeps the outer size and narrows the inside by the frame, so
// the width is made whole again. Dialogs made before this would not know the
// frames either (they would open at the screen's corner): those of the start
// wait until now.
void MainFrame::onShow(wxShowEvent& event)
{
    event.Skip();
    // Only the first show passes: m_showing moves from Hidden to Starting here and to OnScreen in
    // the call below, so a window hidden and shown again does not repeat its start.
    if (!event.IsShown() || m_showing != Showing::Hidden) {
        return;
    }
    m_showing = Showing::Starting;
    if (!IsMaximized() && GetSize().x < wholeToolbarWidth()) {
        SetSize(wxSize(wholeToolbarWidth(), GetSize().y));
    }
    CallAfter([this] {
        // Set before the actions run: addFolder() looks at it, and would put itself in the queue
        // again instead of opening its dialog.
        m_showing = Showing::OnScreen;
        std::vector<std::function<void()>> actions;
        // The list is emptied before the first action runs, because an action can open a modal
        // dialog, and other code of the window then runs inside that dialog's loop.
        actions.swap(m_whenShown);
        for (const std::function<void()>& action : actions) {
            action();
        }
        // The actions' modal dialogs have ended by now, so the welcome comes after them and not on
        // top.
        offerWelcome();
    });
}

// One dialog at a time: the welcome waits until the window is on the screen
// and no modal dialog is open (the folder dialog of a folder named on the
// command line); the end of each modal dialog asks again.
void MainFrame::offerWelcome()
{
    if (!m_welcomePending || m_showing != Showing::OnScreen || ModalDialogs::anyOpen() || IsBeingDeleted()) {
        return;
    }
    // Cleared before the dialog opens, since the end of this very dialog calls the hook too, which
    // would otherwise ask for another round.
    m_welcomePending = false;
    showGettingStartedDialog(true);
}

wxListCtrl* MainFrame::getInputListView() const
{
    return m_inputPanel->listCtrl;
}

const std::vector<std::string>& MainFrame::getRecentFiles(RecentList list) const
{
    return m_recentFiles[static_cast<size_t>(list)];
}

// The menu holds the state, so this is meant for ids that have a menu item; enableMenuItem() keeps
// the toolbar the same.
bool MainFrame::isCommandEnabled(int id) const
{
    return m_menuBar->IsEnabled(id);
}

// Not every command has a toolbar button, so each bar is asked first whether it knows the id. Go
// through this method rather than through one of the bars, or the two drift apart.
void MainFrame::enableMenuItem(int id, bool enable)
{
    if (m_menuBar->FindItem(id) != nullptr) {
        m_menuBar->Enable(id, enable);
    }
    if (m_toolBar->FindById(id) != nullptr) {
        m_toolBar->EnableTool(id, enable);
    }
}

// Has to be called after each change of m_workspacePath or m_modified. Only the file's name is
// shown, without its folder, and " *" marks unsaved changes.
void MainFrame::updateTitle()
{
    wxString name = _("Untitled workspace");
    if (!m_workspacePath.empty()) {
        name = wxFileName(fromUtf8(m_workspacePath)).GetFullName();
    }
    SetTitle(GuiApp::getProductName() + " - " + name + (m_modified ? " *" : ""));
}

// The recovery file hears of each change, even one during a load. The visible mark does not: what
// the panels report while a document is being loaded would make a workspace just opened look
// edited. Clearing the mark is always let through.
void MainFrame::setModified(bool modified)
{
    m_recoveryFile.markChanged();
    if (!m_loading || !modified) {
        showModified(modified);
    }
}

// Goes past the check for a load in setModified(), which loadRecoveryFile() depends on: it marks
// its workspace unsaved while the load has not settled yet. Title and Save are touched only when
// the state really changes.
void MainFrame::showModified(bool modified)
{
    if (modified != m_modified) {
        m_modified = modified;
        updateTitle();
        enableMenuItem(ID_SAVE, modified);
    }
}

// The title is updated here as well, since showModified() does it only when the mark changes, and
// a new name may come without that.
void MainFrame::setWorkspacePath(const std::string& path)
{
    m_workspacePath = path;
    updateTitle();
    setModified(false);
}

// The path comes last: emptying the queue and the job list counts as a change, and
// setWorkspacePath() takes that mark back.
void MainFrame::clearWorkspace()
{
    clearQueue();
    clearJobs();
    setWorkspacePath(std::string());
}

void MainFrame::setHistogramEnabled(bool enable)
{
    config()->Write("/View/HistogramEnable", enable);
    m_histogramContainer->Show(enable);
    // Two layouts are needed: the frame's own does not reach the sizer of the content panel when
    // that panel keeps its size, and it is there that the histogram appears or goes.
    Layout();
    m_contentPanel->Layout();
    m_menuBar->Check(ID_ENABLE_HISTOGRAM, enable);
}

void MainFrame::onSize(wxSizeEvent& event)
{
    // The size of a maximised window is not stored, so the size it had before survives for the
    // time it is restored.
    if (IsMaximized()) {
        event.Skip();
        return;
    }
    // A minimised window can report a size that means nothing for the next start.
    if (!IsIconized()) {
        const wxSize size = ToDIP(event.GetSize());
        config()->Write("/Geometry/SizeX", static_cast<long>(size.x));
        config()->Write("/Geometry/SizeY", static_cast<long>(size.y));
    }
    // The setting is cleared only after onMaximize() has written it in this window.
    // restoreSettings() sizes the window before it reads this key, and without the flag that size
    // event would overwrite the stored value with false.
    if (m_maximizedRecorded) {
        config()->Write("/Geometry/IsMaximized", false);
        m_maximizedRecorded = false;
    }
    event.Skip();
}

void MainFrame::onMaximize(wxMaximizeEvent& event)
{
    config()->Write("/Geometry/IsMaximized", true);
    m_maximizedRecorded = true;
    event.Skip();
}

bool MainFrame::isEmpty() const
{
    return m_inputPanel->getImageCount() == 0 && m_jobsPanel->getJobCount() == 0;
}

// Turns a window that merely exists into one in use. Callers test m_workspaceActive first, so it
// runs on the first thing that needs a workspace: an image, a folder, a job or a document.
void MainFrame::StartWorkspace()
{
    destroyNewWorkspaceDialog();
    // The pinned job is no edit of the user's. With notifications on it would pass through
    // onJobAdded(), which marks the workspace modified.
    m_jobsPanel->setNotificationsEnabled(false);
    m_jobsPanel->ensurePinnedJob(outputJobType());
    m_jobsPanel->setNotificationsEnabled(true);
    // These include commands that onJobAdded() would have enabled, had it been told of the pinned
    // job. Process is missing on purpose: it waits for the first image, in onImageInserted().
    for (int id : {ID_SAVE_AS, ID_CLOSE, ID_ADD_FOLDER, ID_ADD_IMAGES, ID_ADD_JOBS, ID_ENABLE_PREVIEWER,
                   ID_PREVIEW_FINAL_BEFORE, ID_PREVIEW_FINAL_AFTER, ID_ENABLE_HISTOGRAM, ID_RESET_ALL_JOBS,
                   ID_EXPORT_JOB_LIST, ID_MONITOR_FOLDER}) {
        enableMenuItem(id, true);
    }
    Show(true);
    Iconize(false);
    Raise();
    m_workspaceActive = true;
    m_inputPanel->SetFocus();
    // Only a wish at this point: on a first start the window is not on the screen yet when the
    // call arrives, and onShow() asks again.
    m_welcomePending = true;
    CallAfter(&MainFrame::offerWelcome);
}

void MainFrame::showStart()
{
    // From here on openFiles() works at once; paths that came earlier have been kept for the lines
    // below.
    m_filesReady = true;
    if (!m_pendingPaths.empty()) {
        // Copied and cleared before use, so that the paths cannot be opened twice if more arrive
        // while they are being handled.
        const wxArrayString paths = m_pendingPaths;
        m_pendingPaths.clear();
        openFiles(paths, true);
    }
    // No path was given, or none brought anything into the window: the user chooses what to start
    // with.
    if (isEmpty()) {
        showNewWorkspaceDialog();
    }
}

bool MainFrame::openFiles(const wxArrayString& paths, bool addToRecent)
{
    // The program is not ready for files yet, so the paths wait for showStart(). True here means
    // that they were taken, not that they have been opened.
    if (!m_filesReady) {
        m_pendingPaths = paths;
        return true;
    }
    Addition addition(m_inputPanel);
    std::vector<wxFileName> images;
    std::vector<wxString> folders;
    std::vector<std::string> jobLists;
    std::vector<std::string> workspaces;
    for (const wxString& path : paths) {
        const std::string narrow = toUtf8(path);
        const wxFileName file(path);
        // Only a regular file with an extension is sorted by it. A folder named "trip.2" is no
        // regular file and so still ends up among the folders.
        if (isRegularFile(narrow) && file.HasExt()) {
            const std::string extension = toUtf8(file.GetExt());
            if (extension == GuiApp::getJobListExtension()) {
                jobLists.push_back(narrow);
            } else if (extension == GuiApp::getWorkspaceExtension()) {
                workspaces.push_back(narrow);
            } else {
                images.push_back(file);
            }
        } else if (isDirectory(narrow)) {
            folders.push_back(path);
        } else {
            const wxString missing = missingFileReason(narrow);
            // No reason found means that the file is there and readable, so the one thing left
            // that kept it out of the branch above is the missing extension.
            m_inputPanel->refuse(path, missing.empty() ? _("Not an image: the file has no extension") : missing);
        }
    }
    if (!images.empty()) {
        addImageFiles(images);
    }
    for (const wxString& folder : folders) {
        addFolder(folder);
    }
    for (const std::string& jobList : jobLists) {
        loadJobList(jobList, addToRecent, true);
    }
    for (const std::string& workspace : workspaces) {
        openWorkspaceFile(workspace, addToRecent, true);
    }
    // Tells whether some path was of a kind that can be opened, not whether opening it went well:
    // each failure is reported through the queue instead.
    return !images.empty() || !folders.empty() || !jobLists.empty() || !workspaces.empty();
}

bool MainFrame::openFile(const wxString& path, bool addToRecent)
{
    wxArrayString paths;
    paths.Add(path);
    return openFiles(paths, addToRecent);
}

bool MainFrame::openFileName(const wxFileName& file, bool addToRecent)
{
    return openFile(file.GetFullPath(), addToRecent);
}

void MainFrame::addFolder(const wxString& folder)
{
    if (!m_workspaceActive) {
        StartWorkspace();
    }
    // Too early for a dialog, so the call is put off until onShow() runs it. By then the caller's
    // Addition has ended, which is why the deferred call opens its own, and the folder is captured
    // by value because the caller's string may be gone.
    if (m_showing != Showing::OnScreen) {
        m_whenShown.push_back([this, folder] {
            Addition addition(m_inputPanel);
            addFolder(folder);
        });
        return;
    }
    AddFolderDialog dialog(this, _("Add image folder"), InputPanel::getFormatNames(),
                           InputPanel::getFormatExtensions(), folder);
    placeOverParent(&dialog);
    if (dialog.ShowModal() == wxID_OK) {
        addImageFiles(dialog.getFiles());
    }
}

void MainFrame::showAddImagesDialog()
{
    wxFileDialog dialog(this, _("Choose a file to open"), wxString(), wxString(),
                        fromUtf8(InputPanel::getOpenFileWildcard(true)),
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE, wxDefaultPosition, wxDefaultSize,
                        "filedlg");
    if (dialog.ShowModal() != wxID_OK) {
        return;
    }
    wxArrayString paths;
    dialog.GetPaths(paths);
    // Begun only after the dialog has closed with a choice: until then there is nothing to collect
    // problems about.
    Addition addition(m_inputPanel);
    addImages(paths);
}

void MainFrame::addImages(const wxArrayString& paths)
{
    if (!m_workspaceActive) {
        StartWorkspace();
    }
    // Keeps the list from being redrawn for each row. The insert events still arrive one by one,
    // and each makes its manager in onImageInserted().
    m_inputPanel->Freeze();
    for (const wxString& path : paths) {
        m_inputPanel->addImagePath(path, -1);
    }
    m_inputPanel->Thaw();
}

void MainFrame::addImageFiles(const std::vector<wxFileName>& files)
{
    if (!m_workspaceActive) {
        StartWorkspace();
    }
    m_inputPanel->Freeze();
    for (const wxFileName& file : files) {
        m_inputPanel->AddImage(file, -1);
    }
    m_inputPanel->Thaw();
}

// An empty queue is left alone, so that clearing nothing does not send events that mark the
// workspace modified.
void MainFrame::clearQueue()
{
    if (m_inputPanel->getImageCount() > 0) {
        m_inputPanel->clearImages();
    }
}

// An empty list is skipped for the same reason as in clearQueue().
void MainFrame::clearJobs()
{
    if (m_jobsPanel->getJobCount() > 0) {
        m_jobsPanel->removeAllJobs();
    }
}

bool MainFrame::appendJob(JobTypeIndex type, bool select)
{
    const bool added = m_jobsPanel->appendNewJob(type, select);
    if (added) {
        // A further job changes the chain of steps, so results kept from the old chain must go
        // before the preview is drawn again.
        m_previewerPanel->dropCachedSteps();
        m_previewerPanel->render();
    }
    return added;
}

// The index is where the first new job goes. With job 2 selected, "above" passes 2, which moves
// the selected one down, and "below" passes 3. Returns how many jobs were added, 0 when the dialog
// was cancelled; the preview is redrawn once for all of them.
int MainFrame::addJobs(int index, bool select)
{
    if (!m_workspaceActive) {
        StartWorkspace();
    }
    JobDialog dialog(this, _("Add jobs to the list"));
    placeOverParent(&dialog);
    if (dialog.ShowModal() != wxID_OK) {
        return 0;
    }
    const int added = m_jobsPanel->insertNewJobs(index, dialog.getSelectedTypes(), select);
    if (added > 0) {
        m_previewerPanel->dropCachedSteps();
        m_previewerPanel->render();
    }
    return added;
}

int MainFrame::appendJobs(bool select)
{
    return addJobs(m_jobsPanel->getJobCount(), select);
}

bool MainFrame::cloneSelectedJob(bool select)
{
    const bool cloned = m_jobsPanel->cloneSelectedJob(select);
    if (cloned) {
        m_previewerPanel->dropCachedSteps();
        m_previewerPanel->render();
    }
    return cloned;
}

// The caller gets its own copy of the vector, but the managers still belong to the window: a
// pointer is good only until its image is removed or replaced.
std::vector<ProcessorManager*> MainFrame::getProcessorManagers()
{
    return m_processorManagers;
}

std::vector<ProcessorManager*> MainFrame::getSelectedProcessorManagers()
{
    std::vector<ProcessorManager*> selected;
    wxListView* list = m_inputPanel->listCtrl;
    for (long row = list->GetFirstSelected(); row != -1; row = list->GetNextSelected(row)) {
        // A row number is also the index of its manager. Rows that the queue refused stay visible
        // in the list but have nothing to process, so they are left out.
        if (row < static_cast<long>(m_processorManagers.size()) && !m_inputPanel->isRefused(row)) {
            selected.push_back(m_processorManagers[static_cast<size_t>(row)]);
        }
    }
    return selected;
}

// The row number goes along so that the job list can apply what is set for that one image. Has to
// run after the last change of the jobs and before the managers are used, as they hold what was
// filled in last.
void MainFrame::prepareProcessorManagers()
{
    for (size_t i = 0; i < m_processorManagers.size(); ++i) {
        m_jobsPanel->fillProcessorManager(m_processorManagers[i], static_cast<int>(i));
    }
}

void MainFrame::prepareSelectedProcessorManagers()
{
    wxListView* list = m_inputPanel->listCtrl;
    for (long row = list->GetFirstSelected(); row != -1; row = list->GetNextSelected(row)) {
        // The same test as in getSelectedProcessorManagers(), so the managers filled here are the
        // ones handed out there.
        if (row < static_cast<long>(m_processorManagers.size()) && !m_inputPanel->isRefused(row)) {
            m_jobsPanel->fillProcessorManager(m_processorManagers[static_cast<size_t>(row)], static_cast<int>(row));
        }
    }
}

int MainFrame::getFirstSelectedItem()
{
    // The previewer reads the item's file: not one the queue refused.
    const long row = m_inputPanel->listCtrl->GetFirstSelected();
    return row != -1 && m_inputPanel->isRefused(row) ? -1 : static_cast<int>(row);
}

void MainFrame::openContainingFolder(int item)
{
    m_inputPanel->openContainingFolder(item);
}

void MainFrame::openImage(int item)
{
    m_inputPanel->openImage(item);
}

// Keeps the rule the rest of the class builds on: m_processorManagers[i] belongs to row i of the
// queue. The index is brought into range: in a queue of 4, -1 becomes 0 and 9 becomes 4, which
// appends.
void MainFrame::addProcessorManager(int index, const wxFileName& file)
{
    const size_t at = std::min(static_cast<size_t>(std::max(index, 0)), m_processorManagers.size());
    m_processorManagers.insert(m_processorManagers.begin() + static_cast<long>(at),
                               new ProcessorManager(toUtf8(file.GetFullPath())));
}

// Frees the manager and closes the gap, so those behind it move down by one together with their
// rows. An index outside the queue changes nothing.
void MainFrame::removeProcessorManager(int index)
{
    if (index < 0 || index >= static_cast<int>(m_processorManagers.size())) {
        return;
    }
    delete m_processorManagers[static_cast<size_t>(index)];
    m_processorManagers.erase(m_processorManagers.begin() + index);
}

// The row keeps its place and only its file changes, so the manager is exchanged where it stands.
// The new one knows just the path: what the old one held from the jobs or a run is not carried
// over. The preview is touched only if this row is selected.
void MainFrame::replaceProcessorManager(int index, const wxFileName& file)
{
    if (index < 0 || index >= static_cast<int>(m_processorManagers.size())) {
        return;
    }
    delete m_processorManagers[static_cast<size_t>(index)];
    m_processorManagers[static_cast<size_t>(index)] = new ProcessorManager(toUtf8(file.GetFullPath()));
    setModified(true);
    if (m_inputPanel->listCtrl->IsSelected(index)) {
        m_previewerPanel->abortRendering();
        m_previewerPanel->refresh();
        m_previewerPanel->render();
    }
}

void MainFrame::reportProblems(const std::vector<QueueProblem>& problems)
{
    // An addition can end while the window is on its way out, which is no time to open a message
    // box on it.
    if (problems.empty() || IsBeingDeleted()) {
        return;
    }
    wxMessageBox(problemsMessage(problems), _("Error"), wxOK | wxICON_WARNING | wxCENTRE, this);
}

void MainFrame::clearProcessorManagers()
{
    for (ProcessorManager* manager : m_processorManagers) {
        delete manager;
    }
    m_processorManagers.clear();
}

void MainFrame::updateMoveCommands()
{
    enableMenuItem(ID_MOVE_JOB_UP, m_jobsPanel->canMoveSelectedJobUp());
    enableMenuItem(ID_MOVE_JOB_DOWN, m_jobsPanel->canMoveSelectedJobDown());
}

void MainFrame::onImageInserted(wxListEvent& event)
{
    const wxFileName* file = m_inputPanel->getImageFile(event.GetIndex());
    // A manager is made even when the panel knows no file for the row: leaving it out would shift
    // the managers of the rows behind it.
    addProcessorManager(static_cast<int>(event.GetIndex()), file != nullptr ? *file : wxFileName());
    enableMenuItem(ID_CLEAR_QUEUE, true);
    // Process needs an image and a job page. Whichever comes second enables it: this is one half,
    // onJobAdded() the other.
    if (m_jobsPanel->getPageCount() > 0) {
        enableMenuItem(ID_PROCESS_IMAGES, true);
    }
    setModified(true);
    event.Skip();
}

// The part of a deletion that has to see the list as it is afterwards: how many rows are left and
// whether one is still selected. OnImageDelete() therefore queues it rather than calling it.
void MainFrame::afterImageDeleted()
{
    // Cleared first, so that a row deleted from now on gets a follow-up of its own.
    m_afterDeletePending = false;
    if (m_inputPanel->getImageCount() == 0) {
        for (int id : {ID_REMOVE_IMAGES, ID_CLEAR_QUEUE, ID_HQ_PREVIEWER, ID_PROCESS_IMAGES}) {
            enableMenuItem(id, false);
        }
    }
    // Rows may be left without one being selected, so the commands that work on the selection are
    // switched off separately from those that need any row at all.
    if (m_inputPanel->getSelectedImage() == -1) {
        enableMenuItem(ID_REMOVE_IMAGES, false);
        enableMenuItem(ID_HQ_PREVIEWER, false);
    }
    m_previewerPanel->abortRendering();
    m_previewerPanel->refresh();
    m_previewerPanel->render();
}

void MainFrame::OnImageDelete(wxListEvent& event)
{
    // This part cannot wait for the follow-up: the index holds only for this moment. When rows 3
    // and 4 go one after the other, both events carry index 3.
    removeProcessorManager(static_cast<int>(event.GetIndex()));
    // Rows of a large queue can go in numbers: one follow-up serves them all.
    if (!m_afterDeletePending) {
        m_afterDeletePending = true;
        CallAfter(&MainFrame::afterImageDeleted);
    }
    setModified(true);
    event.Skip();
}

void MainFrame::OnImageDeleteAll(wxListEvent& event)
{
    // During the window's own destruction neither the menus nor the preview may be touched any
    // more; the destructor frees the managers.
    if (!IsBeingDeleted()) {
        clearProcessorManagers();
        for (int id : {ID_REMOVE_IMAGES, ID_CLEAR_QUEUE, ID_HQ_PREVIEWER, ID_PROCESS_IMAGES}) {
            enableMenuItem(id, false);
        }
        // Put off like afterImageDeleted(), until the list has finished with its rows and the
        // preview finds no image selected.
        CallAfter([this] {
            m_previewerPanel->abortRendering();
            m_previewerPanel->refresh();
            m_previewerPanel->render();
        });
        setModified(true);
    }
    event.Skip();
}

void MainFrame::onImageSelected(wxListEvent& event)
{
    enableMenuItem(ID_REMOVE_IMAGES, true);
    enableMenuItem(ID_HQ_PREVIEWER, true);
    // What is being rendered belongs to the former image, so it is stopped before the preview
    // turns to the new one.
    m_previewerPanel->abortRendering();
    m_previewerPanel->refresh();
    m_previewerPanel->render();
    event.Skip();
}

void MainFrame::onImageDeselected(wxListEvent& event)
{
    // Acts only when nothing is selected any more. When the selection moves to another row,
    // onImageSelected() does the work, and switching the commands off in between would make them
    // flicker.
    if (m_inputPanel->getSelectedImage() == -1) {
        enableMenuItem(ID_REMOVE_IMAGES, false);
        enableMenuItem(ID_HQ_PREVIEWER, false);
        m_previewerPanel->abortRendering();
        m_previewerPanel->refresh();
    }
    event.Skip();
}

// Does not redraw the preview: appendJob(), addJobs() and cloneSelectedJob() do that once at their
// end, so that ten jobs added together do not start ten renderings.
void MainFrame::onJobAdded(wxCommandEvent& event)
{
    updateMoveCommands();
    for (int id : {ID_RESET_ALL_JOBS, ID_CLEAR_JOB_LIST, ID_EXPORT_JOB_LIST, ID_MONITOR_FOLDER}) {
        enableMenuItem(id, true);
    }
    if (m_inputPanel->getImageCount() > 0) {
        enableMenuItem(ID_PROCESS_IMAGES, true);
    }
    setModified(true);
    event.Skip();
}

void MainFrame::onJobRemoved(wxCommandEvent& event)
{
    updateMoveCommands();
    // Without a job to select, the preview falls back to the range it is also given when the list
    // is cleared.
    if (m_jobsPanel->getJobCount() == 0) {
        m_previewerPanel->setStepRange(0, 1);
        for (int id : {ID_REMOVE_JOB, ID_CLEAR_JOB_LIST, ID_CLONE_JOB, ID_ADD_JOBS_ABOVE, ID_ADD_JOBS_BELOW}) {
            enableMenuItem(id, false);
        }
    }
    // The page count is asked apart from the job count: resetting, exporting, monitoring and
    // processing stay available as long as there is any page left, even when no job is left to
    // remove.
    if (m_jobsPanel->getPageCount() == 0) {
        for (int id : {ID_RESET_JOB, ID_RESET_ALL_JOBS, ID_EXPORT_JOB_LIST, ID_MONITOR_FOLDER, ID_PROCESS_IMAGES}) {
            enableMenuItem(id, false);
        }
    }
    m_previewerPanel->dropCachedSteps();
    m_previewerPanel->render();
    setModified(true);
    event.Skip();
}

// The counterpart of onJobRemoved() for the whole list at once, with the same two groups of
// commands: those on single jobs go off in any case, the others only when no page is left.
void MainFrame::onJobsCleared(wxCommandEvent& event)
{
    m_previewerPanel->setStepRange(0, 1);
    m_previewerPanel->dropCachedSteps();
    m_previewerPanel->render();
    for (int id : {ID_MOVE_JOB_UP, ID_MOVE_JOB_DOWN, ID_REMOVE_JOB, ID_CLEAR_JOB_LIST, ID_CLONE_JOB, ID_ADD_JOBS_ABOVE,
                   ID_ADD_JOBS_BELOW}) {
        enableMenuItem(id, false);
    }
    if (m_jobsPanel->getPageCount() == 0) {
        for (int id : {ID_RESET_JOB, ID_RESET_ALL_JOBS, ID_EXPORT_JOB_LIST, ID_MONITOR_FOLDER, ID_PROCESS_IMAGES}) {
            enableMenuItem(id, false);
        }
    }
    setModified(true);
    event.Skip();
}

void MainFrame::onJobMoved(wxCommandEvent& event)
{
    // The preview's range is counted in processors, not in jobs, and a job can stand for several.
    // A move changes where the selected job's steps begin, so the range is worked out anew.
    const int first = m_jobsPanel->getSelectedJobStart();
    const int count = m_jobsPanel->getSelectedJobProcessorCount();
    m_previewerPanel->dropCachedSteps();
    m_previewerPanel->setStepRange(first, count);
    m_previewerPanel->dropCachedSteps();
    updateMoveCommands();
    enableMenuItem(ID_CLEAR_JOB_LIST, m_jobsPanel->getJobCount() > 0);
    m_previewerPanel->render();
    setModified(true);
    event.Skip();
}

void MainFrame::onJobSelected(wxCommandEvent& event)
{
    // Unlike the other commands here, "Reset all" and "Clear job list" need no selection and keep
    // their state.
    if (m_jobsPanel->getSelectedJob() == -1) {
        for (int id : {ID_MOVE_JOB_UP, ID_MOVE_JOB_DOWN, ID_RESET_JOB, ID_REMOVE_JOB, ID_CLONE_JOB, ID_ADD_JOBS_ABOVE,
                       ID_ADD_JOBS_BELOW}) {
            enableMenuItem(id, false);
        }
    } else {
        // The pinned job can be reset like any other, but it cannot be removed or cloned, nor can
        // jobs be added beside it with the commands for above and below.
        const bool pinned = m_jobsPanel->isSelectedJobPinned();
        updateMoveCommands();
        enableMenuItem(ID_RESET_JOB, true);
        for (int id : {ID_REMOVE_JOB, ID_CLONE_JOB, ID_ADD_JOBS_ABOVE, ID_ADD_JOBS_BELOW}) {
            enableMenuItem(id, !pinned);
        }
        m_previewerPanel->setStepRange(m_jobsPanel->getSelectedJobStart(),
                                       m_jobsPanel->getSelectedJobProcessorCount());
        // Selecting a job changes which steps are shown, not what they compute, so the results
        // kept are still good and only the picture is marked as changed.
        m_previewerPanel->markPreviewChanged();
        m_previewerPanel->render();
    }
    event.Skip();
}

// A changed setting makes the results kept for the steps outdated, so they are dropped before
// rendering.
void MainFrame::onJobChanged(wxCommandEvent& event)
{
    m_previewerPanel->dropCachedSteps();
    m_previewerPanel->render();
    setModified(true);
    event.Skip();
}

// True only when the run may go on: an output job is there, or the user wants to continue without
// one.
bool MainFrame::checkOutputJob()
{
    if (m_jobsPanel->hasJobType(outputJobType())) {
        return true;
    }
    wxMessageDialog question(this,
                             _("You currently have no 'output' job in the job list. Without such a job no image "
                               "outputs will be saved to the disk.\n\nDo you still want to continue?"),
                             _("No output job detected"), wxYES_NO | wxCANCEL | wxCENTRE);
    question.SetYesNoLabels(_("Continue"), _("Add an output job"));
    switch (question.ShowModal()) {
    case wxID_YES:
        return true;
    case wxID_NO:
        // Adding the job ends this attempt on purpose: it comes selected, so the user can set it
        // up and then start the run again.
        appendJob(outputJobType(), true);
        return false;
    default:
        return false;
    }
}

JobListWriter MainFrame::jobListWriter()
{
    // The writer holds the panel, not the window, and run dialogs keep a copy of it. It must not
    // be called once the panel is gone.
    JobsPanel* jobs = m_jobsPanel;
    return JobListWriter{GuiApp::getJobListExtension(), [jobs](wxOutputStream& stream, int imageIndex) {
                             return jobs->writeJobList(stream, imageIndex);
                         }};
}

void MainFrame::ProcessDialog()
{
    if (!checkOutputJob()) {
        return;
    }
    // Filled just before the dialog gets them: the run works on the jobs as they are now.
    prepareProcessorManagers();
    // The leading :: names the dialog class, which the method of the same name hides here.
    // wxWindowPtr counts its holders and ends the window with Destroy() when the last one lets go.
    wxWindowPtr<::ProcessDialog> dialog(
        new ::ProcessDialog(this, jobListWriter(), _("Process"), m_processorManagers));
    dialog->setReadVerdicts(m_inputPanel->readVerdicts());
    // The function holds a copy of the pointer, so the dialog lives until its follow-up has run
    // and can still be asked there.
    runWindowModal(dialog.get(), [dialog] { return dialog->hasProcessedImages(); });
}

void MainFrame::ProcessMonitorDialog()
{
    if (!checkOutputJob()) {
        return;
    }
    JobsPanel* jobs = m_jobsPanel;
    // Monitored files take the job list's global settings, never an override.
    wxWindowPtr<::ProcessMonitorDialog> dialog(new ::ProcessMonitorDialog(
        this, [jobs](ProcessorManager& manager) { jobs->fillProcessorManager(&manager, -1); }, jobListWriter(),
        _("Monitor folder"), InputPanel::getFormatNames(), InputPanel::getFormatExtensions()));
    // Monitored files are not those of the queue, so the preview has nothing to refresh. Taking
    // the dialog into the function is still needed, as it keeps the dialog alive.
    runWindowModal(dialog.get(), [dialog] { return false; });
}

// The frame around both kinds of run: the queue is locked before the dialog shows and released in
// the follow-up, once it has ended. The code after this call must not count on the run being over.
// If the window goes meanwhile, the follow-up touches nothing.
void MainFrame::runWindowModal(wxDialog* dialog, std::function<bool()> refreshPreview)
{
    setProcessing();
    dialog->ShowWindowModalThenDo([this, refreshPreview](int) {
        if (!IsBeingDeleted()) {
            PostProcess(refreshPreview());
        }
    });
}

void MainFrame::setProcessing()
{
    m_processing = true;
    // Whole seconds, which PostProcess() later compares with the files' modification times.
    m_runStartTime = std::time(nullptr);
    m_previewerPanel->abortRendering();
    m_inputPanel->setProcessing(true);
}

void MainFrame::PostProcess(bool imagesProcessed)
{
    m_processing = false;
    m_inputPanel->setProcessing(false);
    // A file that the run moved or deleted would make the library log an error for each question
    // about it.
    wxLogNull quiet;
    // The queue follows the run: a moved source is renamed, one written since the start is
    // reloaded, one that is gone is removed. These changes are queued because removing a row
    // erases its manager from the very vector this loop walks. They run in the order they were
    // queued, so the rename comes first and the reload finds the image under its new name.
    for (ProcessorManager* manager : m_processorManagers) {
        const wxFileName current = manager->inputFile();
        const wxFileName start = manager->inputFileAtStart();
        const bool exists = current.FileExists();
        if (manager->sourceMoved()) {
            m_inputPanel->CallAfter([this, start, current] { m_inputPanel->renameImage(start, current); });
        }
        if (exists) {
            const wxDateTime changed = current.GetModificationTime();
            // "Not before" rather than "after": a run started at 10:00:05.7 is noted as 10:00:05,
            // and a file written within that same second must count as changed.
            if (changed.IsValid() && changed >= wxDateTime(m_runStartTime)) {
                m_inputPanel->CallAfter([this, current] { m_inputPanel->reloadImage(current); });
            }
        } else {
            m_inputPanel->CallAfter([this, current] { m_inputPanel->removeImage(current); });
        }
        // Comes after the questions above, which read what the run left behind, and readies the
        // manager for another run.
        manager->resetRunState();
    }
    if (imagesProcessed) {
        m_previewerPanel->refresh();
    }
}

// Collects the state that both saving and recovery write. The path goes into the document itself,
// so that a recovered session knows which file it belonged to.
bool MainFrame::buildWorkspaceDocument(WorkspaceDocument& document, const std::string& path)
{
    document.path = path;
    document.images = m_inputPanel->describeImages();
    document.jobs = m_jobsPanel->describeJobs();
    return true;
}

bool MainFrame::saveWorkspaceFile(const std::string& path, bool addToRecent)
{
    // The inner block ends the busy cursor before a message box can open.
    bool saved = false;
    {
        // Only here: the recovery timer builds the document too, and must not flash the cursor.
        wxBusyCursor busy;
        WorkspaceDocument document;
        buildWorkspaceDocument(document, path);
        saved = document.save(path);
    }
    if (!saved) {
        wxMessageBox(_("Failed to save workspace"), _("Save Workspace"), wxOK | wxICON_ERROR, this);
        return false;
    }
    // Only after a successful write: on failure the window keeps its old name and its mark for
    // unsaved changes, so nothing is taken for saved.
    setWorkspacePath(path);
    if (addToRecent) {
        addRecentFile(RecentList::Workspaces, path);
    }
    return true;
}

// Without a file yet, a plain Save asks for a name as "Save as" does. False also when the user
// cancels there; askToSaveChanges() then stops what it was asked for, so a cancelled save does not
// close the window.
bool MainFrame::saveWorkspace(bool saveAs)
{
    if (!m_workspacePath.empty() && !saveAs) {
        return saveWorkspaceFile(m_workspacePath, true);
    }
    const std::string path =
        chooseFileToSave(this, _("Choose a workspace filename"), "Quorin Workspace", GuiApp::getWorkspaceExtension());
    return !path.empty() && saveWorkspaceFile(path, true);
}

bool MainFrame::showOpenWorkspaceDialog()
{
    wxFileDialog dialog(this, _("Choose a file to open"), wxString(), wxString(),
                        documentWildcard("Quorin Workspace", GuiApp::getWorkspaceExtension()),
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK) {
        return false;
    }
    Addition addition(m_inputPanel);
    return openWorkspaceFile(toUtf8(dialog.GetPath()), true, true);
}

bool MainFrame::openWorkspace(const std::string& path, bool addToRecent)
{
    return openWorkspaceFile(path, addToRecent, false);
}

bool MainFrame::openWorkspaceFile(const std::string& path, bool addToRecent, bool report)
{
    if (!isRegularFile(path)) {
        if (report) {
            m_inputPanel->refuse(fromUtf8(path), documentFailure(path, DocumentError::damaged, wxString()));
        }
        return false;
    }
    // Already open here and unchanged, so there is nothing to read. With unsaved changes the file
    // is read again, after the question about them.
    if (m_workspacePath == path && !m_modified) {
        return true;
    }
    // One file is open in one window at most, or two windows would save over each other. The
    // window that has it comes to the front, and this one closes if it holds nothing: not started
    // yet, or without a name and unchanged.
    for (MainFrame* frame : wxGetApp().getFrames()) {
        if (frame != this && frame->getWorkspacePath() == path) {
            frame->Raise();
            if (!m_workspaceActive || (m_workspacePath.empty() && !m_modified)) {
                Close(true);
            }
            return true;
        }
    }
    DocumentError error = DocumentError::none;
    if (!readWorkspaceDocument(path, &error)) {
        // After a cancelled question about unsaved changes the error is still none: the user
        // decided, and there is nothing to report.
        if (report && error != DocumentError::none) {
            m_inputPanel->refuse(fromUtf8(path), documentFailure(path, error, _("Not a workspace file, or damaged")));
        }
        return false;
    }
    // Comes after the load, since applying a document clears the path. It also takes back the mark
    // that the load itself may have set.
    setWorkspacePath(path);
    if (addToRecent) {
        addRecentFile(RecentList::Workspaces, path);
    }
    return true;
}

// True means go ahead: nothing was unsaved, the changes were saved, or they were given up. False
// means stay: the user cancelled, or the save did not succeed.
bool MainFrame::askToSaveChanges(const wxString& message)
{
    if (!m_modified) {
        return true;
    }
    wxMessageDialog question(this, message, _("Save changes?"), wxYES_NO | wxCANCEL | wxCENTRE);
    question.SetYesNoLabels(_("Save"), _("Discard Changes"));
    switch (question.ShowModal()) {
    case wxID_YES:
        return saveWorkspace(false);
    case wxID_NO:
        return true;
    default:
        return false;
    }
}

bool MainFrame::readWorkspaceDocument(const std::string& path, DocumentError* error)
{
    if (!askToSaveChanges(_("Do you want to save changes before continuing?"))) {
        return false;
    }
    WorkspaceDocument document;
    // Read whole, and within what the job list holds, before anything changes.
    DocumentError readError = DocumentError::none;
    const bool read = document.load(path, &readError);
    if (!read || !fitsBesidePinnedOutput(document.jobs)) {
        if (error != nullptr) {
            *error = read ? DocumentError::tooManyJobs
                          : readError == DocumentError::none ? DocumentError::damaged : readError;
        }
        return false;
    }
    return applyWorkspaceDocument(document);
}

bool MainFrame::applyWorkspaceDocument(const WorkspaceDocument& document)
{
    // Stays set beyond the end of this method: onLoadSettled() clears it at the first idle time,
    // when the notifications that were still queued have been handled.
    m_loading = true;
    Freeze();
    wxBeginBusyCursor();
    if (!m_workspaceActive) {
        StartWorkspace();
    }
    // After StartWorkspace(), which has pinned an output job: the document's own jobs are to meet
    // an empty list.
    clearWorkspace();
    // Each image and job put in would ask for a rendering; holding them back leaves one for the
    // finished workspace.
    m_previewerPanel->holdRendering();
    m_inputPanel->applyReadImages(document.images);
    m_jobsPanel->applyReadJobs(document.jobs, false, true);
    // A document may come without an output job at its end. fitsBesidePinnedOutput() has been
    // asked by the callers, so there is room for it.
    m_jobsPanel->ensurePinnedJob(outputJobType());
    m_previewerPanel->releaseRendering();
    wxEndBusyCursor();
    Thaw();
    // The notifications of the load arrive queued; they end before the next idle time.
    Bind(wxEVT_IDLE, &MainFrame::onLoadSettled, this);
    return true;
}

void MainFrame::onLoadSettled(wxIdleEvent& event)
{
    m_loading = false;
    // Serves a single load: the handler takes itself off again, and the next load binds it anew.
    Unbind(wxEVT_IDLE, &MainFrame::onLoadSettled, this);
    event.Skip();
}

// The stream is captured by reference, which is fine because importJobs() calls the function
// before it returns and does not keep it.
bool MainFrame::importJobList(wxInputStream& in)
{
    return importJobs([this, &in](bool replace) { return m_jobsPanel->readJobList(in, replace); });
}

// What importing from a stream and from a file share: the question whether to replace or append,
// and the care around the reading. The function given does the reading itself and says whether it
// succeeded.
bool MainFrame::importJobs(const std::function<bool(bool replace)>& read)
{
    if (!m_workspaceActive) {
        StartWorkspace();
    }
    bool replace = false;
    // With no jobs in the list there is nothing to replace, so nothing is asked and the jobs are
    // simply added.
    if (m_jobsPanel->getJobCount() > 0) {
        wxMessageDialog question(this, _("Do you want to replace current job list?"), _("Replace job list"),
                                 wxYES_NO | wxCANCEL | wxCENTRE);
        question.SetYesNoLabels(_("Yes, replace list"), _("No, append to the list"));
        const int answer = question.ShowModal();
        // Cancel, or closing the question, ends the import before anything has been read.
        if (answer != wxID_YES && answer != wxID_NO) {
            return false;
        }
        replace = answer == wxID_YES;
    }
    m_jobsPanel->Freeze();
    m_previewerPanel->holdRendering();
    const bool done = read(replace);
    m_previewerPanel->releaseRendering();
    if (done) {
        m_jobsPanel->ensurePinnedJob(outputJobType());
        // Commands and preview follow the selected job, so after an import without a selection the
        // first job takes that place.
        if (m_jobsPanel->getSelectedJob() == -1) {
            m_jobsPanel->selectJob(0);
        }
    }
    m_jobsPanel->Thaw();
    return done;
}

bool MainFrame::saveJobListFile(const std::string& path, bool addToRecent)
{
    // The index names no image of the queue, so the list is written without regard to a single
    // one.
    if (!m_jobsPanel->writeJobListFile(path, -1)) {
        wxMessageBox(_("Failed to export jobs"), _("Export Job List"), wxOK | wxICON_ERROR, this);
        return false;
    }
    if (addToRecent) {
        addRecentFile(RecentList::JobLists, path);
    }
    return true;
}

bool MainFrame::loadJobListFile(const std::string& path, bool addToRecent)
{
    return loadJobList(path, addToRecent, false);
}

bool MainFrame::loadJobList(const std::string& path, bool addToRecent, bool report)
{
    // A missing file asks nothing.
    wxString failure;
    if (!isRegularFile(path)) {
        failure = documentFailure(path, DocumentError::damaged, wxString());
    } else if (!importJobs([this, &path, &failure](bool replace) {
                   if (m_jobsPanel->readJobListFile(path, replace)) {
                       return true;
                   }
                   // Only a failed read is read again, to tell why.
                   wxLogNull quiet;
                   std::vector<JobDescription> jobs;
                   DocumentError error = DocumentError::none;
                   // The leading :: names the free function, not the method of this class. Three
                   // reasons are tried in turn: the file cannot be read, its jobs find no room in
                   // the list, and, when neither holds, there are no jobs in it.
                   failure = !::loadJobListFile(path, jobs, &error)
                                 ? documentFailure(path, error, _("Not a job list file, or damaged"))
                             : !m_jobsPanel->canRead(jobs, replace) ? JobsPanel::fullListText()
                                                                    : documentErrorText(DocumentError::noJobs, wxString());
                   return false;
               })) {
        // The text stays empty when the user cancelled the question about replacing the list: that
        // is no failure to report.
        if (report && !failure.empty()) {
            m_inputPanel->refuse(fromUtf8(path), failure);
        }
        return false;
    }
    if (addToRecent) {
        addRecentFile(RecentList::JobLists, path);
    }
    return true;
}

bool MainFrame::showExportJobListDialog()
{
    const std::string path =
        chooseFileToSave(this, _("Choose a Job List XML file"), "Job List", GuiApp::getJobListExtension());
    return !path.empty() && saveJobListFile(path, true);
}

bool MainFrame::showImportJobListDialog()
{
    wxFileDialog dialog(this, _("Choose a file to open"), wxString(), wxString(),
                        documentWildcard("Job List", GuiApp::getJobListExtension()),
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK) {
        return false;
    }
    Addition addition(m_inputPanel);
    return loadJobList(toUtf8(dialog.GetPath()), true, true);
}

std::string MainFrame::recentFilesConfigKey(RecentList list)
{
    return RecentFiles::configKey(list);
}

void MainFrame::addRecentFile(RecentList list, const std::string& path)
{
    // Made just for this call: the list itself lives in the settings, where other windows find the
    // change the next time they read it.
    RecentFiles(*config(), list).add(path);
    updateRecentMenus(list);
}

// Rebuilds the list's items from the settings: the old ones go with their handlers and ids, then
// the current files are put in.
void MainFrame::updateRecentMenus(RecentList list)
{
    const size_t index = static_cast<size_t>(list);
    m_recentFiles[index] = RecentFiles(*config(), list).read();
    wxMenu* menu = m_recentMenus[index];
    const auto handler =
        list == RecentList::Workspaces ? &MainFrame::onOpenRecentWorkspace : &MainFrame::onOpenRecentJobList;
    // Each old item has to go with all it took: the menu entry, the handler bound for its id, and
    // the id itself. Otherwise an id given out again later would still open an old file.
    for (int id : m_recentMenuIds[index]) {
        menu->Destroy(id);
        Unbind(wxEVT_MENU, handler, this, id);
        wxWindow::UnreserveControlId(id);
    }
    m_recentMenuIds[index].clear();
    // Each item is put in at the top, so the files are walked from last to first: for A, B, C the
    // menu becomes C, then B C, then A B C, the order of the list.
    for (auto it = m_recentFiles[index].rbegin(); it != m_recentFiles[index].rend(); ++it) {
        const int id = wxWindow::NewControlId();
        // Put in front for the same reason: the id at position i then belongs to the file at
        // position i, which recentFileOfItem() relies on.
        m_recentMenuIds[index].insert(m_recentMenuIds[index].begin(), id);
        // The label shows the name as it is: an "&" would mark a key, and
        // what follows a tab would be taken for the item's shortcut.
        wxString label = wxFileName(fromUtf8(*it)).GetFullName();
        label.Replace("&", "&&");
        label.Replace("\t", " ");
        menu->Insert(0, id, label);
        Bind(wxEVT_MENU, handler, this, id);
    }
}

void MainFrame::clearRecentFiles(RecentList list)
{
    RecentFiles(*config(), list).clear();
    updateRecentMenus(list);
}

// Leads from the id of a menu item back to its file by position, as ids and files are kept in the
// same order. An id that is not in the list gives an empty path, and the callers then do nothing.
std::string MainFrame::recentFileOfItem(RecentList list, int id) const
{
    const std::vector<int>& ids = m_recentMenuIds[static_cast<size_t>(list)];
    const auto found = std::find(ids.begin(), ids.end(), id);
    if (found == ids.end()) {
        return std::string();
    }
    return m_recentFiles[static_cast<size_t>(list)][static_cast<size_t>(found - ids.begin())];
}

void MainFrame::onOpenRecentWorkspace(wxCommandEvent& event)
{
    const std::string path = recentFileOfItem(RecentList::Workspaces, event.GetId());
    if (!path.empty()) {
        Addition addition(m_inputPanel);
        openWorkspaceFile(path, true, true);
    }
}

void MainFrame::onOpenRecentJobList(wxCommandEvent& event)
{
    const std::string path = recentFileOfItem(RecentList::JobLists, event.GetId());
    if (!path.empty()) {
        Addition addition(m_inputPanel);
        loadJobList(path, true, true);
    }
}

std::string MainFrame::recoveryFolderPath()
{
    return RecoveryFile::folderPath();
}

bool MainFrame::createRecoveryFolder()
{
    return RecoveryFile::createFolder();
}

std::string MainFrame::recoveryFilePath() const
{
    return m_recoveryFile.path();
}

bool MainFrame::SaveRecoveryFile(bool force)
{
    // The order of the tests counts: while no workspace is active, the change is not taken, so a
    // later look still finds it.
    if (!m_workspaceActive || !m_recoveryFile.takeChange(force)) {
        return false;
    }
    // Something changed, but nothing is unsaved now, after a save for example: the recovery file
    // would only offer old content, so it goes.
    if (!m_modified) {
        m_recoveryWriter.remove();
        return false;
    }
    WorkspaceDocument document;
    buildWorkspaceDocument(document, m_workspacePath);
    m_recoveryWriter.write(std::move(document));
    return true;
}

bool MainFrame::removeRecoveryFile()
{
    return m_recoveryWriter.removeNow();
}

int MainFrame::recoverSessions(bool takeOver)
{
    const std::vector<std::string> files = RecoveryFile::listFiles();
    if (files.empty()) {
        return 0;
    }
    // Cancel leaves the files where they are and restores nothing.
    if (wxMessageBox(_("The application detected that Quorin wasn't closed correctly last time. Do you want to "
                       "recover previous session?"),
                     _("Recovery"), wxOK | wxCANCEL | wxICON_INFORMATION | wxCENTRE, nullptr) != wxOK) {
        return 0;
    }
    int restored = 0;
    for (const std::string& path : files) {
        // Read whole, and within what a job list holds, before a window is made for it.
        WorkspaceDocument document;
        // A file that cannot be used is passed over: it is not counted, and the others are still
        // tried.
        if (!document.load(path) || !fitsBesidePinnedOutput(document.jobs)) {
            continue;
        }
        // Each session gets a window of its own from the application, so several can come back
        // side by side.
        wxGetApp().getOrCreateMainFrame(false)->loadRecoveryFile(document, path, takeOver);
        ++restored;
    }
    return restored;
}

void MainFrame::loadRecoveryFile(const WorkspaceDocument& document, const std::string& path, bool takeOver)
{
    applyWorkspaceDocument(document);
    // The old name is taken back only if its file is still there; otherwise the session comes back
    // untitled, and Save will ask where to.
    if (!document.path.empty() && isRegularFile(document.path)) {
        setWorkspacePath(document.path);
    }
    // Unsaved: the window writes its own file and asks before it closes.
    showModified(true);
    if (takeOver) {
        m_recoveryFile.takeOver(path);
    }
}

void MainFrame::onClose(wxCloseEvent& event)
{
    // A dialog's loop may run on this window's code: the close waits for it.
    wxWeakRef<MainFrame> self(this);
    // Read now, because the event no longer exists when the function below runs.
    const bool force = !event.CanVeto();
    // With modal dialogs open this close is given up and a new one follows once they have ended,
    // forced if this one was. The weak reference turns empty should the window be gone by then.
    if (ModalDialogs::endAllThenRetry([self, force] {
            if (self) {
                self->Close(force);
            }
        })) {
        // A close that cannot be refused must not be vetoed, so it is asked first; this return
        // without Skip() is what keeps the window for now.
        if (event.CanVeto()) {
            event.Veto();
        }
        return;
    }
    if (event.CanVeto() && !askToSaveChanges(_("Do you want to save changes before quitting?"))) {
        event.Veto();
        return;
    }
    // Nobody was asked: the unsaved changes stay in the recovery file.
    if (!event.CanVeto() && m_workspaceActive && m_modified) {
        WorkspaceDocument document;
        buildWorkspaceDocument(document, m_workspacePath);
        // Should the write fail, the file of the last look still holds the changes.
        m_recoveryWriter.writeNow(document);
        m_keepRecoveryFile = true;
    }
    wxCommandEvent* closed = new wxCommandEvent(EVT_MAIN_FRAME_CLOSED, 0);
    closed->SetEventObject(this);
    // The queue takes over the event object. It is handled after this close, when the handlers of
    // the close itself are done.
    QueueEvent(closed);
    // The library's own handler destroys the window; without Skip() it would stay open.
    event.Skip();
}

void MainFrame::onExit(wxCommandEvent&)
{
    wxGetApp().closeAllFrames(false);
}

void MainFrame::onAbout(wxCommandEvent&)
{
    const wxVersionInfo version = GuiApp::getVersionInfo();
    wxAboutDialogInfo info;
    wxIcon icon;
    icon.CopyFromBitmap(loadResourceBitmap("bitmaps/logo-about.png", this));
    info.SetIcon(icon);
    info.SetName(GuiApp::getAppName());
    info.SetVersion(GuiApp::getVersionString() + " " + version.GetDescription());
    info.SetDescription(GuiApp::getDescription());
    info.SetCopyright(version.GetCopyright());
    info.SetWebSite(fromUtf8(GuiApp::getHomepageUrl()));
    wxAboutBox(info);
}

void MainFrame::onHelp(wxCommandEvent&)
{
    wxLaunchDefaultBrowser(fromUtf8(GuiApp::getHelpUrl()));
}

void MainFrame::onFeedback(wxCommandEvent&)
{
    FeedbackDialog();
}

void MainFrame::onCheckForUpdate(wxCommandEvent&)
{
    checkForUpdate();
}

void MainFrame::onWelcome(wxCommandEvent&)
{
    showGettingStartedDialog(false);
}

void MainFrame::FeedbackDialog()
{
    wxWindowPtr<::FeedbackDialog> dialog(new ::FeedbackDialog(this));
    // The follow-up holds the dialog until it has ended.
    dialog->ShowWindowModalThenDo([dialog](int) {});
}

void MainFrame::startUpdateCheck()
{
    wxGetApp().startUpdateCheck(this);
}

// For the check nobody asked for: when there is no newer version, nothing is shown, unlike in
// checkForUpdate().
void MainFrame::onRecentVersion(const std::string& version)
{
    if (GuiApp::isNewerVersion(fromUtf8(version))) {
        showUpdateAvailable(version, false);
    }
}

void MainFrame::checkForUpdate()
{
    std::string version;
    bool fetched = false;
    {
        // The busy cursor lasts only for the request and is gone before a message or the offer
        // opens.
        wxBusyCursor busy;
        fetched = wxGetApp().fetchRecentVersion(version, false);
    }
    if (!fetched) {
        return;
    }
    if (GuiApp::isNewerVersion(fromUtf8(version))) {
        showUpdateAvailable(version, true);
        return;
    }
    wxMessageBox(wxString::Format(_("You're using the most recent version of Quorin (v%s)."),
                                  GuiApp::getVersionString()),
                 _("No updates available"), wxOK | wxCENTRE, this);
}

void MainFrame::showUpdateAvailable(const std::string& version, bool manual)
{
    const wxString text = fromUtf8(version);
    if (!manual) {
        // Only the very version that was skipped stays quiet: after skipping 2.1, the offer for
        // 2.2 appears. A check by hand ignores this and shows the offer again.
        const wxString seen = config()->Read("/UpdateVersionSeen", wxString());
        if (!seen.empty() && seen == text) {
            return;
        }
    }
    switch (askUpdateOffer(this, text)) {
    case UpdateAnswer::UpdateNow:
        wxLaunchDefaultBrowser(fromUtf8(GuiApp::getUpdateUrl(version)));
        break;
    case UpdateAnswer::Skip:
        // Skipping in a check by hand records nothing, so the automatic offer for that version may
        // still come.
        if (!manual) {
            config()->Write("/UpdateVersionSeen", text);
            // Written to the store right away, so the choice holds even if the program does not
            // end normally.
            config()->Flush();
        }
        break;
    case UpdateAnswer::RemindLater:
        break;
    }
}

void MainFrame::showGettingStartedDialog(bool onlyIfNotSeen)
{
    GettingStartedDialog dialog(this, _("Welcome"), _("Start"),
                                loadResourceBitmap("bitmaps/getting-started.png", this), "welcome");
    if (onlyIfNotSeen) {
        dialog.showIfNotSeen();
    } else {
        dialog.ShowModal();
    }
}

void MainFrame::showNewWorkspaceDialog()
{
    if (m_newWorkspaceDialog != nullptr) {
        return;
    }
    // Made without a parent, so this window has to destroy it. It is not modal either: its result
    // arrives through its close event, bound below, and is read there from the return code.
    m_newWorkspaceDialog = new NewWorkspaceDialog(nullptr, _("Start new workspace"),
                                                  getRecentFiles(RecentList::Workspaces),
                                                  getRecentFiles(RecentList::JobLists));
    m_newWorkspaceDialog->Bind(wxEVT_CLOSE_WINDOW, &MainFrame::onNewWorkspaceDialogClose, this);
    placeOverParent(m_newWorkspaceDialog);
    m_newWorkspaceDialog->Show();
}

void MainFrame::destroyNewWorkspaceDialog()
{
    if (m_newWorkspaceDialog == nullptr) {
        return;
    }
    // Unbound first, so that no late close reaches this window. Destroy() rather than delete,
    // because this can run inside the dialog's own close handler: an opened file starts the
    // workspace, which ends the dialog.
    m_newWorkspaceDialog->Unbind(wxEVT_CLOSE_WINDOW, &MainFrame::onNewWorkspaceDialogClose, this);
    m_newWorkspaceDialog->Destroy();
    m_newWorkspaceDialog = nullptr;
}

void MainFrame::showNewWorkspaceDialogAgain()
{
    // StartWorkspace() may have destroyed the dialog already, even when the file could then not be
    // used; there is nothing to bring back then.
    if (m_newWorkspaceDialog == nullptr) {
        return;
    }
    // Back for another choice, the dialog has made none: its close box cancels.
    m_newWorkspaceDialog->SetReturnCode(0);
    m_newWorkspaceDialog->Show();
}

void MainFrame::onNewWorkspaceDialogClose(wxCloseEvent& event)
{
    if (IsBeingDeleted()) {
        event.Skip();
        return;
    }
    NewWorkspaceDialog* dialog = m_newWorkspaceDialog;
    // OK means that a file was chosen. Any other code means that the user wants no workspace, and
    // the window goes together with the dialog, at the end of this method.
    if (dialog->GetReturnCode() == wxID_OK) {
        const wxFileName file = dialog->getSelectedFile();
        const bool addToRecent = dialog->getSelectedAddToRecent();
        // A recent file gone since: the user chooses again.
        if (!isRegularFile(toUtf8(file.GetFullPath()))) {
            wxMessageBox(wxString::Format(_("The file \"%s\" does not exist any more."), file.GetFullPath()),
                         _("Error"), wxOK | wxICON_ERROR | wxCENTRE, dialog);
            // Returning without Skip() keeps the library's handler from destroying the dialog,
            // which is still needed.
            showNewWorkspaceDialogAgain();
            return;
        }
        // One that cannot be read is told before the workspace changes, and
        // the user chooses again.
        const wxString refusal = startFileRefusal(toUtf8(file.GetFullPath()));
        if (!refusal.empty()) {
            wxMessageBox(problemsMessage({QueueProblem{file.GetFullPath(), refusal}}), _("Error"),
                         wxOK | wxICON_WARNING | wxCENTRE, dialog);
            showNewWorkspaceDialogAgain();
            return;
        }
        // If the user cancels the question about unsaved changes, control falls through to the
        // end, as if the dialog itself had been cancelled.
        if (isEmpty() || askToSaveChanges(_("Do you want to save changes before continuing?"))) {
            clearWorkspace();
            // Opened, the file starts the workspace, which destroys the dialog;
            // otherwise the dialog comes back for another choice.
            if (!openFileName(file, addToRecent)) {
                showNewWorkspaceDialogAgain();
            }
            return;
        }
    }
    destroyNewWorkspaceDialog();
    Close(false);
}

// A workspace that has a file or unsaved changes stays, and the new one gets its own window. An
// untitled one without changes is not worth keeping beside it, so it closes.
void MainFrame::onNewWorkspace(wxCommandEvent&)
{
    if (!m_workspacePath.empty() || m_modified) {
        wxGetApp().getOrCreateMainFrame();
    } else {
        Close(false);
    }
}

void MainFrame::onSave(wxCommandEvent&)
{
    saveWorkspace(false);
}

void MainFrame::onSaveAs(wxCommandEvent&)
{
    saveWorkspace(true);
}

void MainFrame::onOpen(wxCommandEvent&)
{
    showOpenWorkspaceDialog();
}

void MainFrame::onCloseWorkspace(wxCommandEvent&)
{
    Close(false);
}

void MainFrame::onAddFolder(wxCommandEvent&)
{
    Addition addition(m_inputPanel);
    addFolder(wxString());
}

void MainFrame::onAddImages(wxCommandEvent&)
{
    showAddImagesDialog();
}

void MainFrame::onImportJobList(wxCommandEvent&)
{
    showImportJobListDialog();
}

void MainFrame::onExportJobList(wxCommandEvent&)
{
    showExportJobListDialog();
}

void MainFrame::onProcessImages(wxCommandEvent&)
{
    ProcessDialog();
}

void MainFrame::onMonitorFolder(wxCommandEvent&)
{
    ProcessMonitorDialog();
}

void MainFrame::onClearRecentWorkspaces(wxCommandEvent&)
{
    clearRecentFiles(RecentList::Workspaces);
}

void MainFrame::onClearRecentJobLists(wxCommandEvent&)
{
    clearRecentFiles(RecentList::JobLists);
}

void MainFrame::onRemoveImages(wxCommandEvent&)
{
    m_inputPanel->Delete();
}

void MainFrame::onClearQueue(wxCommandEvent&)
{
    // The question comes from the command, not from clearQueue(), which other code calls without
    // one.
    if (wxMessageBox(_("Are you sure you want to remove all images from the queue?"), _("Confirm"),
                     wxYES_NO | wxCANCEL, this) == wxYES) {
        clearQueue();
    }
}

void MainFrame::onAddJobs(wxCommandEvent&)
{
    appendJobs(true);
}

void MainFrame::onAddJobsAbove(wxCommandEvent&)
{
    const int selected = m_jobsPanel->getSelectedJob();
    // Without a selection there is no place to insert at; -1 must not reach addJobs().
    if (selected != -1) {
        addJobs(selected, true);
    }
}

void MainFrame::onAddJobsBelow(wxCommandEvent&)
{
    const int selected = m_jobsPanel->getSelectedJob();
    if (selected != -1) {
        addJobs(selected + 1, true);
    }
}

void MainFrame::onCloneJob(wxCommandEvent&)
{
    cloneSelectedJob(true);
}

void MainFrame::onMoveJobUp(wxCommandEvent&)
{
    m_jobsPanel->moveSelectedJobUp();
}

void MainFrame::onMoveJobDown(wxCommandEvent&)
{
    m_jobsPanel->moveSelectedJobDown();
}

void MainFrame::onResetJob(wxCommandEvent&)
{
    m_jobsPanel->resetSelectedJob();
}

void MainFrame::onResetAllJobs(wxCommandEvent&)
{
    if (wxMessageBox(_("Are you sure you want to reset all jobs in the list?"), _("Confirm"), wxYES_NO | wxCANCEL,
                     this) == wxYES) {
        m_jobsPanel->resetAllJobs();
    }
}

void MainFrame::onRemoveJob(wxCommandEvent&)
{
    m_jobsPanel->removeSelectedJob();
}

void MainFrame::onClearJobList(wxCommandEvent&)
{
    if (wxMessageBox(_("Are you sure you want to delete all jobs?"), _("Confirm"), wxYES_NO | wxCANCEL, this) ==
        wxYES) {
        clearJobs();
    }
}

void MainFrame::onPresetManager(wxCommandEvent&)
{
    m_jobsPanel->openPresetManager();
}

void MainFrame::onTogglePreviewer(wxCommandEvent& event)
{
    config()->Write("/View/PreviewEnable", event.IsChecked());
    m_previewerPanel->setEnabled(event.IsChecked());
    // The steps are dropped on each switch, so a preview turned on again starts from the current
    // jobs.
    m_previewerPanel->dropCachedSteps();
    m_previewerPanel->render();
    m_previewerPanel->refresh();
}

void MainFrame::onTogglePreviewFinalBefore(wxCommandEvent& event)
{
    config()->Write("/View/PreviewFinalBefore", event.IsChecked());
    m_previewerPanel->setFinalBefore(event.IsChecked());
    // The switch changes which picture is shown, not the jobs, so the results of the steps stay.
    // onTogglePreviewFinalAfter() works the same way.
    m_previewerPanel->markPreviewChanged();
    m_previewerPanel->render();
}

void MainFrame::onTogglePreviewFinalAfter(wxCommandEvent& event)
{
    config()->Write("/View/PreviewFinalAfter", event.IsChecked());
    m_previewerPanel->setFinalAfter(event.IsChecked());
    m_previewerPanel->markPreviewChanged();
    m_previewerPanel->render();
}

void MainFrame::onToggleHistogram(wxCommandEvent& event)
{
    setHistogramEnabled(event.IsChecked());
}

void MainFrame::onOpenHqPreviewer(wxCommandEvent&)
{
    m_previewerPanel->openHqPreview();
}

// Blocks until the dialog over these managers has ended. True only when it closed with OK; after a
// cancel the caller must not count on finished results.
bool MainFrame::renderFullSize(const std::vector<ProcessorManager*>& managers)
{
    InterimProcessDialog dialog(this, managers);
    placeOverParent(&dialog);
    return dialog.ShowModal() == wxID_OK;
}
