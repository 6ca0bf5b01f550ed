// SPDX-License-Identifier: GPL-3.0-or-later
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/modalhook.h>
#include <wx/stattext.h>
#include <wx/weakref.h>

#include "gui/base/LoaderPool.h"
#include "gui/controls/Flatbook.h"
#include "gui/controls/Thumbviewer.h"
#include "gui/preview/PreviewerPage.h"
#include "gui/run/Outputter.h"
#include "gui/run/ProcessDialog.h"
#include "gui/run/ProcessOutputDialog.h"
#include "main/platform.h"
#include "support/gui_wait.h"
#include "support/output_dialog_support.h"
#include "support/run_support.h"

using namespace std::chrono_literals;

namespace {

// Writes the image as "<input name><suffix>.png" into a folder for each
// suffix in turn (a suffix given twice writes that file twice); with a
// spoiled suffix, that file is then overwritten with bytes no reader takes.
class SuffixWriter : public Processor
{
public:
    // Joined to the file name with a slash by pathFor, so it is given without a trailing one.
    std::string folder;
    std::vector<std::string> suffixes;
    // Compared with each suffix in turn, so the empty default spoils nothing as long as no suffix
    // is itself empty.
    std::string spoiled;

    // The copy constructor takes the folder, the suffixes and the spoiled suffix along, so a clone
    // no longer depends on the writer it was made from.
    Processor* clone() const override { return new SuffixWriter(*this); }
    double weight() const override { return 0.5; }
    // The input's name enters without its extension: photo3.png with the suffix "-out" becomes
    // photo3-out.png in the folder. Two inputs that differ only in their extension would therefore
    // share their output names.
    std::string pathFor(const ProcessorManager& manager, const std::string& suffix) const
    {
        return folder + "/" + toUtf8(manager.inputFile().GetName()) + suffix + ".png";
    }
    void process(Image* image) override
    {
        for (const std::string& suffix : suffixes) {
            writeImage(image, pathFor(*manager(), suffix));
            if (suffix == spoiled) {
                // Comes after writeImage, so the file has already been written as an output when
                // its content goes. The temporary stream is closed at the end of the statement,
                // which puts the seven bytes on disk before the next suffix is handled.
                std::ofstream(pathFor(*manager(), suffix), std::ios::trunc) << "spoiled";
            }
        }
    }
};

// A run of the managers in a run dialog shown modeless. Once the run has
// ended, the body looks at its output dialog from inside that dialog's modal
// loop, which then ends as the user's close ends it.
class OutputRun : public wxModalDialogHook
{
public:
    // Does the whole run before it returns: it starts the dialog, pumps events, and comes back
    // once the body has looked or 60 seconds have passed. The body is thus called while the
    // OutputRun is still being constructed, so it must not use that variable, and what it captures
    // by reference has to be declared before the run.
    OutputRun(const std::vector<ProcessorManager*>& managers, std::function<void(ProcessOutputDialog*)> body)
        : m_dialog(new ProcessDialog(nullptr, {}, "Process", managers)), m_body(std::move(body))
    {
        // Registered before the click, so that Enter sees the output dialog however soon the run
        // ends.
        Register();
        m_dialog->Show();
        click(buttonOf(m_dialog, wxID_OK));
        // A run that never starts, or whose output dialog never opens, leaves m_looked false; the
        // wait then runs out and ended() tells the test.
        m_ended = pumpUntil([this] { return m_looked; }, 60s);
    }
    // Destroy puts off the deletion of a top-level window until the event loop is idle, so events
    // are pumped until the weak reference turns null. The wait for the loader workers then keeps
    // one test's loading out of the worker counts of the next.
    ~OutputRun() override
    {
        wxWeakRef<ProcessDialog> gone(m_dialog);
        m_dialog->Destroy();
        EXPECT_TRUE(pumpUntil([&] { return !gone; }, 10s));
        EXPECT_TRUE(pumpUntil([] { return LoaderQueue::runningWorkers() == 0; }, 30s));
    }
    bool ended() const { return m_ended; }

protected:
    // wxWidgets calls this for every dialog about to be shown modal. The parent check matters when
    // two runs are nested and both hooks are registered: each reacts to the outputs of its own run
    // dialog and leaves the other's alone. Returning wxID_NONE lets the dialog be shown as usual.
    int Enter(wxDialog* dialog) override
    {
        auto* outputs = dynamic_cast<ProcessOutputDialog*>(dialog);
        if (outputs != nullptr && outputs->GetParent() == m_dialog) {
            // Enter is called before the modal loop begins, so the look is queued on the output
            // dialog and handled by that loop once it runs.
            outputs->CallAfter([this, outputs] {
                EXPECT_TRUE(outputs->IsModal());
                // An ASSERT that fails in the body returns from the body alone. The lines below
                // still run, so the dialog is closed and the run is not left waiting for its
                // timeout.
                m_body(outputs);
                m_looked = true;
                // A body may have ended the modal loop itself, in which case there is nothing left
                // to close.
                if (outputs->IsModal()) {
                    outputs->Close();
                }
            });
        }
        return wxID_NONE;
    }

private:
    // A window is deleted through Destroy, as the destructor does, so this is a plain pointer and
    // not an owning one.
    ProcessDialog* m_dialog;
    std::function<void(ProcessOutputDialog*)> m_body;
    bool m_looked = false;
    bool m_ended = false;
};

// Both pictures of a page are there and its loading animation has stopped.
bool pictured(PreviewerPage* page)
{
    // A missing page counts as not pictured, so a wait can poll this before the page exists.
    return page != nullptr && page->getBeforeImage() != nullptr && page->getAfterImage() != nullptr &&
           !page->getLoadingAnimation()->IsShown();
}

// Goes through the page's children in order and takes the first static text found; a page without
// one gives an empty string, which no expected message equals.
wxString messageOf(wxWindow* page)
{
    for (wxWindow* child : page->GetChildren()) {
        if (wxStaticText* text = findChild<wxStaticText>(child)) {
            return text->GetLabel();
        }
    }
    return wxString();
}

std::string solidInput(const TempDir& dir, const std::string& name, const char* colour, size_t w = 60, size_t h = 40)
{
    const std::string path = dir.file(name);
    Magick::Image(Magick::Geometry(w, h), Magick::Color(colour)).write(path);
    // Set after the write, which itself stamps the file with the present time.
    setModificationAge(path, std::chrono::hours(1));
    return path;
}

class OutputDialogTest : public testing::Test
{
protected:
    // Creates the input file and its manager, and gives the manager the brightness step followed
    // by the writer. The returned pointer is borrowed: m_managers owns the manager, and the
    // pointer stays valid when the vector grows, because the vector holds unique_ptrs.
    ProcessorManager* input(const std::string& name, std::vector<std::string> suffixes, const char* colour = "gray",
                            const std::string& spoiled = std::string())
    {
        SuffixWriter writer;
        writer.folder = m_written.path();
        writer.suffixes = std::move(suffixes);
        writer.spoiled = spoiled;
        m_managers.emplace_back(new ProcessorManager(solidInput(m_inputs, name, colour)));
        // Brightness goes first, so the files written by the second step differ from the input and
        // a test can tell the before picture from the after picture.
        m_managers.back()->addProcessor(&m_brightness);
        m_managers.back()->addProcessor(&writer);
        return m_managers.back().get();
    }
    // Borrowed pointers in the order of the input() calls, which is also the order of the rows in
    // the dialog's input list. Inputs added later are not in a list already returned.
    std::vector<ProcessorManager*> managers() const
    {
        std::vector<ProcessorManager*> list;
        for (const std::unique_ptr<ProcessorManager>& manager : m_managers) {
            list.push_back(manager.get());
        }
        return list;
    }
    std::vector<wxString> pageTitles(ProcessOutputDialog* dialog) const
    {
        std::vector<wxString> titles;
        for (size_t k = 0; k < dialog->getBook()->GetPageCount(); ++k) {
            titles.push_back(dialog->getBook()->GetPageText(k));
        }
        return titles;
    }

