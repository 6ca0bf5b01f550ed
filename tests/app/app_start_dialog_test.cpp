// SPDX-License-Identifier: GPL-3.0-or-later
// How an empty main window begins: its start dialog opens a template, a
// preset or a recent file, refuses a recent file that is gone, and closing it
// without a choice closes only that window; the welcome dialog shows once per
// user and again from the Help menu.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/weakref.h>

#include "gui/dialogs/GettingStartedDialog.h"
#include "gui/dialogs/NewWorkspaceDialog.h"
#include "gui/dialogs/TemplateBtnPanel.h"
#include "gui/documents/JobListFile.h"
#include "gui/jobs/JobsPanel.h"
#include "support/app_test_support.h"
#include "support/encoded_documents.h"
#include "support/image_checks.h"

using namespace std::chrono_literals;

namespace {

// Chooses the tile of the page in the window's start dialog and clicks "Start".
void start(MainFrame* frame, int page, size_t tile)
{
    NewWorkspaceDialog* dialog = frame->getNewWorkspaceDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->getBook()->SetSelection(static_cast<size_t>(page));
    ASSERT_LT(tile, dialog->getTiles(page).size());
    dialog->getTiles(page)[tile]->select(true);
    dialog->updateStartButton();
    ASSERT_TRUE(click(dialog->getStartButton()));
    pumpFor(20ms);
}

class StartDialogTest : public testing::Test
{
protected:
    // The other tests count on a welcome already seen.
    ~StartDialogTest() override { wxConfigBase::Get()->Write("/GettingStartedDialog/Seen/welcome", 1L); }

