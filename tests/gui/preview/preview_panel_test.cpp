// SPDX-License-Identifier: GPL-3.0-or-later
#include <atomic>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>
#include <wx/bookctrl.h>

#include "gui/preview/HistogramPanel.h"
#include "gui/preview/PreviewerModeSelector.h"
#include "gui/preview/PreviewerPage.h"
#include "gui/preview/PreviewerPanel.h"
#include "support/fixtures.h"
#include "support/gui_wait.h"
#include "support/preview_owner_stub.h"

namespace {

// What the test jobs of one test share: runs, concurrency, a gate that holds
// them inside their step, and the number of live job objects.
struct JobProbe
{
    // Counted as process() starts, so a run that is aborted while the gate holds it counts as
    // well.
    std::atomic<int> runs{0};
    std::atomic<int> active{0};
    std::atomic<int> maxActive{0};
    // Open by default, so a test that never touches the gate runs its jobs straight through. The
    // test's thread writes it while workers poll it, hence the atomic.
    std::atomic<bool> gateOpen{true};
    // While set, a closed gate holds an aborted run too, so that its report
    // comes only when the test lets it.
    std::atomic<bool> holdAborted{false};
    // Raised by both constructors and lowered by the destructor, so clones count beside the jobs
    // the test made.
    std::atomic<int> instances{0};
};

// A job whose effect is known: adds to red, negates, or splits the image.
class ProbeJob : public Processor
{
public:
    // In quantum units. The expected values compare it directly with redOf(), so 1000 here reads
    // back as 1000 where the quantum range is 65535.
    double addRed = 0.0;
    bool negate = false;
    int split = 0;

    // The optional counter tells single jobs apart, while the probe sums over all of them. Clones
    // copy both pointers, so a clone's run shows up on its template's counter.
    explicit ProbeJob(JobProbe* probe, std::atomic<int>* runs = nullptr) : m_probe(probe), m_runs(runs)
    {
        ++m_probe->instances;
    }
    // Written out because an implicit copy would not raise the instance count, while the
    // destructor would still lower it.
    ProbeJob(const ProbeJob& other)
        : Processor(other), addRed(other.addRed), negate(other.negate), split(other.split), m_probe(other.m_probe),
          m_runs(other.m_runs)
    {
        ++m_probe->instances;
    }
    ~ProbeJob() override { --m_probe->instances; }
    Processor* clone() const override { return new ProbeJob(*this); }
    double weight() const override { return 1.0; }
    void process(Image* image) override
    {
        ++m_probe->runs;
        if (m_runs != nullptr) {
            ++*m_runs;
        }
        // The increment returns the new level, so each thread holds its own figure even when two
        // enter together.
        const int now = ++m_probe->active;
        int seen = m_probe->maxActive;
        // Raises the maximum without a lock. A failed exchange reloads seen, so the loop ends once
        // the stored value is at least now: with threads at levels 1 and 2 the result is 2 in
        // either order.
        while (now > seen && !m_probe->maxActive.compare_exchange_weak(seen, now)) {
        }
        // A closed gate parks the worker here. An abort normally lets it through; with holdAborted
        // set, only opening the gate or clearing holdAborted does. The effects below are applied
        // even after an abort, so it is for the caller to drop the result.
        while (!m_probe->gateOpen && (!isAborted() || m_probe->holdAborted)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (negate) {
            image->magick().negate();
        }
        if (addRed != 0.0) {
            image->magick().quantumOperator(Magick::RedChannel, Magick::AddEvaluateOperator, addRed);
        }
        // Each pass copies the current picture into one more child, so split = 3 gives three
        // leaves and 0 leaves the image whole.
        for (int i = 0; i < split; ++i) {
            Image piece(image->magick());
            image->addChild(&piece);
        }
        --m_probe->active;
    }

private:
    // Neither pointer is owned. The probe must outlive every job and clone, since the destructor
    // writes to it.
    JobProbe* m_probe;
    std::atomic<int>* m_runs;
};

// The test images are solid, so one pixel speaks for the whole image. ColorRGB gives red as 0 to
// 1, which is scaled to 0 to 65535 here.
double redOf(Image* image)
{
    return Magick::ColorRGB(image->magick().pixelColor(1, 1)).red() * 65535.0;
}

// Member order matters: members are destroyed in reverse, so the jobs held by owner go while probe
// still exists, and the files in dir outlast both. The raw pointers are windows parented to the
// frame, which deletes them.
struct PanelFixture : public testing::Test
{
    TempDir dir;
    JobProbe probe;
    StubPreviewerOwner owner;
    std::unique_ptr<TestFrame> frame;
    PreviewerPanel* panel = nullptr;
    HistogramPanel* histogram = nullptr;