    // Members end in reverse order: the managers first, then the folders their files lie in, and
    // the message box answers last.
    MessageBoxAnswers m_answers;
    BrightnessTestProcessor m_brightness;
    TempDir m_inputs;
    TempDir m_written;
    std::vector<std::unique_ptr<ProcessorManager>> m_managers;
};

} // namespace

TEST_F(OutputDialogTest, AfterARunOfFiftyImagesEveryWrittenFileIsListedWithItsPicture)
{
    // Filled in the order of the inputs, since the comparison with the listed outputs is by
    // position.
    std::vector<std::string> expected;
    for (int i = 0; i < 50; ++i) {
        ProcessorManager* manager = input("photo" + std::to_string(i) + ".png", {"-out"});
        expected.push_back(m_written.file("photo" + std::to_string(i) + "-out.png"));
        (void)manager;
    }
    const int limit = LoaderQueue::maxWorkersFor(usableCores());
    OutputRun run(managers(), [&](ProcessOutputDialog* dialog) {
        EXPECT_TRUE(dialog->IsShown());
        EXPECT_EQ(dialog->GetTitle(), "Your output images");
        ASSERT_EQ(dialog->getThumbviewer()->getItemCount(), 50);

        int most = 0;
        // Does two things at each poll: it notes the highest number of registered workers so far,
        // and it tells whether all fifty thumbnails and the first page's pictures are there. The
        // count comes first, so that it is taken even when a missing thumbnail ends the poll
        // early.
        const auto thumbnailsDone = [&] {
            most = std::max(most, LoaderQueue::registeredWorkers());
            for (int i = 0; i < 50; ++i) {
                if (!dialog->getThumbviewer()->getThumbnail(i).IsOk()) {
                    return false;
                }
            }
            return pictured(dialog->getOutputPage(0));
        };
        ASSERT_TRUE(pumpUntil(thumbnailsDone, 60s));
        EXPECT_LE(most, limit);
        EXPECT_EQ(dialog->getInputList()->GetFirstSelected(), 0);
        // The picture is the output, the before picture the input.
        PreviewerPage* page = dialog->getOutputPage(0);
        EXPECT_LE(maxChannelDifference(page->getAfterImage()->magick(), Magick::Image(expected[0])), 1.0);
        EXPECT_EQ(maxChannelDifference(page->getBeforeImage()->magick(), Magick::Image(m_managers[0]->inputPath())), 0.0);

        EXPECT_EQ(listedOutputs(dialog), expected);
        // Listing the outputs leaves the last input selected, so page 0 now belongs to photo49.png
        // and its pictures have to be waited for anew.
        ASSERT_TRUE(pumpUntil([&] { return pictured(dialog->getOutputPage(0)); }, 30s)) << "the last input's page";
        EXPECT_EQ(shownOutput(dialog, 0), expected.back());
    });
    EXPECT_TRUE(run.ended());
}

