// SPDX-License-Identifier: GPL-3.0-or-later
#include <filesystem>
#include <set>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/log.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>

#include "gui/documents/JobListFile.h"
#include "gui/documents/JobPresets.h"
#include "gui/jobs/JobPresetManager.h"
#include "support/document_test_support.h"
#include "support/joblist_test_support.h"
#include "support/run_support.h"

using namespace std::chrono_literals;

namespace {

// Walks wxWidgets' own list of top-level windows and returns the first one whose dynamic type fits
// T, or null. A window on which Destroy() was called can stay in that list until pending deletions
// are handled, so those are passed over. The caller gets no ownership.
template <class T>
T* findTopLevel()
{
    for (wxWindow* window : wxTopLevelWindows) {
        T* found = dynamic_cast<T*>(window);
        if (found != nullptr && !window->IsBeingDeleted()) {
            return found;
        }
    }
    return nullptr;
}

// A job list of a brightness job, a resize job and the pinned output job,
// with its preset manager; every test starts without a preset folder.
class PresetManagerTest : public JobListTest
{
protected:
    // The folder goes before the base class sets up, so nothing built there can meet presets left
    // by an earlier run that broke off.
    void SetUp() override
    {
        std::filesystem::remove_all(presetFolderPath());
        JobListTest::SetUp();
    }

    void TearDown() override
    {
        // The manager was built on m_jobs, so it goes before the base class takes down its own
        // part.
        if (m_manager != nullptr) {
            m_manager->Destroy();
        }
        JobListTest::TearDown();
        // The next test of the program finds the presets it makes itself.
        std::filesystem::remove_all(presetFolderPath());
    }

    // Puts brightness at index 0 and resize at index 1, the order the tests rely on when they
    // remove a job or compare types. The global brightness of 25 is the value the saving test
    // looks for in the file. A failing ASSERT in here leaves only this helper, not the test that
    // called it.
    void fillJobs()
    {
        startWorkspace();
        ASSERT_TRUE(m_jobs->appendNewJob(brightnessType, false));
        ASSERT_TRUE(m_jobs->appendNewJob(resizeType, false));
        JobSettings settings;
        settings.add("brightness", "25");
        m_jobs->getJobPage(0)->getGlobalPanel()->setSettings(settings);
        pumpEvents();
    }

    // Makes a fresh manager and drops the one before, so at most one is in use. The manager fills
    // its list from the folder when it is built, so presets a test expects to see must be written
    // before this call; a file added later stays unlisted.
    JobPresetManager* open()
    {
        if (m_manager != nullptr) {
            m_manager->Destroy();
        }
        m_manager = new JobPresetManager(m_jobs);
        return m_manager;
    }

    // A preset file written as the job list stands, under the path given
    // relative to the preset folder.
    std::string writePreset(const std::string& relative)
    {
        const std::string path = presetFolderPath() + "/" + relative;
        // Cuts the file name off, so that "kept/deep/c.qrj" first gets its folders kept/deep. The
        // file is then written past the manager, without a name being asked.
        makeDirs(path.substr(0, path.rfind('/')), 0700);
        EXPECT_TRUE(m_jobs->writeJobListFile(path, -1));
        return path;
    }

    std::vector<wxString> entries() const
    {
        std::vector<wxString> texts;
        for (unsigned i = 0; i < m_manager->getListBox()->GetCount(); ++i) {
            texts.push_back(m_manager->getListBox()->GetString(i));
        }
        return texts;
    }

    // The search minds case, so "Trip" does not find "trip". The index it gives is also what
    // presetPath, renamePreset and loadPreset take; a text not listed gives wxNOT_FOUND.
    int entryOf(const wxString& text) const { return m_manager->getListBox()->FindString(text, true); }

