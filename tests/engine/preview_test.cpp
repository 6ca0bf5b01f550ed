// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "main/processor_manager.h"
#include "support/fixtures.h"

namespace {

// Counts how often each step ran; adds one to red so the steps are visible.
class Step : public Processor
{
public:
    // The counter is borrowed, not owned: it must outlive this step and each copy made of it.
    explicit Step(int* runs) : m_runs(runs) {}
    // A clone carries the same counter pointer, so its runs add to the original's count. It also
    // takes lastScale and abortAfterRun as they stand at that moment.
    Processor* clone() const override { return new Step(*this); }
    double weight() const override { return 1.0; }
    void process(Image* image) override
    {
        ++*m_runs;
        lastScale = scale();
        image->magick().quantumOperator(Magick::RedChannel, Magick::AddEvaluateOperator, 257.0);
        if (abortAfterRun) {
            manager()->abort();
        }
    }
    // The scale seen by the latest run, or 0.0 while the step has not run.
    double lastScale = 0.0;
    bool abortAfterRun = false;

private:
    int* m_runs;
};

struct Chain
{
    // Declared ahead of the manager so that it is destroyed after it: the folder outlives the
    // manager that reads from it.
    TempDir dir;
    std::unique_ptr<ProcessorManager> manager;
    // One counter for each step, indexed by the step's place in the chain.
    int runs[5] = {0, 0, 0, 0, 0};

    explicit Chain(size_t w = 400, size_t h = 300)
    {
        Magick::Image m = gradientImage(w, h);
        m.write(dir.file("in.bmp"));  // quick to write at any size
        manager.reset(new ProcessorManager(dir.file("in.bmp")));
        for (int& r : runs) {
            // This object ends with each turn of the loop, while its counter lives on in the
            // chain. Tests that need a step afterwards must fetch it through processors().
            Step step(&r);
            manager->addProcessor(&step);
        }
    }
    // Clears only the counts, not the cached results, so the next expectation sees just the runs
    // of the call that follows.
    void resetRuns()
    {
        for (int& r : runs) {
            r = 0;
        }
    }
};

} // namespace

TEST(PreviewPipeline, PreviewIsReducedAndScaled)
{
    struct Case
    {
        size_t w, h, pw, ph;
        double scale;
    };
    // The large case shrinks to an eighth: 4000 * 0.125 = 500 and 3000 * 0.125 = 375. The small
    // one must not be enlarged and keeps scale 1.0.
    const Case cases[] = {{4000, 3000, 500, 375, 0.125}, {400, 300, 400, 300, 1.0}};
    for (const Case& c : cases) {
        Chain chain(c.w, c.h);
        Image* preview = nullptr;
        ASSERT_TRUE(chain.manager->preview(&preview, true));
        EXPECT_EQ(preview->magick().columns(), c.pw);
        EXPECT_EQ(preview->magick().rows(), c.ph);
        EXPECT_DOUBLE_EQ(chain.manager->previewScale(), c.scale);
    }
}

TEST(PreviewPipeline, RenderingFromAStepDropsOnlyThatStepOn)
{
    Chain chain;
    chain.manager->renderSteps(-1, true);
    EXPECT_TRUE(chain.manager->hasStepResult(-1));
    chain.resetRuns();

    // Results 0 and 1 are reused, step 2 runs again and the results of 3 and 4 are dropped, which
    // leaves three.
    chain.manager->renderSteps(2, false);
    EXPECT_EQ(chain.manager->stepResultCount(), 3);
    EXPECT_EQ(std::vector<int>(chain.runs, chain.runs + 5), (std::vector<int>{0, 0, 1, 0, 0}));
    // Here -1 means the last step of the chain, not the last result still cached.
    EXPECT_FALSE(chain.manager->hasStepResult(-1));

    chain.resetRuns();
    // With true the rendering goes on to the end: step 2 runs again although its result is cached,
    // then 3 and 4 follow.
    chain.manager->renderSteps(2, true);
    EXPECT_EQ(std::vector<int>(chain.runs, chain.runs + 5), (std::vector<int>{0, 0, 1, 1, 1}));
    EXPECT_TRUE(chain.manager->hasStepResult(-1));

    // Every step builds on the one before.
    Image* last = nullptr;
    ASSERT_TRUE(chain.manager->stepResult(&last, -1, false));
    Image* preview = nullptr;
    ASSERT_TRUE(chain.manager->preview(&preview, false));
    // Five steps each add 257 to red, so the last result lies 1285 above the preview; the
    // tolerance of 1 allows for rounding.
    EXPECT_NEAR(Magick::Color(last->magick().pixelColor(0, 0)).redQuantum(),
                Magick::Color(preview->magick().pixelColor(0, 0)).redQuantum() + 5 * 257, 1);
}