TEST_F(OutputDialogTest, PagesFollowTheUniqueOutputsOfTheSelectedInput)
{
    input("one.png", {"-a"});
    input("three.png", {"-a", "-b", "-c"});
    input("twice.png", {"-a", "-a"});
    // Only a repeat that directly follows its twin is dropped. "-a", "-a" gives one page, whereas
    // "-a", "-b", "-a" gives three, the last showing between-a.png again.
    input("between.png", {"-a", "-b", "-a"});
    input("none.png", {});
    OutputRun run(managers(), [&](ProcessOutputDialog* dialog) {
        wxListView* inputs = dialog->getInputList();
        EXPECT_EQ(inputs->GetItemText(1), "three");

        // An input without outputs still has one page titled "Output", which carries a message in
        // place of pictures.
        const struct
        {
            long item;
            std::vector<wxString> titles;
        } cases[] = {{0, {"Output"}},
                     {1, {"Output", "Output 2", "Output 3"}},
                     {2, {"Output"}},
                     {3, {"Output", "Output 2", "Output 3"}},
                     {4, {"Output"}}};
        for (const auto& c : cases) {
            inputs->Select(c.item);
            EXPECT_EQ(pageTitles(dialog), c.titles) << c.item;
        }
        // The loop ended on row 4, so these checks look at the input without outputs.
        EXPECT_EQ(shownOutput(dialog, 0), "") << "no outputs";
        EXPECT_EQ(messageOf(dialog->getBook()->GetPage(0)), "You have no outputs for this image");
        EXPECT_EQ(findChild<wxButton>(dialog->getBook()->GetPage(0)), nullptr);

        inputs->Select(3);
        EXPECT_EQ(shownOutput(dialog, 2), m_written.file("between-a.png"));
        // Row 3 has three pages and row 0 has one. With index 2 chosen before the change, the
        // selection has to fall back to index 0.
        dialog->getBook()->SetSelection(2);
        inputs->Select(0);
        EXPECT_EQ(dialog->getBook()->GetSelection(), 0) << "page 3 of 3 had no counterpart";

        inputs->Select(inputs->GetFirstSelected(), false);
        EXPECT_EQ(pageTitles(dialog), std::vector<wxString>{"Output"});
        EXPECT_EQ(messageOf(dialog->getBook()->GetPage(0)), "No image selected");
    });
    EXPECT_TRUE(run.ended());
}

TEST_F(OutputDialogTest, AnUnreadableOutputKeepsLoadingWhileTheOtherPagesShowTheirPictures)
{
    input("input.png", {"-good", "-bad"}, "gray", "-bad");
    OutputRun run(managers(), [&](ProcessOutputDialog* dialog) {
        ASSERT_TRUE(pumpUntil([&] { return pictured(dialog->getOutputPage(0)); }, 30s));
        // Once the workers have ended, pumpEvents hands over what they posted. Without both steps,
        // a missing picture could merely be a late one.
        ASSERT_TRUE(pumpUntil([] { return LoaderQueue::runningWorkers() == 0; }, 30s));
        pumpEvents();
        PreviewerPage* bad = dialog->getOutputPage(1);
        EXPECT_EQ(bad->getAfterImage(), nullptr);
        EXPECT_EQ(bad->getState(), PreviewerPage::StateMessage);
        EXPECT_TRUE(bad->getLoadingAnimation()->IsShown());
    });
    EXPECT_TRUE(run.ended());
}

