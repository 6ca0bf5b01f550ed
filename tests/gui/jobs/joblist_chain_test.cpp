// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/joblist_test_support.h"
#include "main/processor_manager.h"
#include "processors/brightness_contrast.h"
#include "processors/output.h"

namespace {

// Checks the chain of processors that a job list puts into a ProcessorManager: an "Initialization"
// step, then the processors of the jobs in list order, labelled with position and total. An image
// index chooses between a job's global settings and its override for that image, with -1 meaning
// the global ones. The helper reduces a chain to its names, so that order, numbering and job types
// can be compared in one step.
class ProcessingChainTest : public JobListTest
{
protected:
    static std::vector<std::string> names(const ProcessorManager& manager)
    {
        std::vector<std::string> result;
        for (const Processor* processor : manager.processors()) {
            result.push_back(processor->name());
        }
        return result;
    }
};

} // namespace

TEST_F(ProcessingChainTest, OnlyThePinnedOutputJobGivesInitializationAndOutput)
{
    // Starting the workspace is enough to create the pinned output job; nothing is appended here.
    startWorkspace();
    ProcessorManager manager;
    m_jobs->fillProcessorManager(&manager, -1);
    EXPECT_EQ(names(manager), (std::vector<std::string>{"Initialization", "Job 1/1: Output"}));
    EXPECT_EQ(manager.processors()[0]->weight(), 0.0);
    EXPECT_NE(dynamic_cast<OutputProcessor*>(manager.processors()[1]), nullptr);
}

TEST_F(ProcessingChainTest, AnOverrideAppliesOnlyAtItsQueuePosition)
{
    m_frame->addImages(3);
    startWorkspace();
    // The new job lands in front of the pinned output job, so its page is at index 0.
    ASSERT_TRUE(m_jobs->appendNewJob(brightnessType, false));
    JobPage* page = m_jobs->getJobPage(0);
    page->getGlobalPanel()->setSettings(makeSettings({{"brightness", "20"}}));
    page->setOverride(1, true);
    page->getImagePanel(1)->setSettings(makeSettings({{"brightness", "-70"}, {"contrast", "15"}}));

    // The settings are percentages and the processor takes fractions: 20 becomes 0.2 and -70
    // becomes -0.7. Image 1 alone has an override, so its neighbours 0 and 2 keep the global
    // values and a contrast of 0.
    const struct
    {
        int image;
        double brightness;
        double contrast;
    } cases[] = {{-1, 0.2, 0.0}, {0, 0.2, 0.0}, {1, -0.7, 0.15}, {2, 0.2, 0.0}};
    // One manager serves all rows, so filling must replace the previous chain; otherwise the size
    // would grow beyond 3.
    ProcessorManager manager;
    for (const auto& c : cases) {
        m_jobs->fillProcessorManager(&manager, c.image);
        ASSERT_EQ(manager.processors().size(), 3u) << c.image;
        EXPECT_EQ(names(manager), (std::vector<std::string>{"Initialization", "Job 1/2: Brightness/Contrast",
                                                             "Job 2/2: Output"}))
            << c.image;
        const auto* processor = dynamic_cast<BrightnessContrastProcessor*>(manager.processors()[1]);
        ASSERT_NE(processor, nullptr) << c.image;
        EXPECT_DOUBLE_EQ(processor->brightness, c.brightness) << c.image;
        EXPECT_DOUBLE_EQ(processor->contrast, c.contrast) << c.image;
        // The manager runs clones; the job keeps its own processors.
        EXPECT_NE(manager.processors()[1], page->panelFor(c.image)->getProcessors()[0]) << c.image;
    }
}

TEST_F(ProcessingChainTest, DisabledJobsKeepTheirPlaceAndStepsCountEveryProcessor)
{
    startWorkspace();
    for (JobTypeIndex type : {brightnessType, negateType, brightnessType}) {
        ASSERT_TRUE(m_jobs->appendNewJob(type, false));
    }
    m_jobs->getJobPage(0)->getGlobalPanel()->setEnabled(false);
    ProcessorManager manager;
    m_jobs->fillProcessorManager(&manager, -1);
    EXPECT_EQ(names(manager), (std::vector<std::string>{"Initialization", "Job 1/4: Brightness/Contrast",
                                                         "Job 2/4: Negate", "Job 3/4: Brightness/Contrast",
                                                         "Job 4/4: Output"}));
    // A disabled job is passed on as a disabled processor instead of being left out, so the later
    // jobs keep their numbers.
    EXPECT_FALSE(manager.processors()[1]->enabled);
    EXPECT_TRUE(manager.processors()[2]->enabled);
    EXPECT_TRUE(manager.processors()[3]->enabled);

    // Both values are 0 as long as no job is selected.
    EXPECT_EQ(m_jobs->getSelectedJobStart(), 0);
    EXPECT_EQ(m_jobs->getSelectedJobProcessorCount(), 0);
    // Index 0 belongs to the initialization step and these jobs have one processor each, so job n
    // starts at n + 1. The disabled job 0 still counts, which puts job 1 at 2 rather than 1.
    const struct
    {
        int selected;
        int start;
        int count;
    } cases[] = {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}, {3, 4, 1}};
    for (const auto& c : cases) {
        m_jobs->selectJob(c.selected);
        EXPECT_EQ(m_jobs->getSelectedJobStart(), c.start) << c.selected;
        EXPECT_EQ(m_jobs->getSelectedJobProcessorCount(), c.count) << c.selected;
    }
}