    void select(const wxString& text)
    {
        ASSERT_NE(entryOf(text), wxNOT_FOUND) << text;
        m_manager->getListBox()->SetSelection(entryOf(text));
        // SetSelection sends no event in wxWidgets, so the buttons have to be brought up to date
        // by hand, where a user's click would do it through the list box event.
        m_manager->updateButtons();
    }

    // Reads the file back with the program's own loader and gives the type ids in file order,
    // which shows both what was saved and that it can be loaded again.
    std::vector<std::string> typesInFile(const std::string& path) const
    {
        std::vector<JobDescription> jobs;
        EXPECT_TRUE(loadJobListFile(path, jobs)) << path;
        std::vector<std::string> types;
        for (const JobDescription& job : jobs) {
            types.push_back(job.typeId);
        }
        return types;
    }

    MessageBoxAnswers m_answers;
    JobPresetManager* m_manager = nullptr;
};

} // namespace

TEST(PresetFiles, NamesMapToFilesDirectlyInThePresetFolder)
{
    const std::string folder = presetFolderPath() + "/";
    // An empty file stands for a name that leaves nothing usable. Characters unfit for a file name
    // become one blank each, and blanks and leading dots at the ends go: "a**b" keeps two blanks
    // inside, while "../../etc/passwd" turns into ".. .. etc passwd" and ends as "etc passwd", so
    // it cannot climb out of the folder. Dots inside a name stay, as in "v1.2".
    const struct
    {
        const char* name;
        const char* file;
    } cases[] = {
        {"Holiday", "Holiday.qrj"},
        {"Trip/Best", "Trip Best.qrj"},
        {"a**b", "a  b.qrj"},
        {"say \"cheese\"", "say  cheese.qrj"},
        {"  spaced  ", "spaced.qrj"},
        {"v1.2", "v1.2.qrj"},
        {"it's", "it's.qrj"},
        {"C:\\film|<neg>?", "C  film  neg.qrj"},
        {"../../etc/passwd", "etc passwd.qrj"},
        {".hidden", "hidden.qrj"},
        {"Café crème", "Café crème.qrj"},
        {"..", ""},
        {"*?:", ""},
        {"   ", ""},
    };
    for (const auto& c : cases) {
        const std::string file = presetFile(wxString::FromUTF8(c.name));
        // A refused name has to give an empty path, not the bare folder, hence the choice here.
        EXPECT_EQ(file, c.file[0] == '\0' ? std::string() : folder + c.file) << c.name;
        // presetName is the way back from path to name. BeforeLast cuts at the last dot only, so
        // "v1.2.qrj" gives "v1.2" and not "v1".
        if (!file.empty()) {
            EXPECT_EQ(presetName(file), wxString::FromUTF8(c.file).BeforeLast('.')) << c.name;
        }
    }
}

TEST(PresetFiles, ListingWalksSubfoldersSkipsHiddenOnesAndNeverGoesRound)
{
    TempDir dir;
    const std::string root = dir.file("presets");
    // The empty entry makes the root itself before anything is put below it.
    for (const char* folder : {"", "/sub", "/sub/deeper", "/.hidden"}) {
        ASSERT_TRUE(makeDirs(root + folder, 0700));
    }
    // Only a, d and e should be found. The others fail by another extension, a leading dot, a
    // hidden folder above them, or something after the extension.
    for (const char* file : {"/a.qrj", "/b.qrs", "/.c.qrj", "/sub/d.qrj", "/sub/deeper/e.qrj", "/.hidden/f.qrj",
                             "/sub/g.qrj.bak"}) {
        // The content is no job list: the search goes by name and kind of file and leaves reading
        // to others.
        writeTextFile(root + file, "x");
    }
    // The link leads from sub/deeper back up to sub. A search that followed it would find d.qrj
    // again by a longer path, and again on each round.
    ASSERT_EQ(symlink((root + "/sub").c_str(), (root + "/sub/deeper/round").c_str()), 0);
    // A pipe with a fitting name must not be listed, since opening one for reading blocks until
    // someone writes to it.
    ASSERT_EQ(mkfifo((root + "/pipe.qrj").c_str(), 0600), 0);

    std::vector<std::string> top = findJobListFiles(root, false);
    EXPECT_EQ(top, std::vector<std::string>{root + "/a.qrj"});
    std::vector<std::string> all = findJobListFiles(root, true);
    // The order in which folders are walked is not promised here, so the result is sorted before
    // it is compared.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<std::string>{root + "/a.qrj", root + "/sub/d.qrj", root + "/sub/deeper/e.qrj"}));
    EXPECT_TRUE(findJobListFiles(dir.file("missing"), true).empty());
}

