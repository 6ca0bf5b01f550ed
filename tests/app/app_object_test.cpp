// SPDX-License-Identifier: GPL-3.0-or-later
#include <chrono>
#include <regex>

#include <gtest/gtest.h>
#include <wx/cmdline.h>
#include <wx/weakref.h>

#include "gui/base/FontCatalogue.h"
#include "support/app_test_support.h"

using namespace std::chrono_literals;

// Checks the application object from the outside, through the static functions of GuiApp and the
// instance behind wxGetApp(). The first group covers names, version comparison, web addresses, the
// installation id and the font catalogue; the second covers how main windows are created, reused
// and closed. The tests share one running application and its wxConfig store, so a test that needs
// a setting puts it in place itself. Windows are destroyed by the event loop after they close,
// which is why the closing tests hold weak references and pump events until these turn empty.
TEST(AppObject, NamesExtensionsAndVersionAreTheProgramsOwn)
{
    EXPECT_EQ(GuiApp::getProductName(), "Quorin");
    EXPECT_EQ(GuiApp::getAppName(), "Quorin");
    EXPECT_EQ(GuiApp::getVendorName(), "Quorin");
    EXPECT_EQ(GuiApp::getWorkspaceExtension(), "qrs");
    EXPECT_EQ(GuiApp::getJobListExtension(), "qrj");
    EXPECT_EQ(GuiApp::getVersionString(), "1.0");
    EXPECT_EQ(GuiApp::getSingleInstanceName(), "Quorin-BatchPhotoEditor-" + toUtf8(wxGetUserId()));
    EXPECT_EQ(savedFileMeta().appVersion, "1.0");
}

