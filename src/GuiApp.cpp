// SPDX-License-Identifier: GPL-3.0-or-later
#include "GuiApp.h"

#include <algorithm>
#include <cstdlib>

#include <curl/curl.h>
#include <wx/cmdline.h>
#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/platinfo.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "ScriptRunner.h"
#include "gui/base/FontCatalogue.h"
#include "gui/base/ModalDialogs.h"
#include "gui/shell/MainFrame.h"
#include "gui/dialogs/Splash.h"
#include "gui/base/fonts.h"
#include "gui/documents/Product.h"
#include "main/image.h"
#include "main/instance_lock.h"
#include "main/platform.h"
#include "main/safe_file.h"
#include "gui/base/bitmaps.h"
#include "main/utils.h"

namespace {

const char* const defaultWebsiteUrl = "https://www.quorin.example/";

bool parseWholeNumber(const wxString& text, long& value)
{
    if (text.empty() || text.length() > 9) {
        return false;
    }
    for (wxUniChar c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return text.ToLong(&value, 10);
}

// Messages shown in boxes of the window they come from: a run's, over its
// dialog. The toolkit's own boxes take the active window, and with none (a
// question has the keyboard) the program's first, which the window manager
// raises over the one the message is about.
class WindowLog : public wxLogGui
{
protected:
    void DoShowSingleLogMessage(const wxString& message, const wxString& title, int style) override
    {
        wxWindow* parent = ModalDialogs::innermostWindow();
        if (parent == nullptr) {
            parent = wxGetTopLevelParent(wxGetActiveWindow());
        }
        wxMessageBox(message, title, wxOK | style, parent);
    }
    void DoShowMultipleLogMessages(const wxArrayString& messages, const wxArrayInt&, const wxArrayLong&,
                                   const wxString& title, int style) override
    {
        DoShowSingleLogMessage(wxJoin(messages, '\n', '\0'), title, style);
    }
};

} // namespace

wxIMPLEMENT_APP_NO_MAIN(GuiApp);

GuiApp::GuiApp() : m_webCancel(std::make_shared<WebCancel>()), m_webLink(this, &m_webWorkers) {}

GuiApp::~GuiApp() = default;

bool GuiApp::OnInit()
{
    // Messages go to standard error and, now that there is a display, also
    // to boxes; a scripted run reads them all on standard error instead.
    const char* script = std::getenv("QUORIN_TEST_SCRIPT");
    delete wxLog::SetActiveTarget(new wxLogStderr);
    if (script == nullptr) {
        new wxLogChain(new WindowLog);
    }
    if (!wxApp::OnInit()) {
        return false;
    }
    // The lock lives only while the program runs: not in the home folder.
    m_checker.reset(new InstanceLock(runtimeDir() + "/" + getSingleInstanceName()));
    if (!m_checker->isHeld()) {
        wxLogError(_("Another program instance is already running, aborting."));
        m_checker.reset();
        return false;
    }
    if (!initServices()) {
        return false;
    }

    Splash* splash = new Splash(nullptr);
    splash->Bind(EVT_SPLASH_SHOWN, &GuiApp::onSplashShown, this);
    splash->Bind(wxEVT_CLOSE_WINDOW, &GuiApp::onSplashClosed, this);
    const wxBitmap bitmap = loadResourceBitmap("bitmaps/splash.png", splash);
    if (bitmap.IsOk()) {
        splash->setBitmap(bitmap);
    }
    SetTopWindow(splash);
    splash->Show();
    if (script != nullptr) {
        m_script.reset(new ScriptRunner(script));
    }
    return true;
}

bool GuiApp::initServices()
{
    ModalDialogs::track();
    initFonts();
    wxInitAllImageHandlers();
    ensureMagickInitialized();
    if (!m_curlInitialized) {
        curl_global_init(CURL_GLOBAL_ALL);
        m_curlInitialized = true;
    }
    SetVendorName("Quorin");
    SetAppName("Quorin");
    configDir();
    // Saves killed half-way leave their temporary files behind.
    removeStaleTemporaryFiles(userDataDir());
    wxStandardPaths::Get().SetFileLayout(wxStandardPaths::FileLayout_XDG);
    if (!openConfiguration()) {
        return false;
    }
    initInstallationId();
    return true;
}

namespace {

// The first warning or error logged while it lives.
class FirstProblem : public wxLog
{
public:
    FirstProblem() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~FirstProblem() override { wxLog::SetActiveTarget(m_previous); }
    FirstProblem(const FirstProblem&) = delete;
    FirstProblem& operator=(const FirstProblem&) = delete;

    const wxString& text() const { return m_text; }

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) override
    {
        if (level <= wxLOG_Warning && m_text.empty()) {
            m_text = message;
        }
    }

private:
    wxLog* m_previous;
    wxString m_text;
};

} // namespace