// As every listing of files: by name, numbers as numbers, case aside; a
// preset renamed takes its place among the others.
TEST_F(PresetManagerTest, PresetsAreListedInNameOrderAndARenamedOneMovesToItsPlace)
{
    fillJobs();
    // Compared byte by byte these would come as "Trip 9", "alpha", "trip 10", "trip 100", since
    // capitals sort before small letters. The list expected below differs from that, so it shows
    // that case is set aside.
    for (const char* name : {"trip 10", "Trip 9", "alpha", "trip 100"}) {
        writePreset(std::string(name) + ".qrj");
    }
    open();
    EXPECT_EQ(entries(), (std::vector<wxString>{"alpha", "Trip 9", "trip 10", "trip 100"}));
    select("alpha");
    // Answers are queued before the call, because the asking method runs its dialogs to the end
    // before it returns.
    m_answers.queueText("trip 50");
    m_manager->askRename(wxString());
    // 50 lies between 10 and 100 as a number, so the entry goes from the first place to the third.
    EXPECT_EQ(entries(), (std::vector<wxString>{"Trip 9", "trip 10", "trip 50", "trip 100"}));
}

TEST_F(PresetManagerTest, WithoutPresetsTheListIsEmptyAndOnlySavingAndCancelAreOffered)
{
    // No fillJobs here, so there are neither jobs nor presets.
    open();
    EXPECT_EQ(m_manager->GetTitle(), "Job preset manager");
    EXPECT_TRUE(entries().empty());
    EXPECT_FALSE(m_manager->getLoadButton()->IsEnabled());
    EXPECT_FALSE(m_manager->getRenameButton()->IsEnabled());
    EXPECT_FALSE(m_manager->getDeleteButton()->IsEnabled());
    EXPECT_TRUE(m_manager->getSaveNewButton()->IsEnabled());
    EXPECT_TRUE(m_manager->FindWindow(wxID_CANCEL)->IsEnabled());

    // Not even the pinned output job: nothing to save.
    m_manager->askSaveNew(wxString());
    EXPECT_EQ(m_answers.countWithCaption("Error"), 1u);
    EXPECT_EQ(m_answers.shown().back().message, "Your current job list is empty. Please add some jobs first.");
    // The refusal comes before a name is asked for, and neither opening the manager nor the
    // refused save creates the preset folder.
    EXPECT_TRUE(m_answers.textEntries().empty());
    EXPECT_FALSE(isDirectory(presetFolderPath()));
}

