// SPDX-License-Identifier: GPL-3.0-or-later
#include <chrono>
#include <map>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dir.h>
#include <wx/weakref.h>

#include "gui/controls/HistogramGraph.h"
#include "gui/preview/PreviewerPanel.h"
#include "gui/preview/PreviewerZoomDialog.h"
#include "gui/run/InterimProcessDialog.h"
#include "processors/brightness_contrast.h"
#include "processors/delete.h"
#include "processors/move.h"
#include "processors/output.h"
#include "support/gui_wait.h"
#include "support/operation_test_support.h"
#include "support/preview_owner_stub.h"
#include "support/run_support.h"

using namespace std::chrono_literals;

namespace {

// Appends its letter to the image's "steps" property, so that the result
// tells which processors ran, in which order; may split the image.
class StepTag : public Processor
{
public:
    std::string letter;
    // Number of children that process adds; with 0 its loop does not run and the image itself
    // remains the only leaf.
    int split = 0;

    explicit StepTag(const std::string& tag, int pieces = 0) : letter(tag), split(pieces) {}
    // The implicit copy constructor carries letter and split over, so a clone tags and splits just
    // as its source does. A field added here needs to be copyable in the same way.
    Processor* clone() const override { return new StepTag(*this); }
    double weight() const override { return 1.0; }
    void process(Image* image) override
    {
        Magick::Image& magick = image->magick();
        // Reads the old value and writes it back with the letter at the end: a new image has no
        // such property and yields "A", the next tag "1" makes it "A1". This comes before the loop
        // so that the pieces inherit the letter too.
        magick.attribute("steps", magick.attribute("steps") + letter);
        for (int i = 0; i < split; ++i) {
            Magick::Image piece(magick);
            // Magick++ images share pixels until one is written to, so negating the piece leaves
            // the parent's pixels alone.
            piece.negate();
            Image child(piece);
            // The child lives on the stack for one pass of the loop, so this relies on addChild
            // not holding on to the pointer.
            image->addChild(&child);
        }
    }
};

std::string stepsOf(Image* image)
{
    return image->magick().attribute("steps");
}

// Every file under the folder with its bytes.
std::map<std::string, std::string> snapshot(const std::string& folder)
{
    // Keyed by path with the content as value, so two snapshots are equal only when no file was
    // added, removed, renamed or altered in between. Subfolders are searched as well, but a folder
    // gets no entry of its own.
    std::map<std::string, std::string> files;
    wxArrayString found;
    wxDir::GetAllFiles(fromUtf8(folder), &found, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    for (const wxString& path : found) {
        files[toUtf8(path)] = readFile(toUtf8(path));
    }
    return files;
}

// Drives the panel through a stub owner: select puts an image into the owner, job appends
// processors to its list, openHqPreview renders the before and after images, and zoom gives the
// resulting dialog or null. The panel reads the owner, which is declared before the frame and so
// outlives the windows.
class HqPreviewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The frame comes first because it is the panel's parent. As a child window the panel is
        // deleted by its parent, which is why m_panel is a plain pointer.
        m_frame.reset(new TestFrame(wxSize(900, 700)));
        m_panel = new PreviewerPanel(m_frame->frame(), &m_owner, wxID_ANY);
        m_frame->fill(m_panel);
    }
    void TearDown() override
    {
        // Aborting first keeps the wait below short. The frame is taken down only after both
        // worker counters have dropped to 0, since events that workers post need their windows to
        // exist; if 30 s pass without that, the test fails but still cleans up.
        m_panel->abortRendering();
        EXPECT_TRUE(pumpUntil(
            [] { return PreviewerPanel::runningWorkers() == 0 && HistogramGraph::runningWorkers() == 0; }, 30s));
        m_frame.reset();
        pumpFor(20ms);
    }

    ProcessorManager* select(size_t width = 60, size_t height = 40)
    {
        const std::string path = m_dir.file("input.png");
        gradientImage(width, height).write(path);
        setModificationAge(path, std::chrono::hours(1));
        ProcessorManager* manager = m_owner.addImage(path);
        // The new manager is the last in the list, so size - 1 is its index; -1 stands for no
        // selection.
        m_owner.selected = static_cast<int>(m_owner.managers.size()) - 1;
        return manager;
    }
    template <class P>
    P* job(P* processor)
    {
        // The list holds the very object that is returned, so a test can go on changing a
        // processor's settings between two previews. The caller must not delete it.
        m_owner.jobs.emplace_back(processor);
        return processor;
    }
    PreviewerZoomDialog* zoom() const { return m_panel->getZoomDialog(); }

    TempDir m_dir;
    StubPreviewerOwner m_owner;
    std::unique_ptr<TestFrame> m_frame;
    PreviewerPanel* m_panel = nullptr;
    MessageBoxAnswers m_answers;
};

} // namespace

