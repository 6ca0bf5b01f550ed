// SPDX-License-Identifier: GPL-3.0-or-later
// The folder import: the walk takes exactly the files the filter passes on a
// tree with the traps of real disks, runs off the GUI thread so the dialog
// answers meanwhile, and ends with the dialog.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/checkbox.h>
#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/filepicker.h>
#include <wx/sstream.h>
#include <wx/windowptr.h>

#include "gui/controls/FolderFilterPanel.h"
#include "gui/dialogs/AddFolderDialog.h"
#include "gui/queue/InputPanel.h"
#include "main/platform.h"
#include "support/fixtures.h"
#include "support/gui_wait.h"
#include "support/run_support.h"
#include "support/unprivileged_files.h"

using namespace std::chrono_literals;

namespace {

// A folder that an ordinary user may walk into, removed with its tree.
class OpenTree
{
public:
    // On failure the path stays empty, which the test has to check before it builds anything in
    // the tree.
    OpenTree()
    {
        // mkdtemp() writes the final name over the X's, so the pattern must be a writable array.
        char pattern[] = "/tmp/quorin-walk.XXXXXX";
        if (mkdtemp(pattern) != nullptr) {
            m_path = pattern;
            // mkdtemp() makes the folder with mode 0700, which would shut out an ordinary user
            // when the tests run as root.
            chmod(m_path.c_str(), 0755);
        }
    }
    ~OpenTree()
    {
        if (!m_path.empty()) {
            // The permissions come first: a folder left at mode 0 cannot be listed even by its
            // owner, and rm would fail on it.
            runCommand("chmod -R u+rwx '" + m_path + "' && rm -rf '" + m_path + "'");
        }
    }
    // A copy would remove the same tree a second time.
    OpenTree(const OpenTree&) = delete;
    OpenTree& operator=(const OpenTree&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }
    void folder(const std::string& name) const { makeDirs(file(name), 0755); }
    void image(const std::string& name) const
    {
        gradientImage(6, 4).write(file(name));
        // Sets the mode whatever the umask, so that the walk can also read the image's header as
        // another user.
        chmod(file(name).c_str(), 0644);
    }

private:
    std::string m_path;
};

FolderFilter imageFilter()
{
    FolderFilter filter;
    filter.jobListExtension = "qrj";
    // The panel keeps one list of extensions per format, while the filter wants a single flat
    // list.
    for (const std::vector<std::string>& extensions : InputPanel::getFormatExtensions()) {
        filter.extensions.insert(filter.extensions.end(), extensions.begin(), extensions.end());
    }
    return filter;
}

std::vector<std::string> sortedRelative(const std::vector<wxFileName>& files, const std::string& root)
{
    std::vector<std::string> names;
    for (const wxFileName& file : files) {
        // Cuts off the root and the slash after it: "/tmp/x/sub/one.jpg" under "/tmp/x" becomes
        // "sub/one.jpg". Each file must lie below the root.
        names.push_back(toUtf8(file.GetFullPath()).substr(root.size() + 1));
    }
    // A directory is read in no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
}

class AddFolderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        wxStringInputStream nothing(wxEmptyString);
        // Swaps the global configuration for an empty one in memory, so the tests neither read nor
        // change the user's settings. Set() returns the one it replaces.
        m_previousConfig = wxConfigBase::Set(new wxFileConfig(nothing));
    }
    void TearDown() override
    {
        // A cancelled walk can outlast its dialog, so the fixture waits for it before taking the
        // configuration away.
        EXPECT_TRUE(pumpUntil([] { return AddFolderDialog::runningScans() == 0; }, 30s));
        // Set() puts the previous configuration back and returns the test's own, which is deleted
        // here.
        delete wxConfigBase::Set(m_previousConfig);
    }

    // wxWindowPtr ends the dialog with Destroy() instead of delete, as wxWidgets windows need.
    // With an empty folder the dialog starts from the stored location.
    wxWindowPtr<AddFolderDialog> makeDialog(const wxString& folder) const
    {
        return wxWindowPtr<AddFolderDialog>(new AddFolderDialog(m_frame.frame(), "Add image folder",
                                                                InputPanel::getFormatNames(),
                                                                InputPanel::getFormatExtensions(), folder));
    }

    TestFrame m_frame;
    MessageBoxAnswers m_answers;
    wxConfigBase* m_previousConfig = nullptr;
};

} // namespace