TEST_F(PresetManagerTest, ASavedPresetIsTheJobListFileOfTheGlobalSettingsListedByItsName)
{
    fillJobs();
    m_frame->addImages(1);
    JobPage* page = m_jobs->getJobPage(0);
    // Image 0 gets settings of its own, -50 against the global 25. The two differ so that the
    // value read back from the file tells which of them was saved.
    page->setOverride(0, true);
    JobSettings darker;
    darker.add("brightness", "-50");
    page->getImagePanel(0)->setSettings(darker);
    open();

    m_answers.queueText("Trip/Best");
    m_manager->askSaveNew(wxString());
    const std::string path = presetFolderPath() + "/Trip Best.qrj";
    EXPECT_EQ(m_frame->m_jobListFiles, (std::vector<std::pair<std::string, bool>>{{path, false}}));
    EXPECT_EQ(entries(), std::vector<wxString>{"Trip Best"});
    // The output job is saved along with the two added ones, as the last of the file.
    EXPECT_EQ(typesInFile(path), (std::vector<std::string>{"brightnessContrast", "resize", "output"}));
    std::vector<JobDescription> read;
    ASSERT_TRUE(loadJobListFile(path, read));
    EXPECT_EQ(*read[0].settings.find("brightness"), "25");
    struct stat folder;
    ASSERT_EQ(stat(presetFolderPath().c_str(), &folder), 0);
    // The folder is made by the save itself and is open to its owner alone; the mask leaves out
    // the file type bits of st_mode.
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    ASSERT_EQ(m_answers.textEntries().size(), 1u);
    EXPECT_EQ(m_answers.textEntries()[0].caption, "Preset name");
    EXPECT_EQ(m_answers.textEntries()[0].message, "");
}

TEST_F(PresetManagerTest, SavingUnderATakenNameAsksAndBlankNamesAreAskedAgain)
{
    fillJobs();
    writePreset("Trip Best.qrj");
    open();
    // The preset on disk holds three jobs and the list now two, so the types read back later show
    // whether the file was really overwritten.
    m_jobs->removeJob(1);
    pumpEvents();

    // No offers the name again with the text typed; Yes overwrites.
    m_answers.queueText("Trip/Best");
    m_answers.queueAnswer(wxID_NO);
    m_answers.queueText("Trip/Best");
    m_answers.queueAnswer(wxID_YES);
    m_manager->askSaveNew(wxString());
    EXPECT_EQ(m_answers.countWithCaption("Preset already exists"), 2u);
    ASSERT_EQ(m_answers.textEntries().size(), 2u);
    // What comes back is the text as typed, with its slash, and not the cleaned name "Trip Best"
    // under which the clash was found.
    EXPECT_EQ(m_answers.textEntries()[1].message, "Trip/Best");
    EXPECT_EQ(entries(), std::vector<wxString>{"Trip Best"});
    EXPECT_EQ(typesInFile(presetFolderPath() + "/Trip Best.qrj"), (std::vector<std::string>{"brightnessContrast", "output"}));

    // Cancel on the question stops; so does Cancel on the name.
    m_answers.queueText("Trip Best");
    m_answers.queueAnswer(wxID_CANCEL);
    m_manager->askSaveNew(wxString());
    // Each of these maps to no file name, so each brings an error and another question. The
    // cancelled name after them ends the loop.
    for (const char* blank : {"", "   ", ".."}) {
        m_answers.queueText(blank);
    }
    m_answers.queueTextCancel();
    m_manager->askSaveNew("offered");
    EXPECT_EQ(m_answers.countWithCaption("Error"), 3u);
    const std::vector<ShownMessage>& asked = m_answers.textEntries();
    // Two names from the overwriting, one before the cancelled question, three blank ones and the
    // cancelled one make seven. Index 3 is thus the first question of the last call, and index 6
    // the one asked after "..".
    ASSERT_EQ(asked.size(), 7u);
    EXPECT_EQ(asked[3].message, "offered");
    EXPECT_EQ(asked[6].message, "") << "asked again without a text";
    EXPECT_EQ(folderEntries(presetFolderPath()), std::vector<std::string>{"Trip Best.qrj"});
}