TEST_F(HqPreviewTest, WithoutASelectionNothingOpensAndAnEarlierZoomDialogGoes)
{
    select();
    job(new StepTag("A"));
    ASSERT_TRUE(m_panel->openHqPreview());
    // A weak reference turns null when the window is destroyed, whereas a plain pointer would
    // dangle and could not be tested.
    wxWeakRef<PreviewerZoomDialog> first(zoom());
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->IsShown());
    EXPECT_EQ(first->GetTitle(), "HQ preview");

    m_owner.selected = -1;
    EXPECT_FALSE(m_panel->openHqPreview());
    // The panel forgets the dialog at once, but the window itself may go only when the event loop
    // runs, hence the pumping.
    EXPECT_TRUE(pumpUntil([&] { return !first; }, 5s));
    EXPECT_EQ(zoom(), nullptr);
    EXPECT_TRUE(m_answers.shown().empty());
}

TEST_F(HqPreviewTest, TheStepRangeAndFinalFlagsCutTheChainAsThePreviewDoes)
{
    // Initialization, A, the seven processors of one job, then C.
    select();
    // The steps are numbered from 0 for the initialization, so A is step 1, the tags 1 to 7 are
    // steps 2 to 8 and C is step 9. The range 2, 7 therefore covers exactly the seven digits.
    job(new StepTag("A"));
    for (int i = 1; i <= 7; ++i) {
        job(new StepTag(std::to_string(i)));
    }
    job(new StepTag("C"));
    const struct
    {
        // A range may start beyond the chain: with first = 20 no step is left to cut off, and both
        // images show the complete "A1234567C".
        int first;
        int count;
        // True gives the image as it enters the range, so "A" for a range starting at 2; false
        // gives the image before any job, with no letters.
        bool finalBefore;
        // True runs the chain to its end, C included; false stops after step first + count - 1,
        // which is 8 for the range 2, 7.
        bool finalAfter;
        const char* before;
        const char* after;
    } cases[] = {
        {2, 7, false, true, "", "A1234567C"},  {2, 7, false, false, "", "A1234567"},
        {2, 7, true, true, "A", "A1234567C"},  {2, 7, true, false, "A", "A1234567"},
        {1, 1, true, false, "", "A"},          {0, 1, true, false, "", ""},
        {20, 1, true, false, "A1234567C", "A1234567C"},
    };
    for (const auto& c : cases) {
        m_panel->setStepRange(c.first, c.count);
        m_panel->setFinalBefore(c.finalBefore);
        m_panel->setFinalAfter(c.finalAfter);
        ASSERT_TRUE(m_panel->openHqPreview());
        ASSERT_NE(zoom(), nullptr) << c.first;
        EXPECT_EQ(stepsOf(zoom()->getBeforeImages().front().get()), c.before) << c.first << c.finalBefore;
        EXPECT_EQ(stepsOf(zoom()->getAfterImages().front().get()), c.after) << c.first << c.finalAfter;
    }
}

TEST_F(HqPreviewTest, AJobListThatSplitsTheImageOffersEveryAfterLeaf)
{
    select();
    job(new StepTag("S", 2));
    ASSERT_TRUE(m_panel->openHqPreview());
    ASSERT_NE(zoom(), nullptr);
    // The parent stops being a leaf once it has children, so the two pieces are counted and it is
    // not; index 1 is then the last one that can be shown.
    EXPECT_EQ(zoom()->getAfterImages().size(), 2u);
    EXPECT_TRUE(zoom()->getNextButton()->IsShown());
    EXPECT_TRUE(zoom()->showImage(1));
}

TEST_F(HqPreviewTest, NothingToShowSaysSoAndTheHqButtonOpensThePreview)
{
    ProcessorManager* manager = select();
    writeTextFile(manager->inputPath(), "no picture");
    setModificationAge(manager->inputPath(), std::chrono::hours(1));
    job(new StepTag("A"));
    // True does not promise a dialog: here the file cannot be decoded, the call still returns
    // true, and the message box tells the user. Only zoom() shows whether a dialog exists.
    ASSERT_TRUE(m_panel->openHqPreview());
    EXPECT_EQ(zoom(), nullptr);
    ASSERT_EQ(m_answers.shown().size(), 1u);
    EXPECT_EQ(m_answers.shown()[0].message, "Error: No images to show");
    EXPECT_EQ(m_answers.shown()[0].caption, "Message");

    // The same manager and path are used again, so the picture can appear only if the file is read
    // anew.
    gradientImage(60, 40).write(manager->inputPath());
    setModificationAge(manager->inputPath(), std::chrono::hours(1));
    wxButton* button = findChild<wxButton>(m_panel->getHqPanel());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetLabel(), "HQ preview");
    ASSERT_TRUE(click(button));
    EXPECT_NE(zoom(), nullptr);
}