TEST(PreviewPipeline, DroppingCountsFromTheEndOfTheCache)
{
    Chain chain;
    chain.manager->renderSteps(-1, true);
    // An index past the five results drops nothing.
    chain.manager->dropStepResults(7);
    EXPECT_EQ(chain.manager->stepResultCount(), 5);
    chain.manager->dropStepResults(-1);
    EXPECT_EQ(chain.manager->stepResultCount(), 4);
    // Drops index 1 and all after it: of the four results left, only index 0 stays.
    chain.manager->dropStepResults(1);
    EXPECT_EQ(chain.manager->stepResultCount(), 1);
}

TEST(PreviewPipeline, StepQueriesRenderOnlyWhenAsked)
{
    Chain chain;
    chain.manager->renderSteps(1, false);
    Image* out = nullptr;
    EXPECT_FALSE(chain.manager->stepResult(&out, -1, false));
    EXPECT_TRUE(chain.manager->stepResult(&out, -1, true));
    EXPECT_EQ(chain.manager->stepResultCount(), 5);

    TempDir dir;
    Magick::Image m = gradientImage(8, 8);
    m.write(dir.file("in.png"));
    ProcessorManager empty(dir.file("in.png"));
    std::vector<Image*> all;
    // With no steps the query still succeeds, and its list is empty.
    EXPECT_TRUE(empty.allStepResults(&all, true));
    EXPECT_TRUE(all.empty());
}

TEST(PreviewPipeline, StepsRunAtThePreviewScale)
{
    Chain chain(2000, 1000);
    chain.manager->renderSteps(0, false);
    Step* first = static_cast<Step*>(chain.manager->processors()[0]);
    // The width of 2000 is reduced to 500, and 500 / 2000 = 0.25.
    EXPECT_DOUBLE_EQ(first->lastScale, 0.25);
}

TEST(PreviewPipeline, AbortedRenderLeavesAnEmptyCache)
{
    Chain chain;
    // Set on the manager's own step, the fourth. The three results finished before the abort must
    // go too, and the fifth step must not start.
    static_cast<Step*>(chain.manager->processors()[3])->abortAfterRun = true;
    chain.manager->renderSteps(-1, true);
    EXPECT_EQ(chain.manager->stepResultCount(), 0);
    EXPECT_FALSE(chain.manager->isRunning());
    EXPECT_EQ(chain.runs[4], 0);
}

TEST(PreviewPipeline, UnreadableInputRendersNothing)
{
    TempDir dir;
    writeTextFile(dir.file("bad.png"), "x");
    ProcessorManager manager(dir.file("bad.png"));
    int runs = 0;
    Step step(&runs);
    manager.addProcessor(&step);
    manager.renderSteps(-1, true);
    Image* out = nullptr;
    EXPECT_FALSE(manager.stepResult(&out, -1, true));
    EXPECT_FALSE(manager.hasPreview());
    EXPECT_EQ(runs, 0);
}

TEST(PreviewPipeline, ChainedManagerTakesTheOthersResult)
{
    // Declared first, so it is destroyed after the manager that points to it.
    Chain before;
    ProcessorManager after;
    after.setInputManager(before.manager.get());
    Image* input = nullptr;
    // Asking for the input with true makes the first manager render its own result.
    ASSERT_TRUE(after.inputImage(&input, true));
    EXPECT_TRUE(before.manager->hasResult());
    EXPECT_EQ(input->magick().columns(), 400u);
}