TEST_F(PresetManagerTest, RenamingMovesTheFileIntoThePresetFolderAndRefusesTakenNames)
{
    fillJobs();
    writePreset("a.qrj");
    writePreset("b.qrj");
    const std::string deep = writePreset("kept/deep/c.qrj");
    open();
    // Presets in subfolders are listed by their bare name, without the folders.
    EXPECT_EQ(entries(), (std::vector<wxString>{"a", "b", "c"}));

    select("a");
    // The first name belongs to another preset and the second is the entry's own; both count as
    // taken, so two errors come before the third name goes through.
    m_answers.queueText("b");
    m_answers.queueText("a");
    m_answers.queueText(wxString::FromUTF8("Café"));
    m_manager->askRename(wxString());
    EXPECT_EQ(m_answers.countWithCaption("Error"), 2u);
    EXPECT_EQ(m_answers.shown()[0].message, "Preset with given name already exists. Please choose another name.");
    ASSERT_EQ(m_answers.textEntries().size(), 3u);
    EXPECT_EQ(m_answers.textEntries()[0].message, "a") << "the entry's name is offered";
    EXPECT_EQ(m_answers.textEntries()[1].message, "b") << "then the text typed";
    EXPECT_EQ(entries(), (std::vector<wxString>{"b", "c", wxString::FromUTF8("Café")}));
    EXPECT_FALSE(fileExists(presetFolderPath() + "/a.qrj"));
    EXPECT_EQ(typesInFile(presetFolderPath() + "/Café.qrj"), (std::vector<std::string>{"brightnessContrast", "resize", "output"}));
    // The selection follows the renamed preset to its new place instead of staying at the old
    // index.
    EXPECT_EQ(m_manager->getListBox()->GetStringSelection(), wxString::FromUTF8("Café"));

    select("c");
    m_answers.queueText("c2");
    m_manager->askRename(wxString());
    // The file leaves kept/deep for the preset folder itself, and the path the manager keeps for
    // the entry has to change with it, or later loading and deleting would go to a file that is
    // gone.
    EXPECT_FALSE(fileExists(deep));
    EXPECT_TRUE(fileExists(presetFolderPath() + "/c2.qrj"));
    EXPECT_EQ(m_manager->presetPath(entryOf("c2")), presetFolderPath() + "/c2.qrj");
}

// A preset that took the new name after the name was found free stays, and
// the one renamed keeps its own.
TEST_F(PresetManagerTest, ARenameNeverReplacesAPresetThatTookTheName)
{
    fillJobs();
    writePreset("a.qrj");
    open();
    const std::string taken = presetFolderPath() + "/b.qrj";
    // Written after open(), so the manager's list knows nothing of b. Calling renamePreset
    // directly skips the question for a name, which leaves the move of the file itself to notice
    // the clash.
    writeTextFile(taken, "saved meanwhile");
    // Keeps log messages about the failed rename quiet until the end of the test.
    wxLogNull quiet;
    EXPECT_FALSE(m_manager->renamePreset(entryOf("a"), "b"));
    EXPECT_TRUE(readFile(taken) == "saved meanwhile") << "the preset that took the name was replaced";
    EXPECT_TRUE(fileExists(presetFolderPath() + "/a.qrj"));
    EXPECT_EQ(entries(), std::vector<wxString>{"a"});
}

TEST_F(PresetManagerTest, DeletingRemovesThePresetOnlyAfterYes)
{
    fillJobs();
    const std::string path = writePreset("Trip.qrj");
    open();
    for (int answer : {wxID_NO, wxID_CANCEL}) {
        select("Trip");
        m_answers.queueAnswer(answer);
        m_manager->askDelete();
        EXPECT_TRUE(fileExists(path));
        EXPECT_EQ(entries().size(), 1u);
    }
    // No new select() is needed: the entry is still there and selected after the Cancel of the
    // last round.
    m_answers.queueAnswer(wxID_YES);
    m_manager->askDelete();
    EXPECT_EQ(m_answers.countWithCaption("Confirm"), 3u);
    EXPECT_FALSE(fileExists(path));
    EXPECT_TRUE(entries().empty());
    // With the last entry gone nothing is selected, and the manager disables the button itself;
    // the test does not call updateButtons here.
    EXPECT_EQ(m_manager->getListBox()->GetSelection(), wxNOT_FOUND);
    EXPECT_FALSE(m_manager->getDeleteButton()->IsEnabled());
}