    void SetUp() override
    {
        frame.reset(new TestFrame(wxSize(900, 700)));
        panel = new PreviewerPanel(frame->frame(), &owner, wxID_ANY);
        histogram = new HistogramPanel(frame->frame());
        // Keeps the histogram 120 pixels high below the panel; -1 leaves the width to the sizer.
        histogram->SetMinSize(wxSize(-1, 120));
        owner.histogram = histogram;
        frame->frame()->GetSizer()->Add(histogram, 0, wxEXPAND);
        frame->fill(panel);
    }
    // The gate opens first, because a worker held with holdAborted set would not leave its job on
    // an abort and the wait would fail. Only when the renders have ended do the frame and then the
    // fixture's members go.
    void TearDown() override
    {
        probe.gateOpen = true;
        panel->abortRendering();
        EXPECT_TRUE(renderSettled());
        frame.reset();
        // Histogram workers are counted for the whole class, so they can be awaited after their
        // window is gone.
        EXPECT_TRUE(pumpUntil([] { return HistogramGraph::runningWorkers() == 0; }));
    }
    // All three conditions are needed: a pending restart means another batch is still to come, and
    // a worker may still be finishing when no batch is counted as running. Events are pumped while
    // waiting, so that this thread can handle what the workers report.
    [[nodiscard]] bool renderSettled()
    {
        return pumpUntil([this] {
            return panel->getRunningBatchCount() == 0 && !panel->isRestartPending() &&
                   PreviewerPanel::runningWorkers() == 0;
        });
    }
    // A solid 40 x 30 image of the colour, selected in the queue.
    ProcessorManager* selectImage(const char* colour, const std::string& name = "input.png")
    {
        // The manager is given a path, so the picture has to be on disk before addImage(). A test
        // that wants several images must pass different names, or the later one overwrites the
        // file.
        Magick::Image image(Magick::Geometry(40, 30), Magick::Color(colour));
        image.write(dir.file(name));
        ProcessorManager* manager = owner.addImage(dir.file(name));
        // The newest manager is the last one, so its index is the size less one.
        owner.selected = static_cast<int>(owner.managers.size()) - 1;
        return manager;
    }
    // The owner's list keeps the job; the returned pointer is borrowed, for changing the job's
    // effect before or between renders.
    ProbeJob* addJob(std::atomic<int>* runs = nullptr)
    {
        owner.jobs.emplace_back(new ProbeJob(&probe, runs));
        return static_cast<ProbeJob*>(owner.jobs.back().get());
    }
    // A failed ASSERT leaves only this helper, not the test that called it, so the test's own
    // checks still run afterwards.
    void renderAndWait()
    {
        panel->render();
        ASSERT_TRUE(renderSettled());
    }
    // The graph's own busy flag is checked together with the class-wide worker count, so neither a
    // request in hand nor a thread still running is missed.
    void histogramSettled()
    {
        HistogramGraph* graph = histogram->getGraph();
        ASSERT_TRUE(pumpUntil([graph] { return !graph->isBusy() && HistogramGraph::runningWorkers() == 0; }));
    }
};

} // namespace

TEST_F(PanelFixture, WithoutSelectionBothPagesSayNoImageSelected)
{
    EXPECT_EQ(panel->getBook()->GetSelection(), 1) << "the Preview page is current";
    panel->render();
    // The request gets as far as asking the owner, but with nothing selected no batch starts and
    // no animation is left turning.
    EXPECT_EQ(owner.prepareCalls, 1);
    EXPECT_EQ(panel->getRunningBatchCount(), 0u);
    EXPECT_FALSE(panel->getPreviewPage()->getLoadingAnimation()->IsShown());
    panel->refresh();
    EXPECT_EQ(panel->getSourcePage()->getState(), PreviewerPage::StateMessage);
    EXPECT_EQ(panel->getPreviewPage()->getState(), PreviewerPage::StateMessage);
    EXPECT_FALSE(panel->getInfoPanel()->IsShown());
    EXPECT_FALSE(panel->getHqPanel()->IsShown());
}

TEST_F(PanelFixture, BeforeAfterAndHistogramAreRightForAKnownInput)
{
    selectImage("red");
    // Negating red (1, 0, 0) gives cyan (0, 1, 1), so before and after differ in every channel and
    // cannot be mistaken for each other.
    addJob()->negate = true;
    panel->refresh();
    renderAndWait();

    PreviewerPage* page = panel->getPreviewPage();
    ASSERT_EQ(page->getState(), PreviewerPage::StateImages);
    EXPECT_EQ(Magick::ColorRGB(page->getBeforeImage()->magick().pixelColor(3, 3)), Magick::ColorRGB(1, 0, 0));
    EXPECT_EQ(Magick::ColorRGB(page->getAfterImage()->magick().pixelColor(3, 3)), Magick::ColorRGB(0, 1, 1));
    EXPECT_TRUE(panel->getHqPanel()->IsShown());
    EXPECT_EQ(panel->getSourcePage()->getState(), PreviewerPage::StateResultImages);

    // The histogram shows the after image in the After mode ...
    histogramSettled();
    // In a solid image one bin per channel holds all 1200 pixels: cyan fills red bin 0 and green
    // bin 255, and red fills the opposite ones.
    const int pixels = 40 * 30;
    EXPECT_EQ(histogram->getGraph()->getBins().red[0], pixels);
    EXPECT_EQ(histogram->getGraph()->getBins().green[255], pixels);
    // ... and the before image in the Before mode.
    page->getModeSelector()->selectMode(PreviewModeBefore);
    // The mode change has to be delivered before the wait, or the graph could look settled while
    // it still holds the old bins.
    pumpEvents();
    histogramSettled();
    EXPECT_EQ(histogram->getGraph()->getBins().red[255], pixels);
    EXPECT_EQ(histogram->getGraph()->getBins().green[0], pixels);

    // On screen: the compare mode shows the red input beside the cyan result.
    page->getModeSelector()->selectMode(PreviewModeHorizontal);
    pumpEvents();
    const wxImage shot = grabWindow(page);
    long red = 0, cyan = 0;
    double redX = 0, cyanX = 0;
    for (int y = 0; y < shot.GetHeight(); ++y) {
        for (int x = 0; x < shot.GetWidth(); ++x) {
            // Thresholds instead of exact values leave room for small colour shifts on the way to
            // the screen.
            const bool r = shot.GetRed(x, y) > 200, g = shot.GetGreen(x, y) > 200, b = shot.GetBlue(x, y) > 200;
            if (r && !g && !b) {
                ++red;
                // The x positions are summed so that the mean places of the two colours can be
                // compared below.
                redX += x;
            } else if (!r && g && b) {
                ++cyan;
                cyanX += x;
            }
        }
    }
    // A tenth of 1200 is 120, so 1080 to 1320 pixels pass. That leaves room for what is drawn over
    // the images.
    EXPECT_NEAR(red, pixels, pixels / 10);
    EXPECT_NEAR(cyan, pixels, pixels / 10);
    // The divisor is at least 1, so a colour that was not found fails the count above instead of
    // dividing by zero.
    EXPECT_LT(redX / std::max(1L, red), cyanX / std::max(1L, cyan));
}

TEST_F(PanelFixture, ChangingAJobReRendersOnlyFromThatJobOn)
{
    ProcessorManager* manager = selectImage("black");
    // One counter per job, since the shared probe could not tell which of the four ran again.
    std::atomic<int> runs[4] = {{0}, {0}, {0}, {0}};
    for (std::atomic<int>& r : runs) {
        addJob(&r)->addRed = 1000;
    }
    panel->setStepRange(1, 1);
    renderAndWait();
    for (int job = 0; job < 4; ++job) {
        EXPECT_EQ(runs[job], 1) << job;
    }
    // Four jobs and the Initialization step before them make five results.
    EXPECT_EQ(manager->stepResultCount(), 5);
    EXPECT_FALSE(manager->hasInputImage()) << "the main window's manager never keeps the full input";
    EXPECT_NEAR(redOf(panel->getPreviewPage()->getAfterImage()), 4000, 1);

    // The third job changes: its steps on are dropped and rendered again.
    static_cast<ProbeJob*>(owner.jobs[2].get())->addRed = 5000;
    panel->setStepRange(3, 1);
    panel->dropCachedSteps();
    // The Initialization step and the first two jobs stay; the results of jobs three and four are
    // gone.
    EXPECT_EQ(manager->stepResultCount(), 3);
    renderAndWait();
    EXPECT_EQ(runs[0], 1);
    EXPECT_EQ(runs[1], 1);
    EXPECT_EQ(runs[2], 2);
    EXPECT_EQ(runs[3], 2);
    // 1000 + 1000 + 5000 + 1000. The first two terms come from the cached steps.
    EXPECT_NEAR(redOf(panel->getPreviewPage()->getAfterImage()), 8000, 1);

    // Everything cached: nothing runs, but a marked change still refreshes.
    panel->markPreviewChanged();
    // The message takes the page out of StateImages, so finding that state again proves the page
    // was refreshed although no job ran.
    panel->getPreviewPage()->showMessage("stale");
    renderAndWait();
    // Four runs from the first render and two from the second; the third adds none.
    EXPECT_EQ(probe.runs, 6);
    EXPECT_EQ(panel->getPreviewPage()->getState(), PreviewerPage::StateImages);
}

TEST_F(PanelFixture, StepRangeAndFinalFlagsChooseTheImagesShown)
{
    selectImage("black");
    for (int i = 0; i < 4; ++i) {
        addJob()->addRed = 1000;
    }
    struct Case
    {
        int first, count;
        bool finalBefore, finalAfter;
        double before, after;
    };
    // After job n red is n x 1000, so each value names its step. Without the whole-list flags,
    // before is 0 and after is (first + count - 1) x 1000; finalBefore moves before to (first - 1)
    // x 1000, as in 1000 for the second job.
    const Case cases[] = {
        {2, 1, false, true, 0, 4000},    // the reduced input before, the whole list after
        {2, 1, true, true, 1000, 4000},  // the jobs above the selected one before
        {2, 1, true, false, 1000, 2000}, // the selected job's result after
        {1, 3, false, false, 0, 3000},   // a job of three processors ends at its third
        {1, 1, true, false, 0, 1000},    // the first job: before is the Initialization step
        {0, 1, true, false, 0, 0},       // no job selected: before is the preview
    };
    for (const Case& c : cases) {
        panel->setStepRange(c.first, c.count);
        panel->setFinalBefore(c.finalBefore);
        panel->setFinalAfter(c.finalAfter);
        // Later cases find their steps cached, so without the mark the page could keep the images
        // of the case before.
        panel->markPreviewChanged();
        renderAndWait();
        PreviewerPage* page = panel->getPreviewPage();
        ASSERT_EQ(page->getState(), PreviewerPage::StateImages) << c.first;
        EXPECT_NEAR(redOf(page->getBeforeImage()), c.before, 1) << c.first << " " << c.count;
        EXPECT_NEAR(redOf(page->getAfterImage()), c.after, 1) << c.first << " " << c.count;
    }
}

TEST_F(PanelFixture, AtMostTwoRendersRunAndABurstEndsInOneRestart)
{
    selectImage("gray");
    addJob();
    // With both flags set not even an aborted run can end, so the whole burst meets two renders
    // that stay in place.
    probe.gateOpen = false;
    probe.holdAborted = true;
    // The first two requests start renders. The other four fall together into a single pending
    // restart, however many there are.
    for (int i = 0; i < 6; ++i) {
        panel->render();
        EXPECT_LE(panel->getRunningBatchCount(), 2u);
        pumpEvents(2);
    }
    EXPECT_EQ(owner.prepareCalls, 2) << "the third request aborts the second and waits";
    EXPECT_TRUE(panel->isRestartPending());
    // The aborted second render reports; the restart takes its place.
    probe.holdAborted = false;
    // The gate is still closed here, so the third prepare can only follow from the aborted
    // render's report, not from the first render finishing.
    ASSERT_TRUE(pumpUntil([this] { return owner.prepareCalls == 3; }));
    EXPECT_FALSE(panel->isRestartPending());
    EXPECT_LE(panel->getRunningBatchCount(), 2u);
    probe.gateOpen = true;
    ASSERT_TRUE(renderSettled());
    EXPECT_EQ(owner.prepareCalls, 3);
    // Counted inside the jobs themselves, so it also covers the moment when the restart replaces
    // the aborted render.
    EXPECT_LE(probe.maxActive, 2);
    EXPECT_EQ(panel->getPreviewPage()->getState(), PreviewerPage::StateImages);
    EXPECT_FALSE(panel->getPreviewPage()->getLoadingAnimation()->IsShown());
}

TEST_F(PanelFixture, RequestsWhileHeldEndInExactlyOneRender)
{
    selectImage("gray");
    addJob();
    panel->holdRendering();
    for (int i = 0; i < 5; ++i) {
        panel->render();
    }
    // While rendering is held the owner is not even asked to prepare; the release turns the five
    // requests into one.
    EXPECT_EQ(owner.prepareCalls, 0);
    panel->releaseRendering();
    ASSERT_TRUE(renderSettled());
    EXPECT_EQ(owner.prepareCalls, 1);
    EXPECT_EQ(probe.runs, 1);
}

TEST_F(PanelFixture, ResultsOfAnAbortedOrStaleRenderNeverReachTheManagers)
{
    struct Case
    {
        const char* what;
        // What happens while the job is held in its step: each case makes the running render's
        // results unwanted in a different way.
        std::function<void(PreviewerPanel*, StubPreviewerOwner&)> meanwhile;
    };
    const Case cases[] = {
        {"selection changed", [](PreviewerPanel* p, StubPreviewerOwner&) { p->abortRendering(); }},
        {"job list changed", [](PreviewerPanel* p, StubPreviewerOwner&) { p->dropCachedSteps(); }},
        {"run opened", [](PreviewerPanel*, StubPreviewerOwner& o) { o.processing = true; }},
    };
    addJob();
    int n = 0;
    for (const Case& c : cases) {
        // The last case leaves this set, and a request would then be ignored, so each round starts
        // by clearing it.
        owner.processing = false;
        // A fresh file and manager for each case, so that a count of zero cannot be confused with
        // results from an earlier round.
        ProcessorManager* manager = selectImage("gray", "in" + std::to_string(n++) + ".png");
        probe.gateOpen = false;
        panel->render();
        // Waits until the worker is inside the job, so that the change lands in the middle of the
        // render and not before it.
        ASSERT_TRUE(pumpUntil([this] { return probe.active == 1; })) << c.what;
        c.meanwhile(panel, owner);
        probe.gateOpen = true;
        ASSERT_TRUE(renderSettled()) << c.what;
        // Not even the Initialization step may be stored, so the count is 0 and not 1.
        EXPECT_EQ(manager->stepResultCount(), 0) << c.what;
    }
    // While a run is open a request does nothing at all.
    owner.processing = true;
    const int calls = owner.prepareCalls;
    panel->render();
    EXPECT_EQ(owner.prepareCalls, calls);
    EXPECT_EQ(panel->getRunningBatchCount(), 0u);
}

TEST_F(PanelFixture, DestroyingThePanelWhileItsWorkerRunsFreesEverything)
{
    selectImage("gray");
    addJob();
    // Taken before the render, so it holds no clones yet. Afterwards one more is allowed, the copy
    // that the selected manager keeps.
    const int templates = probe.instances;
    probe.gateOpen = false;
    panel->render();
    ASSERT_TRUE(pumpUntil([this] { return probe.active == 1; }));
    panel->Destroy();
    pumpEvents(2);
    // The destroyed panel's clones were aborted; the worker frees its batch.
    ASSERT_TRUE(pumpUntil([] { return PreviewerPanel::runningWorkers() == 0; }));
    EXPECT_EQ(probe.instances, templates + 1) << "only the main window's manager keeps a job";
    EXPECT_EQ(owner.managers[0]->stepResultCount(), 0);
    // TearDown() calls the panel, so the fixture needs a live one again.
    panel = new PreviewerPanel(frame->frame(), &owner, wxID_ANY);
    frame->fill(panel);
}

TEST_F(PanelFixture, AJobListThatSplitsTheImageShowsTheLeavesAsAGrid)
{
    selectImage("gray");
    addJob()->split = 3;
    renderAndWait();
    PreviewerPage* page = panel->getPreviewPage();
    EXPECT_EQ(page->getState(), PreviewerPage::StateResultImages);
    // The page shows the three children and not the image they were split from.
    EXPECT_EQ(page->getResultImages().size(), 3u);
    EXPECT_TRUE(panel->getHqPanel()->IsShown());
}

// What a test waits for before it looks at the preview: the job list's
// result on show, whatever its shape. A split shows no after-image at all,
// so a wait for one never ends.
TEST_F(PanelFixture, TheShownResultIsCurrentInEveryShapeAndNotWhileARenderIsDue)
{
    selectImage("gray");
    ProbeJob* job = addJob();
    job->split = 3;
    panel->setStepRange(1, 1);
    // Nothing has been rendered yet, so there is no result that could be current.
    EXPECT_FALSE(panel->isPreviewCurrent());
    renderAndWait();
    EXPECT_TRUE(panel->isPreviewCurrent());
    EXPECT_EQ(panel->getPreviewPage()->getAfterImage(), nullptr);

    job->split = 0;
    // The job was changed directly, through its pointer, so the panel has to be told. From this
    // call until the next render ends the shown result counts as out of date.
    panel->dropCachedSteps();
    EXPECT_FALSE(panel->isPreviewCurrent());
    renderAndWait();
    EXPECT_TRUE(panel->isPreviewCurrent());
    EXPECT_NE(panel->getPreviewPage()->getAfterImage(), nullptr);
}

TEST_F(PanelFixture, UnreadableInputShowsLoadingAndStopsTheAnimation)
{
    // The name says PNG but the content is text, so the file exists and fails only when it is
    // decoded.
    writeTextFile(dir.file("broken.png"), "not an image");
    owner.addImage(dir.file("broken.png"));
    owner.selected = 0;
    addJob();
    panel->refresh();
    renderAndWait();
    EXPECT_EQ(panel->getPreviewPage()->getState(), PreviewerPage::StateMessage);
    EXPECT_FALSE(panel->isPreviewCurrent());
    EXPECT_FALSE(panel->getSourcePage()->getLoadingAnimation()->IsShown());
    EXPECT_FALSE(owner.managers[0]->hasPreview());
}

TEST_F(PanelFixture, DisabledPreviewerRendersNothingButTheSourcePageStillShows)
{
    selectImage("gray");
    addJob();
    // A finished render comes first, so that disabling has a shown result to take away.
    renderAndWait();
    panel->setEnabled(false);
    panel->dropCachedSteps();
    panel->render();
    // The one call is the render from before; the request made while disabled adds none.
    EXPECT_EQ(owner.prepareCalls, 1);
    panel->refresh();
    EXPECT_EQ(panel->getPreviewPage()->getState(), PreviewerPage::StateMessage);
    EXPECT_FALSE(panel->getHqPanel()->IsShown());
    EXPECT_EQ(panel->getSourcePage()->getState(), PreviewerPage::StateResultImages);
    EXPECT_TRUE(panel->getInfoPanel()->IsShown());
    EXPECT_EQ(panel->getResolutionText(), "40 x 30");
}

TEST_F(PanelFixture, FileSizeIsHumanReadable)
{
    struct Case
    {
        size_t bytes;
        const char* text;
    };
    // One byte below 1024 still reads in bytes, 1536 / 1024 gives 1.5, and an empty file is
    // reported as having no size.
    const Case cases[] = {{1023, "1023 B"}, {1536, "1.5 KB"}, {0, "Not available"}};
    for (const Case& c : cases) {
        const std::string path = dir.file("size" + std::to_string(c.bytes));
        writeTextFile(path, std::string(c.bytes, 'x'));
        owner.addImage(path);
        owner.selected = static_cast<int>(owner.managers.size()) - 1;
        panel->refresh();
        EXPECT_EQ(panel->getFileSizeText(), c.text);
    }
}

TEST(PreviewBatch, AnAbortThatLandsBeforeAClonesRenderStaysSeen)
{
    TempDir dir;
    PreviewBatch batch;
    // The file does not exist, so the render below has no picture to work on; only the abort flags
    // matter here.
    batch.clones.push_back(new ProcessorManager(dir.file("missing.png")));
    batch.abort();
    // The render clears the clone's own flag as it starts.
    batch.clones.front()->renderSteps(0, false);
    // The batch has to remember the abort by itself. If it only asked its clones, the flag cleared
    // at the start of the render would hide it.
    EXPECT_TRUE(batch.isAborted());
}
