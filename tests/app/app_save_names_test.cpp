// SPDX-License-Identifier: GPL-3.0-or-later
// The names Save as and Export job list write under: a name typed without an
// extension gets the file type's, so that the Open dialogs list the file,
// and a file that name then means is replaced only when the user agrees.
#include <chrono>
#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>

#include "support/app_test_support.h"

using namespace std::chrono_literals;

namespace {

// Answers the file dialogs in place of the user: once one shows, it is
// given the next path, as if typed, and confirmed; with none left it is
// cancelled. (The toolkit's dialog tells its path only while it is shown.)
class FileDialogAnswers : public wxModalDialogHook, public wxTimer
{
public:
    FileDialogAnswers()
    {
        wxModalDialogHook::Register();
        Start(10);
    }
    ~FileDialogAnswers() override
    {
        Stop();
        wxModalDialogHook::Unregister();
    }
    void queuePath(const std::string& path) { m_paths.push_back(path); }
    size_t shownCount() const { return m_shown; }

    void Notify() override
    {
        if (m_dialog == nullptr || !m_dialog->IsShown()) {
            return;
        }
        if (!m_typed.empty()) {
            // The dialog takes its new folder in a while.
            if (m_dialog->GetPath() == m_typed) {
                m_typed.clear();
                m_dialog->EndModal(wxID_OK);
            }
        } else if (m_paths.empty()) {
            m_dialog->EndModal(wxID_CANCEL);
        } else {
            m_typed = fromUtf8(m_paths.front());
            m_paths.pop_front();
            m_dialog->SetPath(m_typed);
        }
    }

protected:
    int Enter(wxDialog* dialog) override
    {
        // The toolkit's file dialog enters twice per showing: count it once.
        wxFileDialog* files = dynamic_cast<wxFileDialog*>(dialog);
        if (files != nullptr && files != m_dialog) {
            ++m_shown;
            m_dialog = files;
        }
        return wxID_NONE;
    }
    void Exit(wxDialog*) override
    {
        m_dialog = nullptr;
        m_typed.clear();
    }

private:
    std::deque<std::string> m_paths;
    wxFileDialog* m_dialog = nullptr;
    wxString m_typed;
    size_t m_shown = 0;
};

class SaveNamesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = wxGetApp().getOrCreateMainFrame();
        m_frame->addImages(pathArray({writePhoto(m_dir, "a.png")}));
        ASSERT_TRUE(m_frame->appendJob(findJobType("brightnessContrast"), true));
        pumpFor(50ms);
    }

    // The questions about replacing a file that were shown.
    size_t replaceQuestions() const { return m_answers.countWithCaption("Confirm"); }

    FramesCleanup m_cleanup;
    MessageBoxAnswers m_answers;
    FileDialogAnswers m_files;
    TempDir m_dir;
    MainFrame* m_frame = nullptr;
};

} // namespace

TEST_F(SaveNamesTest, ANameTypedWithoutAnExtensionIsSavedUnderTheFileTypesOne)
{
    const struct
    {
        const char* typed;
        const char* written;
    } cases[] = {{"holiday", "holiday.qrs"},
                 {"trip.", "trip.qrs"},
                 {".hidden", ".hidden.qrs"},
                 {"autumn.qrs", "autumn.qrs"},
                 {"notes.v2", "notes.v2"}};
    for (const auto& c : cases) {
        m_files.queuePath(m_dir.file(c.typed));
        EXPECT_TRUE(m_frame->saveWorkspace(true)) << c.typed;
        EXPECT_TRUE(fileExists(m_dir.file(c.written))) << c.typed;
        EXPECT_EQ(m_frame->getWorkspacePath(), m_dir.file(c.written)) << c.typed;
        if (std::string(c.typed) != c.written) {
            EXPECT_FALSE(pathExists(m_dir.file(c.typed))) << c.typed;
        }
    }
    EXPECT_EQ(m_frame->GetTitle(), "Quorin - notes.v2");
    EXPECT_EQ(replaceQuestions(), 0u);

    m_files.queuePath(m_dir.file("portrait"));
    EXPECT_TRUE(m_frame->showExportJobListDialog());
    EXPECT_TRUE(fileExists(m_dir.file("portrait.qrj")));
    EXPECT_FALSE(pathExists(m_dir.file("portrait")));
    EXPECT_EQ(m_frame->getRecentFiles(RecentList::JobLists),
              (std::vector<std::string>{m_dir.file("portrait.qrj")}));
    EXPECT_EQ(m_files.shownCount(), 6u);
}

// The file the name means is asked about: "Yes" replaces it, "No" goes back
// to the dialog and keeps it, for the workspace and the job list alike.
TEST_F(SaveNamesTest, TheFileANameWithoutExtensionMeansIsReplacedOnlyAfterAYes)
{
    const struct
    {
        const char* what;
        std::function<bool(MainFrame*)> save;
        const char* extension;
    } kinds[] = {{"workspace", [](MainFrame* frame) { return frame->saveWorkspace(true); }, ".qrs"},
                 {"job list", [](MainFrame* frame) { return frame->showExportJobListDialog(); }, ".qrj"}};
    for (const auto& kind : kinds) {
        const std::string kept = m_dir.file(std::string("holiday") + kind.extension);
        writeTextFile(kept, "the user's own file");
        const size_t asked = replaceQuestions();

        // No, then the dialog again, where the user cancels.
        m_files.queuePath(m_dir.file("holiday"));
        m_answers.queueAnswer(wxID_NO);
        const size_t shown = m_files.shownCount();
        EXPECT_FALSE(kind.save(m_frame)) << kind.what;
        EXPECT_EQ(m_files.shownCount(), shown + 2) << kind.what;
        EXPECT_EQ(readFile(kept), "the user's own file") << kind.what;
        EXPECT_EQ(replaceQuestions(), asked + 1) << kind.what;
        EXPECT_NE(m_answers.shown().back().message.Find("holiday" + wxString(kind.extension)), wxNOT_FOUND)
            << kind.what;

        // No, then another name: that one is written and the file stays.
        m_files.queuePath(m_dir.file("holiday"));
        m_answers.queueAnswer(wxID_NO);
        m_files.queuePath(m_dir.file("autumn"));
        EXPECT_TRUE(kind.save(m_frame)) << kind.what;
        EXPECT_EQ(readFile(kept), "the user's own file") << kind.what;
        EXPECT_TRUE(fileExists(m_dir.file(std::string("autumn") + kind.extension))) << kind.what;

        // Yes replaces it.
        m_files.queuePath(m_dir.file("holiday"));
        m_answers.queueAnswer(wxID_YES);
        EXPECT_TRUE(kind.save(m_frame)) << kind.what;
        EXPECT_NE(readFile(kept), "the user's own file") << kind.what;
        EXPECT_EQ(replaceQuestions(), asked + 3) << kind.what;
        EXPECT_FALSE(pathExists(m_dir.file("holiday"))) << kind.what;
    }
    EXPECT_EQ(m_frame->getWorkspacePath(), m_dir.file("holiday.qrs"));
}