    FramesCleanup m_cleanup;
    MessageBoxAnswers m_answers;
    TempDir m_dir;
};

// Counts the welcome dialogs shown and lets each show; a timer closes them.
class WelcomeWatch : public wxModalDialogHook
{
public:
    WelcomeWatch() { Register(); }
    int shown = 0;

protected:
    int Enter(wxDialog* dialog) override
    {
        if (dynamic_cast<GettingStartedDialog*>(dialog) != nullptr) {
            ++shown;
        }
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

GettingStartedDialog* shownWelcome()
{
    for (wxWindow* window : wxTopLevelWindows) {
        GettingStartedDialog* dialog = dynamic_cast<GettingStartedDialog*>(window);
        if (dialog != nullptr && dialog->IsModal()) {
            return dialog;
        }
    }
    return nullptr;
}

} // namespace

TEST_F(StartDialogTest, AnEmptyWindowOffersTheTemplatesAndBlankStartsTheWorkspace)
{
    MainFrame* frame = wxGetApp().getOrCreateMainFrame();
    NewWorkspaceDialog* dialog = frame->getNewWorkspaceDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_FALSE(frame->IsShown());
    EXPECT_EQ(dialog->GetTitle(), "Start new workspace");
    frame->showNewWorkspaceDialog();
    EXPECT_EQ(frame->getNewWorkspaceDialog(), dialog);

    wxWeakRef<NewWorkspaceDialog> gone(dialog);
    start(frame, 0, 0);
    EXPECT_TRUE(frame->isWorkspaceActive());
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(frame->getNewWorkspaceDialog(), nullptr);
    EXPECT_TRUE(pumpUntil([&] { return !gone; }, 5s));
    EXPECT_EQ(jobTypes(frame), (std::vector<std::string>{"output"}));
    EXPECT_TRUE(frame->getRecentFiles(RecentList::JobLists).empty());
}

// Each template opens with the panels of its job types holding every setting
// of its file as it stands, and a run of it over a photo writes the photo's
// result beside it, as a viewer shows both: a phone's portrait, stored turned
// with its EXIF orientation, is marked where it is seen.
TEST_F(StartDialogTest, EveryTemplateOpensWithItsSettingsAndWritesItsResultForAPhoto)
{
    enum Look { Any, Same, Gray, MarkedBottomRight };
    const struct
    {
        const char* name;
        const char* photo;
        const char* output;
        Look look;
        // Stored a quarter turn anticlockwise as a JPEG whose EXIF
        // orientation turns it back.
        bool turned;
    } cases[] = {{"blank", "coffee.png", "coffee-processed.png", Same, false},
                 {"convert-type", "astronaut.png", "astronaut-processed.jpg", Any, false},
                 {"resize", "motorcycle_left.png", "motorcycle_left-processed.png", Any, false},
                 {"watermark", "chelsea.png", "chelsea-processed.png", MarkedBottomRight, false},
                 {"watermark", "chelsea.png", "chelsea-processed.jpg", MarkedBottomRight, true},
                 {"photo-color", "coffee.png", "coffee-processed-000.png", Any, false},
                 {"photo-grayscale", "chelsea.png", "chelsea-processed-000.png", Gray, false},
                 {"negative-color", "astronaut.png", "astronaut-processed.png", Any, false},
                 {"negative-grayscale", "coffee.png", "coffee-processed.png", Gray, false},
                 {"film-color", "motorcycle_left.png", "motorcycle_left-processed.png", Any, false},
                 {"film-grayscale", "hubble_deep_field.jpg", "hubble_deep_field-processed.jpg", Gray, false}};
    const std::vector<std::string> templates = NewWorkspaceDialog::builtInTemplatePaths();
    ASSERT_EQ(templates.size(), 10u);
    std::set<size_t> run;
    for (const auto& c : cases) {
        size_t i = 0;
        while (i < templates.size() && wxFileName(fromUtf8(templates[i])).GetName() != c.name) {
            ++i;
        }
        ASSERT_LT(i, templates.size()) << c.name;
        run.insert(i);
        std::vector<JobDescription> jobs;
        ASSERT_TRUE(loadJobListFile(templates[i], jobs)) << c.name;
        ASSERT_FALSE(jobs.empty()) << c.name;
        EXPECT_EQ(jobs.back().typeId, "output") << c.name;
        // What draws, cuts or turns at a place or along a side of the photo
        // works on it as it is seen: the photo is put upright first.
        static const std::set<std::string> placing = {"canvas", "crop", "aspectCrop", "multiCropAuto", "trim",
                                                      "text",   "image", "vignette", "flip",     "mirror", "skew"};
        if (std::any_of(jobs.begin(), jobs.end(), [](const JobDescription& job) { return placing.count(job.typeId); })) {
            EXPECT_EQ(jobs.front().typeId, "orientAuto") << c.name;
        }

        MainFrame* frame = wxGetApp().getOrCreateMainFrame();
        start(frame, 0, i);
        JobsPanel* panel = frame->getJobsPanel();
        ASSERT_EQ(panel->getPageCount(), static_cast<int>(jobs.size())) << c.name;
        for (size_t j = 0; j < jobs.size(); ++j) {
            JobPage* page = panel->getJobPage(static_cast<int>(j));
            EXPECT_EQ(page->getTypeId(), jobs[j].typeId) << c.name;
            ASSERT_TRUE(page->hasGlobalPanel()) << c.name << " " << jobs[j].typeId;
            EXPECT_FALSE(page->getGlobalPanel()->getProcessors().empty()) << c.name << " " << jobs[j].typeId;
            JobSettings loaded;
            page->getGlobalPanel()->getSettings(loaded);
            for (const auto& setting : jobs[j].settings) {
                const wxString* value = loaded.find(setting.first);
                ASSERT_NE(value, nullptr) << c.name << " " << jobs[j].typeId << " lost " << setting.first;
                double held = 0.0, given = 0.0;
                if (parseRealSetting(*value, held) && parseRealSetting(setting.second, given)) {
                    EXPECT_EQ(held, given) << c.name << " " << jobs[j].typeId << " " << setting.first;
                } else {
                    EXPECT_EQ(*value, setting.second) << c.name << " " << jobs[j].typeId << " " << setting.first;
                }
            }
        }

        const std::string folder = m_dir.file(std::string(c.name) + (c.turned ? "-turned" : ""));
        ASSERT_TRUE(makeDirs(folder, 0700));
        std::string photo = folder + "/" + c.photo;
        std::filesystem::copy_file(testPhotoPath(c.photo), photo);
        if (c.turned) {
            Magick::Image stored(photo);
            stored.rotate(-90);
            photo = folder + "/" + toUtf8(wxFileName(fromUtf8(c.photo)).GetName()) + ".jpg";
            stored.write(photo);
            ASSERT_EQ(runCommand("exiftool -q -q -overwrite_original -Orientation#=6 '" + photo + "'"), 0);
        }
        frame->addImages(pathArray({photo}));
        frame->prepareProcessorManagers();
        ProcessorManager* manager = frame->getProcessorManagers().at(0);
        manager->process();
        EXPECT_EQ(manager->lastError(), "") << c.name;
        EXPECT_EQ(manager->writtenCount(), 1) << c.name;
        delete frame;

        // The photos' own damaged XMP packets are no fault of the run.
        Magick::Image before, after;
        before.quiet(true);
        after.quiet(true);
        before.read(photo);
        ASSERT_NO_THROW(after.read(folder + "/" + c.output)) << c.name;
        EXPECT_GT(after.columns(), 0u) << c.name;
        before.autoOrient();
        after.autoOrient();
        // What a JPEG's compression changes a second time.
        const double unchanged = c.turned ? 24.0 : 1.0;
        if (c.look == Same) {
            EXPECT_EQ(maxVisibleDifference(before, after), 0.0) << c.name;
        } else if (c.look == Gray) {
            EXPECT_TRUE(after.type() == Magick::GrayscaleType || after.type() == Magick::BilevelType) << c.name;
        } else if (c.look == MarkedBottomRight) {
            // The mark lies wholly inside the photo's corner: the top half
            // and the outermost rows and columns are untouched.
            const size_t w = before.columns(), h = before.rows(), edge = std::max<size_t>(w, h) / 100;
            const auto part = [](const Magick::Image& image, const Magick::Geometry& area) {
                Magick::Image copy(image);
                copy.crop(area);
                copy.page(Magick::Geometry(0, 0, 0, 0));
                return copy;
            };
            const Magick::Geometry mark(w / 2, h / 4, w / 2, h * 3 / 4);
            EXPECT_GT(maxVisibleDifference(part(before, mark), part(after, mark)), 50.0) << c.name;
            for (const Magick::Geometry& untouched :
                 {Magick::Geometry(w, h / 2, 0, 0), Magick::Geometry(edge, h, w - edge, 0),
                  Magick::Geometry(w, edge, 0, h - edge)}) {
                EXPECT_LE(maxVisibleDifference(part(before, untouched), part(after, untouched)), unchanged)
                    << c.name << " " << std::string(untouched);
            }
        }
    }
    EXPECT_EQ(run.size(), templates.size());
}

// A phone's photo of two prints, stored turned with its EXIF orientation:
// the templates that cut prints out number them in the order they are seen,
// left to right (the stored pixels have them the other way round), each
// the way up it is seen.
TEST_F(StartDialogTest, TheTemplatesThatCutPrintsOutNumberThemAsTheyAreSeen)
{
    // As seen: the cat, standing, at the left and lower; the coffee, lying,
    // at the right and higher.
    Magick::Image seen(Magick::Geometry(600, 450), Magick::Color("white"));
    const auto lay = [&seen](const char* photo, size_t width, size_t height, ssize_t x, ssize_t y) {
        Magick::Image print(testPhotoPath(photo));
        Magick::Geometry size(width, height);
        size.aspect(true);
        print.resize(size);
        seen.composite(print, x, y, Magick::OverCompositeOp);
    };
    lay("chelsea.png", 150, 175, 50, 200);
    lay("coffee.png", 200, 150, 350, 75);
    const std::vector<std::string> templates = NewWorkspaceDialog::builtInTemplatePaths();
    for (const char* name : {"photo-color", "photo-grayscale"}) {
        SCOPED_TRACE(name);
        const auto found = std::find_if(templates.begin(), templates.end(), [name](const std::string& path) {
            return wxFileName(fromUtf8(path)).GetName() == name;
        });
        ASSERT_NE(found, templates.end());
        const std::string folder = m_dir.file(name);
        ASSERT_TRUE(makeDirs(folder, 0700));
        const std::string photo = folder + "/prints.jpg";
        Magick::Image stored(seen);
        stored.rotate(-90);
        stored.quality(95);
        stored.write(photo);
        ASSERT_EQ(runCommand("exiftool -q -q -overwrite_original -Orientation#=6 '" + photo + "'"), 0);

        MainFrame* frame = wxGetApp().getOrCreateMainFrame();
        start(frame, 0, static_cast<size_t>(found - templates.begin()));
        frame->addImages(pathArray({photo}));
        frame->prepareProcessorManagers();
        ProcessorManager* manager = frame->getProcessorManagers().at(0);
        manager->process();
        EXPECT_EQ(manager->lastError(), "");
        EXPECT_EQ(manager->writtenCount(), 2);
        delete frame;

        // Each print as a viewer shows it: upright, the cat taller than wide.
        for (const auto& [index, standing] : {std::pair<const char*, bool>{"000", true}, {"001", false}}) {
            Magick::Image print;
            print.quiet(true);
            ASSERT_NO_THROW(print.read(folder + "/prints-processed-" + index + ".jpg")) << index;
            print.autoOrient();
            EXPECT_EQ(print.rows() > print.columns(), standing) << index << ": " << print.columns() << " x "
                                                                << print.rows();
        }
    }
}

TEST_F(StartDialogTest, APresetStartsTheWorkspaceWithItsJobs)
{
    const std::string folder = userDataDir() + "/job-presets";
    makeDirs(folder, 0700);
    JobDescription brightness;
    brightness.typeId = "brightnessContrast";
    JobDescription output;
    output.typeId = "output";
    const std::string preset = folder + "/Brighter.qrj";
    ASSERT_TRUE(saveJobListFile(preset, {brightness, output}, -1));

    MainFrame* frame = wxGetApp().getOrCreateMainFrame();
    ASSERT_EQ(frame->getNewWorkspaceDialog()->getTiles(1).size(), 1u);
    start(frame, 1, 0);
    EXPECT_EQ(jobTypes(frame), (std::vector<std::string>{"brightnessContrast", "output"}));
    EXPECT_TRUE(frame->getRecentFiles(RecentList::JobLists).empty());
    std::remove(preset.c_str());
}

TEST_F(StartDialogTest, ARecentWorkspaceOpensAndMovesToTheFrontOfItsList)
{
    MainFrame* first = wxGetApp().getOrCreateMainFrame();
    first->addImages(pathArray({writePhoto(m_dir, "a.png")}));
    const std::string older = m_dir.file("older.qrs");
    const std::string newer = m_dir.file("newer.qrs");
    ASSERT_TRUE(first->saveWorkspaceFile(older, true));
    ASSERT_TRUE(first->saveWorkspaceFile(newer, true));
    delete first;

    MainFrame* frame = wxGetApp().getOrCreateMainFrame();
    const std::vector<TemplateBtnPanel*>& tiles = frame->getNewWorkspaceDialog()->getTiles(2);
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_TRUE(tiles[1]->m_addToRecent);
    start(frame, 2, 1);
    EXPECT_EQ(frame->getWorkspacePath(), older);
    EXPECT_EQ(queuePaths(frame), (std::vector<std::string>{m_dir.file("a.png")}));
    EXPECT_EQ(frame->getRecentFiles(RecentList::Workspaces), (std::vector<std::string>{older, newer}));
}

TEST_F(StartDialogTest, ARecentFileThatIsGoneIsRefusedAndTheDialogStays)
{
    const std::string gone = m_dir.file("gone.qrj");
    wxConfigBase::Get()->Write("/RecentJobLists", fromUtf8(gone));
    MainFrame* frame = wxGetApp().getOrCreateMainFrame();
    start(frame, 2, 0);
    ASSERT_EQ(m_answers.countWithCaption("Error"), 1u);
    EXPECT_NE(m_answers.shown().back().message.find(fromUtf8(gone)), wxString::npos);
    ASSERT_NE(frame->getNewWorkspaceDialog(), nullptr);
    EXPECT_TRUE(frame->getNewWorkspaceDialog()->IsShown());
    EXPECT_FALSE(frame->isWorkspaceActive());
    EXPECT_EQ(wxGetApp().getFrames(), (std::vector<MainFrame*>{frame}));

    // The user can choose again.
    start(frame, 0, 0);
    EXPECT_TRUE(frame->isWorkspaceActive());
}

// A preset (the page shared with the templates) or a recent file that the
// parser would decode from UTF-16 or UTF-32, nested beyond what it survives,
// is refused unread, saying so, and none of its jobs is read.
TEST_F(StartDialogTest, AStartChoiceNotInUtf8IsRefusedSayingSo)
{
    const std::string presets = userDataDir() + "/job-presets";
    const struct
    {
        const char* name;
        int page;
        std::string path;
        const char* recentKey;
        std::string bytes;
    } cases[] = {
        {"preset", 1, presets + "/nested.qrj", nullptr, hiddenlyNested("preset", 300000, TextEncoding::utf16le)},
        {"recent job list", 2, m_dir.file("nested.qrj"), "/RecentJobLists",
         hiddenlyNested("preset", 300000, TextEncoding::utf16be, false, "UTF-16")},
        {"recent workspace", 2, m_dir.file("nested.qrs"), "/RecentWorkspaces",
         hiddenlyNested("workspace", 300000, TextEncoding::utf32le)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeDirs(presets, 0700);
        writeTextFile(c.path, compress(c.bytes));
        wxConfigBase::Get()->Write("/RecentJobLists", wxString());
        wxConfigBase::Get()->Write("/RecentWorkspaces", wxString());
        if (c.recentKey != nullptr) {
            wxConfigBase::Get()->Write(c.recentKey, fromUtf8(c.path));
        }
        const size_t before = m_answers.countWithCaption("Error");
        MainFrame* frame = wxGetApp().getOrCreateMainFrame();
        start(frame, c.page, 0);
        ASSERT_TRUE(pumpUntil([&] { return m_answers.countWithCaption("Error") > before; }, 30s));
        EXPECT_NE(m_answers.shown().back().message.find(fromUtf8(c.path) + ": The file is not in UTF-8"),
                  wxString::npos)
            << m_answers.shown().back().message;
        const std::vector<std::string> types = jobTypes(frame);
        EXPECT_EQ(std::count(types.begin(), types.end(), "resize"), 0);
        std::remove(c.path.c_str());
        delete frame;
    }
}

TEST_F(StartDialogTest, LeavingTheDialogWithoutAChoiceClosesOnlyItsOwnWindow)
{
    MainFrame* first = wxGetApp().getOrCreateMainFrame();
    first->addImages(pathArray({writePhoto(m_dir, "a.png")}));
    for (bool closeBox : {false, true}) {
        // "New workspace..." in a window with changes brings up another window.
        wxCommandEvent command(wxEVT_MENU, CommandIds::ID_NEW_WORKSPACE);
        first->ProcessWindowEvent(command);
        ASSERT_EQ(wxGetApp().getFrames().size(), 2u);
        MainFrame* second = wxGetApp().getFrames().back();
        wxWeakRef<MainFrame> closed(second);
        NewWorkspaceDialog* dialog = second->getNewWorkspaceDialog();
        ASSERT_NE(dialog, nullptr);
        if (closeBox) {
            dialog->Close();
        } else {
            click(buttonOf(dialog, wxID_CANCEL));
        }
        EXPECT_TRUE(pumpUntil([&] { return !closed; }, 5s)) << closeBox;
        EXPECT_EQ(wxGetApp().getFrames(), (std::vector<MainFrame*>{first}));
    }
    EXPECT_TRUE(first->isCommandEnabled(CommandIds::ID_ADD_JOBS));
    EXPECT_TRUE(first->appendJob(findJobType("brightnessContrast"), true));
    EXPECT_EQ(queuePaths(first).size(), 1u);
}

TEST_F(StartDialogTest, TheWelcomeShowsOncePerUserAndAgainFromTheHelpMenu)
{
    const wxString key = "/GettingStartedDialog/Seen/welcome";
    wxConfigBase::Get()->DeleteEntry(key);
    WelcomeWatch watch;
    // Closed once with its button, once with the window's close box.
    ModalScript script({{[] { return shownWelcome() != nullptr; }, [] { click(buttonOf(shownWelcome(), wxID_OK)); }},
                        {[] { return shownWelcome() != nullptr; }, [] { shownWelcome()->Close(); }}},
                       [] { return static_cast<wxDialog*>(shownWelcome()); });

    MainFrame* first = wxGetApp().getOrCreateMainFrame();
    first->addImages(pathArray({writePhoto(m_dir, "a.png")}));
    EXPECT_TRUE(pumpUntil([&] { return watch.shown == 1 && shownWelcome() == nullptr; }, 10s));
    EXPECT_EQ(wxConfigBase::Get()->ReadLong(key, 0), 1);

    MainFrame* second = wxGetApp().getOrCreateMainFrame();
    ASSERT_NE(second, first);
    second->addImages(pathArray({writePhoto(m_dir, "b.png")}));
    pumpFor(100ms);
    EXPECT_EQ(watch.shown, 1);

    wxConfigBase::Get()->DeleteEntry(key);
    wxCommandEvent welcome(wxEVT_MENU, CommandIds::ID_WELCOME);
    second->CallAfter([second, &welcome] { second->ProcessWindowEvent(welcome); });
    EXPECT_TRUE(pumpUntil([&] { return watch.shown == 2 && shownWelcome() == nullptr; }, 10s));
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(wxConfigBase::Get()->ReadLong(key, 0), 1);
}