TEST(AppObject, AVersionIsNewerOnlyByItsMajorMinorAndMicroNumbers)
{
    const struct
    {
        const char* version;
        bool newer;
    } cases[] = {{"1.0.1", true}, {"1.1", true},    {"2", true},     {"1.1.0", true},  {"1.x.1", true},
                 {"1..2", true},  {"1.0", false},   {"1", false},    {"1.0.0", false}, {"0.9.9", false},
                 {"", false},     {"1.0.0.5", false}, {"1.0.", false}, {"abc", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(GuiApp::isNewerVersion(c.version), c.newer) << c.version;
    }
}

TEST(AppObject, WebLinksStartAtTheConfiguredBaseAddress)
{
    const wxString oldBaseUrl = wxConfigBase::Get()->Read("/Web/BaseUrl", wxString());
    wxConfigBase::Get()->DeleteEntry("/Web/BaseUrl");
    // Comparing the first 8 characters is a prefix test, which leaves the host itself open.
    EXPECT_EQ(GuiApp::getHomepageUrl().compare(0, 8, "https://"), 0);
    EXPECT_EQ(GuiApp::getHelpUrl(), GuiApp::getHomepageUrl() + "app-out/help");

    wxConfigBase::Get()->Write("/Web/BaseUrl", "http://127.0.0.1:8080");
    // The configured base has no slash at its end, yet exactly one must stand before the path.
    EXPECT_EQ(GuiApp::getHelpUrl(), "http://127.0.0.1:8080/app-out/help");
    EXPECT_EQ(GuiApp::getUpdateUrl("1.2"), "http://127.0.0.1:8080/app-out/update?oldversion=1.2");
    // Without an old version the whole query goes, not just its value.
    EXPECT_EQ(GuiApp::getUpdateUrl(""), "http://127.0.0.1:8080/app-out/update");
    wxConfigBase::Get()->Write("/Web/BaseUrl", oldBaseUrl);
}

TEST(AppObject, InstallationIdIsRandomHexMadeOnceAndKept)
{
    const std::regex format("[0-9a-f]{64}");
    const std::string first = wxGetApp().getInstallationId();
    // regex_match must cover the whole string, so exactly 64 lower-case hex digits pass and
    // nothing around them.
    EXPECT_TRUE(std::regex_match(first, format)) << first;
    EXPECT_EQ(toUtf8(wxConfigBase::Get()->Read("/UUID", wxString())), first);
    // The entry is in the configuration now, so a second initialisation has to read it back
    // instead of drawing a new id.
    wxGetApp().initInstallationId();
    EXPECT_EQ(wxGetApp().getInstallationId(), first);

    // Made again in the same second, a new id is still a different one.
    wxConfigBase::Get()->DeleteEntry("/UUID");
    wxGetApp().initInstallationId();
    const std::string second = wxGetApp().getInstallationId();
    EXPECT_TRUE(std::regex_match(second, format)) << second;
    EXPECT_NE(second, first);
}

TEST(AppObject, FontCatalogueIsBuiltOnce)
{
    FontCatalogue* catalogue = wxGetApp().getFontCatalogue();
    ASSERT_NE(catalogue, nullptr);
    EXPECT_EQ(wxGetApp().getFontCatalogue(), catalogue);
}

TEST(AppFrames, CommandLinePathsWaitForTheFirstWindowAndSlashesAreNoSwitches)
{
    FramesCleanup cleanup;
    TempDir dir;
    const std::string a = writePhoto(dir, "a.png");
    const std::string b = writePhoto(dir, "b.png");
    const std::string argv0 = "quorin";
    // argv takes mutable pointers, hence the casts; the three strings must outlive the parser's
    // use of them.
    char* argv[] = {const_cast<char*>(argv0.c_str()), const_cast<char*>(a.c_str()), const_cast<char*>(b.c_str())};
    wxCmdLineParser parser(3, argv);
    wxGetApp().OnInitCmdLine(parser);
    // Parse returns 0 on success; a path starting with a slash that was taken for a switch would
    // make it fail here.
    ASSERT_EQ(parser.Parse(false), 0);
    EXPECT_TRUE(wxGetApp().OnCmdLineParsed(parser));
    // Parsing only keeps the paths. The window created next is the one that receives them.
    EXPECT_TRUE(wxGetApp().getFrames().empty());

    MainFrame* frame = wxGetApp().getOrCreateMainFrame();
    EXPECT_EQ(queuePaths(frame), (std::vector<std::string>{realPath(a), realPath(b)}));
    EXPECT_TRUE(frame->isWorkspaceActive());
}

TEST(AppFrames, OnlyAnEmptyUnsavedWindowIsReusedAndNewOnesStandApart)
{
    FramesCleanup cleanup;
    TempDir dir;
    MainFrame* first = wxGetApp().getOrCreateMainFrame();
    // Nothing was added or saved in between, so the same window comes back.
    EXPECT_EQ(wxGetApp().getOrCreateMainFrame(), first);

    first->addImages(pathArray({writePhoto(dir, "a.png")}));
    MainFrame* second = wxGetApp().getOrCreateMainFrame();
    EXPECT_NE(second, first);
    second->addImages(pathArray({writePhoto(dir, "b.png")}));
    ASSERT_TRUE(second->saveWorkspaceFile(dir.file("saved.qrs"), false));
    // The second window has no unsaved changes, so being unmodified is not enough to make a window
    // reusable.
    EXPECT_FALSE(second->isModified());
    MainFrame* third = wxGetApp().getOrCreateMainFrame();
    EXPECT_NE(third, first);
    EXPECT_NE(third, second);

    const std::vector<MainFrame*> frames = wxGetApp().getFrames();
    ASSERT_EQ(frames.size(), 3u);
    for (size_t i = 0; i < frames.size(); ++i) {
        // Starting at i + 1 compares each pair once: 0-1, 0-2 and 1-2 for three windows.
        for (size_t j = i + 1; j < frames.size(); ++j) {
            EXPECT_NE(frames[i]->GetPosition(), frames[j]->GetPosition());
        }
    }
}

TEST(AppFrames, ExitStopsAtTheFirstWindowThatRefusesToClose)
{
    FramesCleanup cleanup;
    MessageBoxAnswers answers;
    TempDir dir;
    MainFrame* first = wxGetApp().getOrCreateMainFrame();
    first->addImages(pathArray({writePhoto(dir, "a.png")}));
    // Saved, the first window closes without a question; the second stays modified and is the one
    // that asks.
    ASSERT_TRUE(first->saveWorkspaceFile(dir.file("first.qrs"), false));
    MainFrame* second = wxGetApp().getOrCreateMainFrame();
    second->addImages(pathArray({writePhoto(dir, "b.png")}));
    // The raw pointer dangles once the window is destroyed, while the weak reference turns null.
    wxWeakRef<MainFrame> closed(first);

    // The answer has to be queued before the call, because the question comes up inside it.
    answers.queueAnswer(wxID_CANCEL);
    EXPECT_FALSE(wxGetApp().closeAllFrames(false));
    // A refused exit must take the exiting state back, since the application goes on with the
    // window that is left.
    EXPECT_FALSE(wxGetApp().isExiting());
    EXPECT_TRUE(pumpUntil([&] { return !closed; }, 5s));
    EXPECT_EQ(wxGetApp().getFrames(), (std::vector<MainFrame*>{second}));
    EXPECT_EQ(answers.countWithCaption("Save changes?"), 1u);
}

TEST(AppFrames, ClosingTheLastWindowBeforeItsWorkspaceStartedOpensNoOther)
{
    FramesCleanup cleanup;
    wxWeakRef<MainFrame> frame(wxGetApp().getOrCreateMainFrame());
    // No events are pumped between creating the window and closing it, so work it left to the
    // event loop is still pending.
    EXPECT_TRUE(frame->Close(false));
    EXPECT_TRUE(pumpUntil([&] { return !frame; }, 5s));
    EXPECT_TRUE(wxGetApp().getFrames().empty());
}