TEST_F(OutputDialogTest, OpenFolderAndOpenImageGoThroughTheDesktopsOpener)
{
    input("input.png", {"-a", "-b"});
    OutputRun run(managers(), [&](ProcessOutputDialog* dialog) {

        TempDir bin;
        const std::string opened = bin.file("opened");
        writeTextFile(bin.file("xdg-open"), "#!/bin/sh\necho \"$@\" > '" + opened + "'\n");
        chmod(bin.file("xdg-open").c_str(), 0755);
        const wxString oldPath = wxGetenv("PATH");
        // The folder goes in front of the old path, so this xdg-open is found before the desktop's
        // own, while other commands are still found.
        wxSetEnv("PATH", fromUtf8(bin.path()) + ":" + oldPath);
        dialog->getBook()->SetSelection(1);
        wxWindow* page = dialog->getBook()->GetPage(1);
        const struct
        {
            const char* label;
            std::string expected;
        } cases[] = {{"Open image", m_written.file("input-b.png")}, {"Open folder", m_written.path()}};
        for (const auto& c : cases) {
            // Removed before each click, so that the wait cannot be met by what the previous
            // button left.
            std::remove(opened.c_str());
            wxButton* button = nullptr;
            for (wxWindow* child : page->GetChildren()) {
                auto* candidate = dynamic_cast<wxButton*>(child);
                button = candidate != nullptr && candidate->GetLabel() == c.label ? candidate : button;
            }
            ASSERT_TRUE(click(button)) << c.label;
            // The shell creates the file before echo fills it, so existence alone would be too
            // early to read it.
            EXPECT_TRUE(pumpUntil([&] { return fileExists(opened) && !readFile(opened).empty(); }, 10s)) << c.label;
            EXPECT_EQ(readFile(opened), c.expected + "\n") << c.label;
        }
        // Past the last output nothing opens.
        std::remove(opened.c_str());
        // The input has two outputs, with indices 0 and 1, so index 2 is the first one past the
        // end.
        dialog->openImage(0, 2);
        // That nothing happens cannot be waited for, so an opener started by mistake gets a moment
        // to leave its file.
        pumpFor(100ms);
        EXPECT_FALSE(fileExists(opened));
        wxSetEnv("PATH", oldPath);
    });
    EXPECT_TRUE(run.ended());
}

TEST_F(OutputDialogTest, ClosingTheDialogWhileLargePicturesLoadDeliversNothingToIt)
{
    for (int i = 0; i < 2; ++i) {
        // Built without input(), which has no parameter for the size: at 2500 x 2500 a picture
        // takes long enough to read for the close to overtake it.
        m_managers.emplace_back(
            new ProcessorManager(solidInput(m_inputs, "big" + std::to_string(i) + ".png", "gray", 2500, 2500)));
        SuffixWriter writer;
        writer.folder = m_written.path();
        writer.suffixes = {"-a", "-b"};
        m_managers.back()->addProcessor(&writer);
    }
    wxWeakRef<ProcessOutputDialog> dialog;
    OutputRun run(managers(), [&](ProcessOutputDialog* shown) {
        dialog = shown;
        // The pictures of the first input may be read by now: those of the
        // second are asked for here, and the close follows at once, before
        // a worker can have read a whole one.
        shown->getInputList()->Select(1);
        // Shows that loading is under way when the body returns and the dialog is closed right
        // after it.
        EXPECT_GT(LoaderQueue::registeredWorkers(), 0);
    });
    ASSERT_TRUE(run.ended());
    ASSERT_TRUE(pumpUntil([&] { return !dialog; }, 10s));
    // Bounded only to catch a worker that never ends: each still reads a
    // whole picture, which a machine busy with other tests makes slow.
    EXPECT_TRUE(pumpUntil([] { return LoaderQueue::runningWorkers() == 0; }, 180s));
    // Handles what the workers posted after the dialog had gone; a delivery to the deleted window
    // would show here.
    pumpEvents();
}