TEST_F(HqPreviewTest, AnOutputAMoveAndADeleteJobLeaveTheFolderAsItWas)
{
    ProcessorManager* manager = select(120, 80);
    BrightnessContrastProcessor* brightness = job(new BrightnessContrastProcessor);
    brightness->brightness = 0.3;
    brightness->contrast = 0.2;
    // Output goes into the input's own folder and the move target lies below it, so anything
    // either job wrote would turn up in the snapshot.
    job(new OutputProcessor)->folder = m_dir.path();
    MoveProcessor* move = job(new MoveProcessor);
    move->folder = m_dir.file("moved");
    job(new DeleteProcessor);
    const std::map<std::string, std::string> before = snapshot(m_dir.path());

    ASSERT_TRUE(m_panel->openHqPreview());
    ASSERT_NE(zoom(), nullptr);
    EXPECT_EQ(snapshot(m_dir.path()), before);
    EXPECT_TRUE(fileExists(manager->inputPath()));

    // The after image is what a run of the same chain writes.
    TempDir written;
    // A separate run over the same file, with the same brightness processor and an output outside
    // m_dir. The move and delete jobs are left out, as they do not change the pixels.
    ProcessorManager run(manager->inputPath());
    run.addProcessor(brightness);
    OutputProcessor output;
    output.folder = written.path();
    run.addProcessor(&output);
    run.process();
    ASSERT_EQ(run.outputFiles().size(), 1u);
    const Magick::Image file(run.outputFiles().front());
    // Compared as a file holds it: in memory the values may lie beyond the channel range.
    const Magick::Image shown = asWritten(zoom()->getAfterImages().front()->magick(), written.file("shown.png"));
    EXPECT_LE(maxChannelDifference(shown, file), 1.0);
    // Guards the comparison above: had the processor changed nothing, the before image would match
    // the file as well.
    EXPECT_GT(maxChannelDifference(zoom()->getBeforeImages().front()->magick(), file), 10.0);
}

TEST_F(HqPreviewTest, CancellingAtAnyPointShowsNothingAndRemovesTheEarlierDialog)
{
    select(200, 150);
    SlowTestProcessor* slowBefore = job(new SlowTestProcessor);
    slowBefore->steps = 2000;
    slowBefore->stepTime = 2ms;
    SlowTestProcessor* slowAfter = job(new SlowTestProcessor);
    slowAfter->steps = 2000;
    slowAfter->stepTime = 2ms;
    // Step 1 is slowBefore and step 2 slowAfter, so the before image needs only the first and the
    // after image needs both.
    m_panel->setStepRange(2, 1);
    m_panel->setFinalBefore(true);

    // Where the cancel lands: at once, while the before image renders, while the after image renders.
    const struct
    {
        const char* when;
        // At 2 ms a step, 2000 steps keep the before image busy for about 4 s, while 2 steps let
        // it finish so that the after image gets its turn.
        int beforeSteps;
        // Tells when to press cancel. The list holds the manager of the before image at index 0
        // and that of the after image at index 1.
        std::function<bool(const std::vector<ProcessorManager*>&)> ready;
    } cases[] = {
        {"at once", 2000, [](const std::vector<ProcessorManager*>&) { return true; }},
        {"before", 2000, [](const std::vector<ProcessorManager*>& m) { return m[0]->isRunning(); }},
        {"after", 2, [](const std::vector<ProcessorManager*>& m) { return m[1]->isRunning(); }},
    };
    for (const auto& c : cases) {
        // Two short steps let a first preview succeed quickly, which supplies the earlier dialog
        // that the cancelled one has to remove.
        slowBefore->steps = 2;
        slowAfter->steps = 2;
        ASSERT_TRUE(m_panel->openHqPreview());
        wxWeakRef<PreviewerZoomDialog> earlier(zoom());
        ASSERT_TRUE(earlier);
        slowBefore->steps = c.beforeSteps;
        slowAfter->steps = 2000;

        std::chrono::steady_clock::time_point pressed;
        std::chrono::steady_clock::duration took{};
        m_owner.fullSizeRenderer = [&](const std::vector<ProcessorManager*>& list) {
            InterimProcessDialog dialog(nullptr, list);
            // Must be set up before ShowModal, which blocks until the dialog closes; the script
            // clicks from within that modal loop once ready holds.
            ModalScript script({{[&] { return c.ready(list); },
                                 [&] {
                                     pressed = std::chrono::steady_clock::now();
                                     EXPECT_TRUE(click(dialog.getCancelButton()));
                                 }}},
                               [&] { return &dialog; });
            const int code = dialog.ShowModal();
            took = std::chrono::steady_clock::now() - pressed;
            return code == wxID_OK;
        };
        ASSERT_TRUE(m_panel->openHqPreview()) << c.when;
        EXPECT_EQ(zoom(), nullptr) << c.when;
        EXPECT_TRUE(pumpUntil([&] { return !earlier; }, 5s)) << c.when;
        EXPECT_TRUE(m_answers.shown().empty()) << c.when;
        std::printf("cancel %s: returned after %ld ms\n", c.when,
                    static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
        // The renderer above captures locals of this pass by reference. Without putting the
        // default back, the first preview of the next pass would call it after those locals are
        // gone.
        m_owner.fullSizeRenderer = StubPreviewerOwner().fullSizeRenderer;
    }
}

TEST_F(HqPreviewTest, WhileARunHoldsTheManagersNothingIsRefilledOrShown)
{
    select();
    job(new StepTag("A"));
    m_owner.processing = true;
    EXPECT_FALSE(m_panel->openHqPreview());
    // The refusal comes before the managers are prepared, so a run in progress does not find them
    // altered.
    EXPECT_EQ(m_owner.prepareCalls, 0);
    EXPECT_EQ(zoom(), nullptr);
}