// One of more jobs than a list holds is listed with its limit.
TEST_F(PresetManagerTest, ADamagedPresetIsListedAsUnreadableAndCanOnlyBeRenamedOrDeleted)
{
    fillJobs();
    writePreset("good.qrj");
    ASSERT_TRUE(ensurePresetFolder());
    writeTextFile(presetFolderPath() + "/broken.qrj", "not a job list");
    writeTextFile(presetFolderPath() + "/empty.qrj", "");
    std::string jobs;
    // The comparison with <= writes one job more than maxJobsInFile, the smallest number that goes
    // over the limit.
    for (size_t i = 0; i <= maxJobsInFile; ++i) {
        jobs += "<job type=\"resize\"/>";
    }
    // Compressed and well formed, so that the number of jobs is the only thing left to object to,
    // unlike the two files above.
    writeTextFile(presetFolderPath() + "/long.qrj", compress("<preset><jobs>" + jobs + "</jobs></preset>"));
    open();
    EXPECT_EQ(entries(), (std::vector<wxString>{"broken (unreadable)", "empty (unreadable)", "good",
                                                "long (more than 64 jobs)"}));
    // The note in brackets is part of the entry's text, so it has to be given when selecting.
    select("long (more than 64 jobs)");
    EXPECT_FALSE(m_manager->getLoadButton()->IsEnabled());
    select("broken (unreadable)");
    EXPECT_FALSE(m_manager->getLoadButton()->IsEnabled());
    EXPECT_TRUE(m_manager->getRenameButton()->IsEnabled());
    EXPECT_TRUE(m_manager->getDeleteButton()->IsEnabled());
    select("good");
    EXPECT_TRUE(m_manager->getLoadButton()->IsEnabled());

    select("broken (unreadable)");
    m_answers.queueText("mended");
    m_manager->askRename(wxString());
    // The dialog offers the bare name. Were the note offered too, it would end up in the file
    // name.
    EXPECT_EQ(m_answers.textEntries()[0].message, "broken");
    // Renaming moves the file without mending it: the note stays, and the entry sorts by its new
    // name.
    EXPECT_EQ(entries(), (std::vector<wxString>{"empty (unreadable)", "good", "long (more than 64 jobs)",
                                                "mended (unreadable)"}));
    // Saved over, the preset reads again.
    m_answers.queueText("mended");
    m_answers.queueAnswer(wxID_YES);
    m_manager->askSaveNew(wxString());
    // The note has gone without the manager being opened again, so saving also refreshes what is
    // known of the entry.
    EXPECT_EQ(entries(), (std::vector<wxString>{"empty (unreadable)", "good", "long (more than 64 jobs)", "mended"}));
}