TEST_F(OutputDialogTest, TwoDialogsShareThePoolAndEachGetsItsOwnPictures)
{
    input("red.png", {"-out"}, "red");
    std::vector<std::unique_ptr<ProcessorManager>> first;
    // Moves the red manager out of the fixture, so that managers() returns just the blue one for
    // the second run. The list is declared before both runs and so outlives them.
    first.swap(m_managers);
    input("blue.png", {"-out"}, "blue");
    std::vector<ProcessorManager*> firstList = {first.front().get()};

    const int limit = LoaderQueue::maxWorkersFor(usableCores());
    int most = 0;
    Magick::ColorRGB redShown;
    Magick::ColorRGB blueShown;
    // The second run's outputs open over the first's.
    OutputRun red(firstList, [&](ProcessOutputDialog* redOutputs) {
        // Built inside the first body, so this run starts, shows its outputs and closes them while
        // the first output dialog is still in its modal loop. Both dialogs therefore load their
        // pictures at the same time.
        OutputRun blue(managers(), [&](ProcessOutputDialog* blueOutputs) {
            ASSERT_TRUE(pumpUntil(
                [&] {
                    most = std::max(most, LoaderQueue::registeredWorkers());
                    return pictured(redOutputs->getOutputPage(0)) && pictured(blueOutputs->getOutputPage(0));
                },
                30s));
            // The colours are copied out because both dialogs are gone when they are checked. The
            // before pictures are used, as they show the inputs without the brightness step.
            redShown = redOutputs->getOutputPage(0)->getBeforeImage()->magick().pixelColor(5, 5);
            blueShown = blueOutputs->getOutputPage(0)->getBeforeImage()->magick().pixelColor(5, 5);
        });
        EXPECT_TRUE(blue.ended());
    });
    ASSERT_TRUE(red.ended());
    EXPECT_LE(most, limit);
    EXPECT_GT(redShown.red(), 0.9);
    EXPECT_LT(redShown.blue(), 0.1);
    EXPECT_GT(blueShown.blue(), 0.9);
    EXPECT_LT(blueShown.red(), 0.1);
}

TEST_F(OutputDialogTest, PicturesAreReducedToAThousandWindowPixelsAtTheScreensScale)
{
    const std::string wide = solidInput(m_inputs, "wide.png", "gray", 3000, 1500);
    const std::string small = solidInput(m_inputs, "small.png", "gray", 800, 600);
    writeTextFile(m_inputs.file("broken.png"), "no picture");
    // The longer side is limited to 1000 times the scale: 3000 x 1500 becomes 1000 x 500 at scale
    // 1 and 2000 x 1000 at scale 2. The 800 x 600 picture lies below both limits and keeps its
    // size, as nothing is enlarged.
    const struct
    {
        std::string path;
        double scale;
        size_t width;
        size_t height;
    } cases[] = {{wide, 1.0, 1000, 500}, {wide, 2.0, 2000, 1000}, {small, 1.0, 800, 600}, {small, 2.0, 800, 600}};
    for (const auto& c : cases) {
        const std::shared_ptr<Image> image = ProcessOutputDialog::readPreview(c.path, c.scale);
        ASSERT_NE(image, nullptr) << c.path;
        EXPECT_EQ(image->magick().columns(), c.width) << c.path << " " << c.scale;
        EXPECT_EQ(image->magick().rows(), c.height) << c.path << " " << c.scale;
    }
    // A file that cannot be decoded and one that does not exist both give null; neither lets an
    // exception out.
    EXPECT_EQ(ProcessOutputDialog::readPreview(m_inputs.file("broken.png"), 1.0), nullptr);
    EXPECT_EQ(ProcessOutputDialog::readPreview(m_inputs.file("missing.png"), 1.0), nullptr);
}

TEST_F(OutputDialogTest, OnScreenTheDialogShowsTheThumbnailsTheTabsAndThePictures)
{
    for (const char* colour : {"red", "lime", "blue"}) {
        input(std::string(colour) + ".png", {"-a", "-b"}, colour);
    }
    OutputRun run(managers(), [&](ProcessOutputDialog* dialog) {
        // The grab takes the window as it stands, so the pictures of the first page and the third
        // thumbnail must be there before it.
        ASSERT_TRUE(pumpUntil([&] { return pictured(dialog->getOutputPage(0)) &&
                                           dialog->getThumbviewer()->getThumbnail(2).IsOk(); }, 30s));
        const wxImage screen = grabWindow(dialog);
        const PictureStatistics stats = pictureStatistics(screen);
        // Both are lower limits: an empty or evenly coloured window has few colours and little
        // spread, while the exact figures vary with fonts and theme.
        EXPECT_GT(stats.colours, 30u);
        EXPECT_GT(stats.greySpread, 15.0);
    });
    EXPECT_TRUE(run.ended());
}
