// SPDX-License-Identifier: GPL-3.0-or-later
// The application object: start-up (command line, single instance, fonts,
// configuration, installation id, splash), the list of main windows and the
// files waiting for one, the program's names, version and web links, and
// shut-down.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/arrstr.h>
#include <wx/versioninfo.h>

#include "gui/base/WebRequest.h"
#include "gui/base/WorkerLink.h"

class FontCatalogue;
class InstanceLock;
class MainFrame;
class ScriptRunner;
class wxCmdLineParser;

class GuiApp : public wxApp
{
public:
    GuiApp();
    ~GuiApp() override;

    bool OnInit() override;
    int OnExit() override;
    void OnInitCmdLine(wxCmdLineParser& parser) override;
    // What the command line takes, as the start and --help describe it.
    static void describeCommandLine(wxCmdLineParser& parser);
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;
    bool OnCmdLineError(wxCmdLineParser& parser) override;
    bool OnCmdLineHelp(wxCmdLineParser& parser) override;
    // Whether the start only showed what the command line takes, which is
    // no failure.
    static bool showedHelp();

    // Start-up without the single-instance check and the splash: fonts,
    // image handlers, HTTP library, names, configuration, installation id.
    // False, with the error logged, when the configuration cannot be read.
    bool initServices();

    FontCatalogue* getFontCatalogue();

    static wxString getProductName();
    static wxString getAppName();
    static wxString getVendorName();
    static wxString getDescription();
    // Without the dot; compared case-sensitively.
    static std::string getWorkspaceExtension();
    static std::string getJobListExtension();
    static std::string getSingleInstanceName();

    void initInstallationId();
    const std::string& getInstallationId() const { return m_installationId; }
    static wxVersionInfo getVersionInfo();
    // "1.0" for 1.0.0: the micro number only when above 0.
    static wxString getVersionString();
    static bool isNewerVersion(const wxString& version);

    // The base address of the web service, from the setting "/Web/BaseUrl".
    static std::string getWebsiteUrl();
    static std::string getHelpUrl();
    static std::string getUpdateUrl(const std::string& version);
    static std::string getHomepageUrl();

    // The fields every request to the web service begins with: version,
    // token, arch, os_id_name, os_family_name, os_version, os_description and
    // locale_iso. GUI thread, as everything below.
    WebQueryFields commonQueryFields() const;
    // The address of the update check, "stat" 1 for the automatic one.
    std::string recentVersionUrl(bool automatic) const;
    // The update check's request, blocking: true with the version text when
    // the service answered with a valid one.
    bool fetchRecentVersion(std::string& version, bool automatic);
    // The automatic update check for the window, on a worker. Its result
    // reaches the window only through this object, and only while the
    // window is still listed.
    void startUpdateCheck(MainFrame* frame);
    // Ends the web requests in flight and waits until their workers are
    // gone; the exit calls it before the HTTP library is cleaned up.
    void stopWebRequests();
    int webWorkersRunning() const { return m_webWorkers.running(); }

    // The first window without a workspace file and unsaved changes, or a
    // new one; the files waiting for a window go to it unless told otherwise.
    MainFrame* getOrCreateMainFrame(bool openPendingFiles = true);
    void openFiles(const wxArrayString& paths);
    std::vector<MainFrame*> getFrames() const { return m_frames; }
    bool hasFrame(const MainFrame* frame) const;
    bool closeAllFrames(bool force);
    bool isExiting() const { return m_exiting; }
    // A window destroyed without its close event leaves the list here.
    void forgetFrame(MainFrame* frame);

    void onMainFrameClosed(wxCommandEvent& event);
    void onSplashShown(wxCommandEvent& event);
    void onSplashClosed(wxCloseEvent& event);

private:
    // Installs the configuration object; false, with the error logged, when
    // its file cannot be read whole.
    bool openConfiguration();
    // The one message of a start whose folders take no files.
    void reportUnkeptFolders(const std::string& configProblem);
    static bool fetchVersion(const std::string& url, std::string& version, WebCancel* cancel);

    bool m_exiting = false;
    std::vector<MainFrame*> m_frames;
    std::string m_installationId;
    wxArrayString m_pendingFiles;
    std::unique_ptr<InstanceLock> m_checker;
    bool m_curlInitialized = false;
    std::unique_ptr<ScriptRunner> m_script;
    std::shared_ptr<WebCancel> m_webCancel;
    WorkerCount m_webWorkers;
    WorkerLink<GuiApp> m_webLink;
};

wxDECLARE_APP(GuiApp);