// The manager reads every preset each time it opens: one that the parser
// would decode past the checks (nested beyond its stack in UTF-16 or UTF-32,
// or bytes that are no UTF-8) is listed saying so, never read, and the good
// ones beside it still load.
TEST_F(PresetManagerTest, PresetsNotInUtf8AreListedSayingSoEachTimeTheManagerOpensAndTheOthersLoad)
{
    fillJobs();
    writePreset("a good.qrj");
    writePreset("z good.qrj");
    const struct
    {
        const char* name;
        // A std::string and not a character pointer, because text in UTF-16 or UTF-32 holds zero
        // bytes, at which a plain C string would end.
        std::string bytes;
    } bad[] = {
        // In name order, as the manager lists them.
        {"overlong", "<preset><jobs><job type=\"resize\"><w>\xC0\xBC</w></job></jobs></preset>"},
        {"utf16be declared", hiddenlyNested("preset", 300000, TextEncoding::utf16be, false, "UTF-16")},
        {"utf16le", hiddenlyNested("preset", 300000, TextEncoding::utf16le)},
        {"utf32le", hiddenlyNested("preset", 300000, TextEncoding::utf32le)},
    };
    // The expected entries grow along with the files written, so the two cannot drift apart. The
    // good presets are named to sort before and after the bad ones, which shows that a bad file
    // does not stop the reading of those behind it.
    std::vector<wxString> listed = {"a good"};
    for (const auto& preset : bad) {
        writeTextFile(presetFolderPath() + "/" + preset.name + ".qrj", compress(preset.bytes));
        listed.push_back(wxString(preset.name) + " (not in UTF-8)");
    }
    listed.push_back("z good");
    // The second round shows that the first opening left the files and the outcome as they were.
    for (int opening = 0; opening < 2; ++opening) {
        open();
        EXPECT_EQ(entries(), listed);
        for (const auto& preset : bad) {
            select(wxString(preset.name) + " (not in UTF-8)");
            EXPECT_FALSE(m_manager->getLoadButton()->IsEnabled()) << preset.name;
        }
        select("z good");
        EXPECT_TRUE(m_manager->getLoadButton()->IsEnabled());
    }
    // Emptied first, so that the brightness and resize jobs seen afterwards can only come from the
    // preset.
    m_jobs->removeAllJobs();
    pumpEvents();
    EXPECT_TRUE(m_manager->loadPreset(entryOf("z good")));
    EXPECT_EQ(types(), (std::vector<JobTypeIndex>{brightnessType, resizeType, outputType}));
}