bool GuiApp::openConfiguration()
{
    // The toolkit reads what it can of a damaged file and later writes that
    // much back over it: a start that cannot read the whole file stops
    // before it changes anything.
    const std::string file = configFilePath();
    const wxString path = fromUtf8(file);
    wxString problem;
    const std::string configProblem = folderWriteProblem(configDir());
    if (pathExists(file) && !isRegularFile(file)) {
        problem = "it is not a file";
    } else {
        FirstProblem problems;
        if (configProblem.empty()) {
            // Our own name of the file, not the toolkit's: it reads
            // XDG_CONFIG_HOME even when relative, where we ignore it.
            wxConfigBase::Set(new wxFileConfig(GetAppName(), GetVendorName(), path, wxString(),
                                               wxCONFIG_USE_LOCAL_FILE));
        } else {
            // A configuration read from a stream is never written back: the
            // file stays as it is, byte for byte, and no save fails.
            wxLogNull quiet;
            wxFileInputStream in(path);
            wxMemoryInputStream none("", 0);
            wxConfigBase::Set(new wxFileConfig(in.IsOk() ? static_cast<wxInputStream&>(in) : none));
        }
        problem = problems.text();
    }
    if (problem.empty()) {
        // Texts come back as they were written: a name holding "$HOME" or
        // "${x}" (a recent file, a folder) is a name, not a variable.
        wxConfigBase::Get()->SetExpandEnvVars(false);
        reportUnkeptFolders(configProblem);
        return true;
    }
    delete wxConfigBase::Set(nullptr);
    wxLogError("The configuration file %s cannot be read (%s); move it away to start with the default settings.",
               path, problem);
    return false;
}

void GuiApp::reportUnkeptFolders(const std::string& configProblem)
{
    const std::string data = userDataDir();
    const std::string dataProblem = folderWriteProblem(data);
    if (configProblem.empty() && dataProblem.empty()) {
        return;
    }
    // One message for the session, naming the folders: the toolkit's own
    // would be one a save, in its words, naming none.
    wxString text;
    if (!configProblem.empty() && !dataProblem.empty()) {
        text = wxString::Format("The folders %s and %s cannot be written to (%s): settings and recovery files "
                                "will not be kept in this session.",
                                fromUtf8(configDir()), fromUtf8(data), fromUtf8(configProblem));
    } else if (!configProblem.empty()) {
        text = wxString::Format("The folder %s cannot be written to (%s): settings will not be kept in this session.",
                                fromUtf8(configDir()), fromUtf8(configProblem));
    } else {
        text = wxString::Format("The folder %s cannot be written to (%s): recovery files and presets will not be "
                                "kept in this session.",
                                fromUtf8(data), fromUtf8(dataProblem));
    }
    wxLogWarning("%s", text);
}

int GuiApp::OnExit()
{
    m_script.reset();
    stopWebRequests();
    delete wxConfigBase::Set(nullptr);
    m_checker.reset();
    if (m_curlInitialized) {
        curl_global_cleanup();
        m_curlInitialized = false;
    }
    wxApp::OnExit();
    return 0;
}

void GuiApp::OnInitCmdLine(wxCmdLineParser& parser)
{
    describeCommandLine(parser);
}

void GuiApp::describeCommandLine(wxCmdLineParser& parser)
{
    static const wxCmdLineEntryDesc entries[] = {
        {wxCMD_LINE_SWITCH, "h", "help", "show what the program takes and end", wxCMD_LINE_VAL_NONE,
         wxCMD_LINE_OPTION_HELP},
        {wxCMD_LINE_SWITCH, nullptr, "version", "show the program's version and end", wxCMD_LINE_VAL_NONE, 0},
        {wxCMD_LINE_PARAM, nullptr, nullptr, "input file", wxCMD_LINE_VAL_STRING,
         wxCMD_LINE_PARAM_OPTIONAL | wxCMD_LINE_PARAM_MULTIPLE},
        {wxCMD_LINE_NONE, nullptr, nullptr, nullptr, wxCMD_LINE_VAL_NONE, 0}};
    parser.SetDesc(entries);
    parser.SetSwitchChars("-");
}

bool GuiApp::OnCmdLineParsed(wxCmdLineParser& parser)
{
    wxArrayString paths;
    for (size_t i = 0; i < parser.GetParamCount(); ++i) {
        paths.Add(parser.GetParam(i));
    }
    if (!paths.empty()) {
        openFiles(paths);
    }
    return true;
}

namespace {
bool commandLineHelpShown = false;
}

bool GuiApp::OnCmdLineHelp(wxCmdLineParser& parser)
{
    parser.Usage();
    commandLineHelpShown = true;
    return false;
}

bool GuiApp::showedHelp()
{
    return commandLineHelpShown;
}