TEST_F(AddFolderTest, TheWalkTakesWhatPassesAndStepsOverLoopsPipesAndLockedFolders)
{
    OpenTree tree;
    ASSERT_FALSE(tree.path().empty());
    tree.image("top.png");
    writeTextFile(tree.file("notes.txt"), "text");
    // The pipe's name passes the filter, but opening a pipe without a writer blocks, so a walk
    // that tried to read its header would hang.
    ASSERT_EQ(mkfifo(tree.file("pipe.png").c_str(), 0644), 0);
    tree.folder("sub");
    tree.image("sub/one.jpg");
    // A link back to the top, a link to itself, a link to nothing, and a
    // second way into a folder walked anyway: none repeats or ends the walk.
    ASSERT_EQ(symlink(tree.path().c_str(), tree.file("sub/up").c_str()), 0);
    ASSERT_EQ(symlink(tree.file("sub/self.png").c_str(), tree.file("sub/self.png").c_str()), 0);
    ASSERT_EQ(symlink(tree.file("gone.png").c_str(), tree.file("sub/dangling.png").c_str()), 0);
    ASSERT_EQ(symlink(tree.file("sub").c_str(), tree.file("again").c_str()), 0);
    tree.folder("locked");
    tree.image("locked/inside.png");
    // Locked last, once the image is inside. That image must not turn up in the result.
    ASSERT_EQ(chmod(tree.file("locked").c_str(), 0), 0);
    FifoReaderWatch pipeWatch(tree.file("pipe.png"));

    const std::vector<std::string> expected = {"sub/one.jpg", "top.png"};
    FolderFilter filter = imageFilter();
    for (int minWidth : {0, 1}) {
        SCOPED_TRACE(minWidth == 0 ? "names only" : "with a size limit, which reads the headers");
        // The images are 6 pixels wide, so a minimum of 1 leaves none of them out. It makes the
        // walk read headers but expects the same files.
        filter.minWidth = minWidth;
        // Root may enter a folder of mode 0, so the locked folder tests nothing unless files are
        // accessed as an ordinary user.
        UnprivilegedFiles unprivileged;
        const std::vector<wxFileName> found = filter.scan(fromUtf8(tree.path()), true);
        const std::vector<std::string> names = sortedRelative(found, tree.path());
        // The folder linked twice is walked once, under whichever name came first.
        const std::vector<std::string> viaLink = {"again/one.jpg", "top.png"};
        EXPECT_TRUE(names == expected || names == viaLink) << testing::PrintToString(names);
    }
    EXPECT_FALSE(pipeWatch.wasRead());

    // A stop flag set ends the walk before it takes anything more.
    std::atomic<bool> stop(true);
    // The same tree has just given two files, so an empty result comes from the flag.
    EXPECT_TRUE(filter.scan(fromUtf8(tree.path()), true, &stop).empty());
}

TEST_F(AddFolderTest, AddWalksWhileTheDialogAnswersAndCancelEndsTheWalk)
{
    TempDir dir;
    // Enough files for the walk to be still running when the script looks at the dialog. They can
    // be empty, since without a size limit the names decide.
    const int count = 10000;
    for (int i = 0; i < count; ++i) {
        writeTextFile(dir.file("photo" + std::to_string(i) + ".jpg"), "");
    }
    wxConfigBase::Get()->Write("/AddFolder/Location", "/stored/elsewhere");

    // Cancelled in the middle of its walk, the dialog ends at once and keeps nothing.
    {
        wxWindowPtr<AddFolderDialog> dialog = makeDialog(fromUtf8(dir.path()));
        EXPECT_EQ(toUtf8(dialog->getFilterPanel()->m_dirPicker->GetPath()), dir.path());
        wxString status;
        // ShowModal() blocks, so the clicks are scripted as pairs of a condition and an action
        // that run inside its loop: click OK at once, then, when the scan is running, read the
        // status and cancel.
        ModalScript script({{[] { return true; }, [&] { EXPECT_TRUE(click(buttonOf(dialog.get(), wxID_OK))); }},
                            {[&] { return dialog->isScanning(); },
                             [&] {
                                 const wxWindow* label = dialog->FindWindow("status");
                                 // A missing label gives an empty text, which fails the check
                                 // below without a crash.
                                 status = label != nullptr ? label->GetLabel() : wxString();
                                 EXPECT_FALSE(buttonOf(dialog.get(), wxID_OK)->IsEnabled());
                                 EXPECT_TRUE(click(buttonOf(dialog.get(), wxID_CANCEL)));
                             }}},
                           [&] { return dialog.get(); });
        EXPECT_EQ(dialog->ShowModal(), wxID_CANCEL);
        EXPECT_TRUE(script.finished());
        EXPECT_TRUE(status.StartsWith("Looking for images...")) << status;
    }
    EXPECT_TRUE(pumpUntil([] { return AddFolderDialog::runningScans() == 0; }, 30s));
    EXPECT_TRUE(m_answers.shown().empty());
    // The folder that was being walked differs from the stored one, so this shows that cancelling
    // saved nothing.
    EXPECT_EQ(wxConfigBase::Get()->Read("/AddFolder/Location"), "/stored/elsewhere");

    // Walked to its end, the count is asked about; Yes keeps the settings and
    // hands over the very files counted.
    wxWindowPtr<AddFolderDialog> dialog = makeDialog(wxString());
    EXPECT_EQ(dialog->getFilterPanel()->m_dirPicker->GetPath(), "/stored/elsewhere");
    dialog->getFilterPanel()->m_dirPicker->SetPath(fromUtf8(dir.path()));
    // Turned off because the last check reads the setting with a default of true, so only a stored
    // false can pass it.
    dialog->getFilterPanel()->m_includeSubfoldersCheck->SetValue(false);
    // Queued beforehand, because the question comes up while ShowModal() is still blocking.
    m_answers.queueAnswer(wxID_YES);
    ModalScript script({{[] { return true; }, [&] { EXPECT_TRUE(click(buttonOf(dialog.get(), wxID_OK))); }}},
                       [&] { return dialog.get(); });
    EXPECT_EQ(dialog->ShowModal(), wxID_OK);
    ASSERT_EQ(m_answers.shown().size(), 1u);
    EXPECT_EQ(m_answers.shown()[0].message,
              "10000 images will be imported from this folder. Do you want to continue?");
    EXPECT_EQ(dialog->getFiles().size(), static_cast<size_t>(count));
    EXPECT_EQ(toUtf8(wxConfigBase::Get()->Read("/AddFolder/Location")), dir.path());
    EXPECT_FALSE(wxConfigBase::Get()->ReadBool("/AddFolder/IncludeSubFolders", true));
}

