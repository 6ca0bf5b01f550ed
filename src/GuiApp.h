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

class FontCatalogue;
class MainFrame;
class ScriptRunner;
class wxCmdLineParser;
class wxSingleInstanceChecker;

class GuiApp : public wxApp
{
public:
    GuiApp();
    ~GuiApp() override;

    bool OnInit() override;
    int OnExit() override;
    void OnInitCmdLine(wxCmdLineParser& parser) override;
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;

    // Start-up without the single-instance check and the splash: fonts,
    // image handlers, HTTP library, names, configuration, installation id.
    void initServices();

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

    // The first window without a workspace file and unsaved changes, or a
    // new one; the files waiting for a window go to it unless told otherwise.
    MainFrame* getOrCreateMainFrame(bool openPendingFiles = true);
    void openFiles(const wxArrayString& paths);
    std::vector<MainFrame*> getFrames() const { return m_frames; }
    bool closeAllFrames(bool force);
    bool isExiting() const { return m_exiting; }
    // A window destroyed without its close event leaves the list here.
    void forgetFrame(MainFrame* frame);

    void onMainFrameClosed(wxCommandEvent& event);
    void onSplashShown(wxCommandEvent& event);
    void onSplashClosed(wxCloseEvent& event);

private:
    bool m_exiting = false;
    std::vector<MainFrame*> m_frames;
    std::string m_installationId;
    wxArrayString m_pendingFiles;
    std::unique_ptr<wxSingleInstanceChecker> m_checker;
    bool m_curlInitialized = false;
    std::unique_ptr<ScriptRunner> m_script;
};

wxDECLARE_APP(GuiApp);