bool GuiApp::OnCmdLineError(wxCmdLineParser&)
{
    // The parser has said in one line what it could not take; the usage
    // after it would make that line many.
    return false;
}

FontCatalogue* GuiApp::getFontCatalogue()
{
    return sharedFontCatalogue();
}

wxString GuiApp::getProductName()
{
    return "Quorin";
}

wxString GuiApp::getAppName()
{
    return productAppName();
}

wxString GuiApp::getVendorName()
{
    return productVendorName();
}

wxString GuiApp::getDescription()
{
    return _("Batch Photo Editor");
}

std::string GuiApp::getWorkspaceExtension()
{
    return workspaceExtension();
}

std::string GuiApp::getJobListExtension()
{
    return jobListExtension();
}

std::string GuiApp::getSingleInstanceName()
{
    return "Quorin-BatchPhotoEditor-" + toUtf8(wxGetUserId());
}

void GuiApp::initInstallationId()
{
    wxConfigBase* config = wxConfigBase::Get();
    m_installationId = config != nullptr ? toUtf8(config->Read("/UUID", wxString())) : std::string();
    if (!m_installationId.empty()) {
        return;
    }
    // The digest of 256 bits of the kernel's random source: 64 hexadecimal digits.
    const std::string bytes = randomBytes(32);
    m_installationId = bytes.empty() ? std::string() : sha256Hex(bytes);
    if (m_installationId.empty()) {
        return;
    }
    if (config != nullptr) {
        config->Write("/UUID", fromUtf8(m_installationId));
        config->Flush();
    }
}

wxVersionInfo GuiApp::getVersionInfo()
{
    int major, minor, micro;
    productVersionNumbers(major, minor, micro);
    return wxVersionInfo("Quorin", major, minor, micro, wxEmptyString, _("Copyright (C) The Quorin developers"));
}

wxString GuiApp::getVersionString()
{
    return productVersionString();
}

bool GuiApp::isNewerVersion(const wxString& version)
{
    wxString text = version;
    while (text.EndsWith(".")) {
        text.RemoveLast();
    }
    if (text.empty()) {
        return false;
    }
    const wxArrayString parts = wxSplit(text, '.', '\0');
    const wxVersionInfo info = getVersionInfo();
    const long own[3] = {info.GetMajor(), info.GetMinor(), info.GetMicro()};
    for (size_t i = 0; i < 3; ++i) {
        if (i >= parts.size()) {
            return false;
        }
        long value = 0;
        const bool parsed = parseWholeNumber(parts[i], value);
        if (i == 2) {
            return parsed && value > own[i];
        }
        if (parsed && value != own[i]) {
            return value > own[i];
        }
    }
    return false;
}

std::string GuiApp::getWebsiteUrl()
{
    wxConfigBase* config = wxConfigBase::Get(false);
    std::string url = config != nullptr ? toUtf8(config->Read("/Web/BaseUrl", defaultWebsiteUrl)) : defaultWebsiteUrl;
    if (url.empty()) {
        url = defaultWebsiteUrl;
    }
    if (url.back() != '/') {
        url += '/';
    }
    return url;
}

std::string GuiApp::getHelpUrl()
{
    return getWebsiteUrl() + "app-out/help";
}

std::string GuiApp::getUpdateUrl(const std::string& version)
{
    std::string url = getWebsiteUrl() + "app-out/update";
    if (!version.empty()) {
        url += "?oldversion=" + version;
    }
    return url;
}

std::string GuiApp::getHomepageUrl()
{
    return getWebsiteUrl();
}

WebQueryFields GuiApp::commonQueryFields() const
{
    const wxPlatformInfo& platform = wxPlatformInfo::Get();
    const std::string os = toUtf8(platform.GetOperatingSystemIdName());
    const int language = wxLocale::GetSystemLanguage();
    const wxString locale = language == wxLANGUAGE_UNKNOWN ? wxString() : wxLocale::GetLanguageCanonicalName(language);
    return {{"version", toUtf8(getVersionString())},
            {"token", m_installationId},
            {"arch", toUtf8(platform.GetBitnessName())},
            {"os_id_name", os},
            {"os_family_name", os},
            {"os_version", std::to_string(platform.GetOSMajorVersion()) + "." +
                               std::to_string(platform.GetOSMinorVersion())},
            {"os_description", toUtf8(wxGetOsDescription())},
            {"locale_iso", toUtf8(locale)}};
}

std::string GuiApp::recentVersionUrl(bool automatic) const
{
    WebQueryFields fields = commonQueryFields();
    fields.emplace_back("stat", automatic ? "1" : "0");
    return getWebsiteUrl() + "app-out/recent-version" + webQuery(fields);
}