TEST_F(AddFolderTest, AFolderThatIsNotThereOrHoldsNoImageKeepsTheDialogOpen)
{
    TempDir dir;
    writeTextFile(dir.file("notes.txt"), "text");
    const struct {
        std::string folder;
        const char* message;
    } cases[] = {
        {"", "You must enter an existing folder"},
        {dir.file("missing"), "You must enter an existing folder"},
        {dir.file("notes.txt"), "You must enter an existing folder"},
        {dir.path(), "No images were found under these conditions."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        wxWindowPtr<AddFolderDialog> dialog = makeDialog(fromUtf8(c.folder));
        // m_answers collects boxes over the whole test, so each case waits for one more than it
        // started with.
        const size_t before = m_answers.shown().size();
        ModalScript script({{[] { return true; }, [&] { EXPECT_TRUE(click(buttonOf(dialog.get(), wxID_OK))); }},
                            {[&] { return m_answers.shown().size() > before && !dialog->isScanning(); },
                             [&] {
                                 // The message must leave the dialog modal, so that the user can
                                 // choose another folder. The script then cancels it to end
                                 // ShowModal().
                                 EXPECT_TRUE(dialog->IsModal());
                                 EXPECT_TRUE(click(buttonOf(dialog.get(), wxID_CANCEL)));
                             }}},
                           [&] { return dialog.get(); });
        EXPECT_EQ(dialog->ShowModal(), wxID_CANCEL);
        ASSERT_EQ(m_answers.shown().size(), before + 1);
        EXPECT_EQ(m_answers.shown().back().message, c.message);
    }
    // No case ends in OK, so no location is stored. The case with an empty folder depends on that,
    // as the dialog would otherwise start from a stored one.
    EXPECT_FALSE(wxConfigBase::Get()->HasEntry("/AddFolder/Location"));
}

// The image files that the queue does not open are told, counted per
// format, with the question or the message that ends the walk.
TEST_F(AddFolderTest, TheImportTellsWhatItLeavesOutForItsFormat)
{
    const struct {
        const char* name;
        // The files are written empty, so they are judged by name. Case does not matter and "heif"
        // counts as HEIC, which makes "x.HEIC" and "y.heif" "2 HEIC". Hidden files and files that
        // are no images, such as "notes.txt", are not mentioned.
        std::vector<std::string> files;
        // True where images were found and the box asks whether to go on, false where it only
        // tells that there are none.
        bool question;
        const char* message;
    } cases[] = {
        {"photos beside a HEIC and a WebP", {"a.jpg", "b.png", "c.heic", "d.webp", "notes.txt", ".hidden.heic"}, true,
         "2 images will be imported from this folder. Do you want to continue?\n\n"
         "Left out: 1 HEIC, 1 WebP: format not supported."},
        {"nothing the queue opens", {"x.HEIC", "y.heif", "z.avif"}, false,
         "No images were found under these conditions.\n\nLeft out: 1 AVIF, 2 HEIC: format not supported."},
        {"nothing left out", {"a.jpg", "notes.txt", "sidecar.xmp"}, true,
         "1 images will be imported from this folder. Do you want to continue?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        for (const std::string& file : c.files) {
            writeTextFile(dir.file(file), "");
        }
        wxWindowPtr<AddFolderDialog> dialog = makeDialog(fromUtf8(dir.path()));
        const size_t before = m_answers.shown().size();
        if (c.question) {
            // No returns to the open dialog, so both kinds of case end the same way, with the
            // script's Cancel.
            m_answers.queueAnswer(wxID_NO);
        }
        ModalScript script({{[] { return true; }, [&] { EXPECT_TRUE(click(buttonOf(dialog.get(), wxID_OK))); }},
                            {[&] { return m_answers.shown().size() > before && !dialog->isScanning(); },
                             [&] { EXPECT_TRUE(click(buttonOf(dialog.get(), wxID_CANCEL))); }}},
                           [&] { return dialog.get(); });
        EXPECT_EQ(dialog->ShowModal(), wxID_CANCEL);
        ASSERT_EQ(m_answers.shown().size(), before + 1);
        EXPECT_EQ(m_answers.shown().back().message, c.message);
    }
}