TEST_F(PresetManagerTest, LoadingReadsThePresetIntoTheJobListAndEndsTheDialog)
{
    fillJobs();
    const std::string path = writePreset("Trip.qrj");
    // A second entry makes the selection matter: loading the wrong one would show in the path
    // recorded by the frame.
    writePreset("Other.qrj");
    m_jobs->removeAllJobs();
    pumpEvents();
    open();
    const struct
    {
        const char* how;
        std::function<void()> act;
    } ways[] = {
        {"the button",
         [this] {
             // The event is built by hand and sent through the control, so it takes the way of a
             // real click through the handlers bound to it.
             wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
             click.SetEventObject(m_manager->getLoadButton());
             m_manager->getLoadButton()->ProcessWindowEvent(click);
         }},
        {"a double click",
         [this] {
             wxCommandEvent click(wxEVT_LISTBOX_DCLICK, m_manager->getListBox()->GetId());
             click.SetEventObject(m_manager->getListBox());
             // A real list box event carries the index of the entry, so this one is given it too.
             click.SetInt(m_manager->getListBox()->GetSelection());
             m_manager->getListBox()->ProcessWindowEvent(click);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        m_frame->m_jobListFiles.clear();
        // ShowModal does not return until the dialog ends, so what is to happen inside is set up
        // beforehand: once the dialog is modal, the script selects the entry and acts.
        ModalScript script({{[this] { return m_manager->IsModal(); },
                             [this, &way] {
                                 select("Trip");
                                 way.act();
                             }}},
                           [this] { return m_manager; });
        EXPECT_EQ(m_manager->ShowModal(), wxID_OK);
        EXPECT_EQ(m_frame->m_jobListFiles, (std::vector<std::pair<std::string, bool>>{{path, false}}));
        // In the second round the list already holds these jobs. It still shows three and not
        // more, so loading replaces the jobs instead of adding to them.
        EXPECT_EQ(types(), (std::vector<JobTypeIndex>{brightnessType, resizeType, outputType}));
    }

    // A preset whose file went meanwhile loads nothing, and the dialog ends all the same.
    std::remove(path.c_str());
    ModalScript script({{[this] { return m_manager->IsModal(); },
                         [this] {
                             // The entry can still be selected after its file is gone, since the
                             // manager does not read the folder again between two showings.
                             select("Trip");
                             m_manager->load();
                         }}},
                       [this] { return m_manager; });
    EXPECT_EQ(m_manager->ShowModal(), wxID_OK);
    // The failed load leaves the jobs of the last good one in place.
    EXPECT_EQ(types(), (std::vector<JobTypeIndex>{brightnessType, resizeType, outputType}));
}

TEST_F(PresetManagerTest, TheNameFieldTakesThirtyTwoAsciiCharactersAtMostAndRefusesAPasteBeyond)
{
    open();
    std::unique_ptr<wxTextEntryDialog> dialog = m_manager->createNameDialog("Choose a name:", "");
    // Shown without being modal, so that the test keeps control and can type and look at the field
    // itself.
    dialog->Show();
    wxTextCtrl* field = findChild<wxTextCtrl>(dialog.get());
    ASSERT_NE(field, nullptr);
    field->SetFocus();
    // The simulator sends its keys to whatever window has the focus, so typing has to wait until
    // the field really has it.
    ASSERT_TRUE(pumpUntil([field] { return wxWindow::FindFocus() == field; }, 5s));
    wxUIActionSimulator keys;
    // 40 characters: 26 letters, ten digits and four capitals. The field keeps the letters and the
    // first six digits, which makes 32.
    keys.Text("abcdefghijklmnopqrstuvwxyz0123456789ABCD");
    ASSERT_TRUE(pumpUntil([field] { return field->GetValue().length() >= 32; }, 5s));
    // Reaching 32 characters does not prove that it stops there. The extra time lets the remaining
    // keys arrive before the text is compared.
    pumpFor(100ms);
    EXPECT_EQ(field->GetValue(), "abcdefghijklmnopqrstuvwxyz012345");
    // A paste that would go beyond is refused whole, not cut to what fits.
    field->SetValue("Holiday");
    field->SetInsertionPoint(3);
    // 7 characters are there and 26 would come, 33 in all and so just one too many. The text and
    // the insertion point both stay as they were.
    field->WriteText("abcdefghijklmnopqrstuvwxyz");
    pumpFor(20ms);
    EXPECT_EQ(field->GetValue(), "Holiday");
    EXPECT_EQ(field->GetInsertionPoint(), 3);

    // ChangeValue puts the text in without a text event, so it is left to Validate to turn down
    // the letter outside ASCII.
    field->ChangeValue(wxString::FromUTF8("Café"));
    EXPECT_FALSE(dialog->Validate());
    EXPECT_EQ(m_answers.shown().size(), 1u) << "the field says why";
    field->ChangeValue("Cafe");
    EXPECT_TRUE(dialog->Validate());
}

TEST_F(PresetManagerTest, ThePresetButtonOpensTheManagerOfItsJobListWindowModally)
{
    fillJobs();
    writePreset("Trip.qrj");
    // Looked up afresh each time instead of kept: the manager comes into being only through the
    // click and is deleted after closing.
    auto shownManager = [] { return findTopLevel<JobPresetManager>(); };
    size_t listed = 0;
    ModalScript script({{[&] { return shownManager() != nullptr && shownManager()->IsShown(); },
                         [&] {
                             // Noted while the dialog is open, since it can no longer be asked
                             // once the click has returned.
                             listed = shownManager()->getListBox()->GetCount();
                             EXPECT_EQ(shownManager()->GetParent(), m_jobs);
                             shownManager()->Close();
                         }}},
                       shownManager);
    wxBitmapButton* button = m_jobs->getPresetButton();
    EXPECT_EQ(button->GetToolTipText(), "Preset manager");
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    // Returns only after the script has closed the manager.
    button->ProcessWindowEvent(click);
    // The checks inside the script count only if it ran; without this the test could pass with no
    // dialog shown at all.
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(listed, 1u);
    // Deletion of a closed dialog may wait for the event loop, so events are handled until the
    // window is gone or five seconds have passed.
    EXPECT_TRUE(pumpUntil([&] { return shownManager() == nullptr; }, 5s)) << "the closed dialog goes";
}