bool GuiApp::fetchVersion(const std::string& url, std::string& version, WebCancel* cancel)
{
    std::string reply;
    if (!webGet(url, reply, WebLimits(), cancel) || !isVersionText(reply)) {
        return false;
    }
    version = reply;
    return true;
}

bool GuiApp::fetchRecentVersion(std::string& version, bool automatic)
{
    return fetchVersion(recentVersionUrl(automatic), version, m_webCancel.get());
}

void GuiApp::startUpdateCheck(MainFrame* frame)
{
    const std::string url = recentVersionUrl(true);
    const std::shared_ptr<WebCancel> cancel = m_webCancel;
    m_webLink.start([url, cancel, frame](const WorkerLink<GuiApp>::Port& port) {
        std::string version;
        if (fetchVersion(url, version, cancel.get())) {
            port.call([frame, version](GuiApp& app) {
                if (app.hasFrame(frame) && !frame->IsBeingDeleted()) {
                    frame->onRecentVersion(version);
                }
            });
        }
    });
}

void GuiApp::stopWebRequests()
{
    m_webCancel->cancel();
    m_webLink.waitForWorkers();
    m_webCancel = std::make_shared<WebCancel>();
}

bool GuiApp::hasFrame(const MainFrame* frame) const
{
    return std::find(m_frames.begin(), m_frames.end(), frame) != m_frames.end();
}

MainFrame* GuiApp::getOrCreateMainFrame(bool openPendingFiles)
{
    const size_t existing = m_frames.size();
    MainFrame* frame = nullptr;
    for (MainFrame* each : m_frames) {
        if (!each->hasWorkspacePath() && !each->isModified()) {
            frame = each;
            break;
        }
    }
    if (frame == nullptr) {
        frame = new MainFrame;
        frame->Bind(EVT_MAIN_FRAME_CLOSED, &GuiApp::onMainFrameClosed, this);
        m_frames.push_back(frame);
        frame->showStart();
    }

    wxPoint position = frame->GetPosition();
    const int step = dipToPixels(20, frame);
    for (size_t i = 0; i < existing; ++i) {
        if (m_frames[i] != frame && m_frames[i]->GetPosition() == position) {
            position += wxPoint(step, step);
            i = static_cast<size_t>(-1);
        }
    }
    frame->Move(position);

    if (openPendingFiles && !m_pendingFiles.empty()) {
        const wxArrayString paths = m_pendingFiles;
        m_pendingFiles.clear();
        frame->openFiles(paths, true);
    }
    return frame;
}

void GuiApp::openFiles(const wxArrayString& paths)
{
    for (const wxString& path : paths) {
        m_pendingFiles.Add(path);
    }
    if (!m_frames.empty()) {
        getOrCreateMainFrame();
    }
}

bool GuiApp::closeAllFrames(bool force)
{
    // The windows close once the dialogs' loops have returned.
    if (ModalDialogs::endAllThenRetry([this, force] { closeAllFrames(force); })) {
        return false;
    }
    m_exiting = true;
    const std::vector<MainFrame*> frames = m_frames;
    for (MainFrame* frame : frames) {
        if (!frame->Close(force)) {
            m_exiting = false;
            return false;
        }
    }
    return true;
}

void GuiApp::forgetFrame(MainFrame* frame)
{
    const auto found = std::find(m_frames.begin(), m_frames.end(), frame);
    if (found != m_frames.end()) {
        m_frames.erase(found);
    }
}

void GuiApp::onMainFrameClosed(wxCommandEvent& event)
{
    MainFrame* frame = dynamic_cast<MainFrame*>(event.GetEventObject());
    const auto found = std::find(m_frames.begin(), m_frames.end(), frame);
    if (found == m_frames.end()) {
        event.Skip();
        return;
    }
    m_frames.erase(found);
    if (!m_exiting && m_frames.empty() && frame->isWorkspaceActive()) {
        getOrCreateMainFrame();
    }
    event.Skip();
}

void GuiApp::onSplashShown(wxCommandEvent& event)
{
    getFontCatalogue();
    event.Skip();
}

void GuiApp::onSplashClosed(wxCloseEvent& event)
{
    // The splash stays, hidden, until a main window exists: while the
    // recovery question runs its loop no other window of ours does, and the
    // toolkit ends the program when the last one goes.
    wxWindow* splash = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (splash != nullptr) {
        splash->Hide();
    }
    // Files named on the command line never go into a restored workspace,
    // which would put them in place of its queue: they get a window of their own.
    // A restored session is all there is: no update check in that run.
    const bool recovered = MainFrame::recoverSessions(true) > 0;
    if (!recovered || !m_pendingFiles.empty()) {
        MainFrame* frame = getOrCreateMainFrame();
        if (!recovered) {
            frame->startUpdateCheck();
        }
    }
    if (splash != nullptr) {
        splash->Destroy();
    }
}
