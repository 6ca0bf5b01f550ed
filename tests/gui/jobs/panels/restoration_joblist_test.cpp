// SPDX-License-Identifier: GPL-3.0-or-later
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/xml/xml.h>

#include "gui/jobs/JobRegistry.h"
#include "gui/jobs/panels/AutoDenoiseJobPanel.h"
#include "gui/jobs/panels/AutoSharpenJobPanel.h"
#include "gui/jobs/panels/DenoiseJobPanel.h"
#include "gui/jobs/panels/FixNegativeJobPanel.h"
#include "gui/jobs/panels/SharpenJobPanel.h"
#include "processors/auto_denoise.h"
#include "processors/denoise.h"
#include "processors/fix_negative.h"
#include "processors/sharpen.h"
#include "support/fixtures.h"
#include "support/joblist_test_support.h"

namespace {

// Takes five restoration jobs through a save and a load into a second window and checks that their
// settings and processors come out the same. One table supplies the type ids and settings, and its
// order fixes the page numbers used throughout. The fixture fills the first window from the table,
// and each test writes that window's jobs, as a file or as XML, and reads them into the other
// window. Descriptions are compared before and after, then the loaded panels' processors are
// checked against numbers worked out from the table. Only the XML test expects the override for
// one image to survive.
struct RestorationJob
{
    const char* typeId;
    JobSettings settings;
};

// The vector is built on the first call and shared by later ones. A row's position is also its job
// page, so reordering rows breaks the fixed page numbers 0 to 4 in expectProcessorsOfTheSettings
// and page 2 in fillJobList.
const std::vector<RestorationJob>& restorationJobs()
{
    static const std::vector<RestorationJob> jobs = {
        {"denoise", makeSettings({{"threshold", "12.500000"}, {"softness", "30.000000"}})},
        {"denoiseAuto", makeSettings({{"strength", "150.000000"}, {"radius", "3.500000"}})},
        {"sharpen", makeSettings({{"amount", "250.000000"},
                                  {"radius", "3.000000"},
                                  {"threshold", "5.000000"},
                                  {"onlyEdges", "1"},
                                  {"enabled", "0"}})},
        {"sharpenAuto", makeSettings({{"amount", "250.000000"}, {"onlyEdges", "1"}})},
        {"fixNegative", makeSettings({{"gamma", "1.500000"}})},
    };
    return jobs;
}

class RestorationJobListTest : public JobListTest
{
protected:
    // The five jobs with their settings before the pinned output job, the
    // sharpen job with an override for the second of three images.
    void fillJobList()
    {
        m_frame->addImages(3);
        startWorkspace();
        for (size_t i = 0; i < restorationJobs().size(); ++i) {
            const RestorationJob& job = restorationJobs()[i];
            ASSERT_TRUE(m_jobs->appendNewJob(findJobType(job.typeId), false)) << job.typeId;
            m_jobs->getJobPage(static_cast<int>(i))->getGlobalPanel()->setSettings(job.settings);
        }
        // Page 2 is the sharpen row and image 1 the second image, as both count from 0. The
        // override is switched on before its panel gets an amount of its own, 40 against the job's
        // 250.
        m_jobs->getJobPage(2)->setOverride(1, true);
        m_jobs->getJobPage(2)->getImagePanel(1)->setSettings(makeSettings({{"amount", "40.000000"}}));
        pumpEvents();
    }

    // The deleter calls Destroy because wxWidgets top-level windows are closed down that way
    // rather than with delete. The window gets three images like the first one, so an override for
    // image 1 has an image to belong to.
    std::unique_ptr<JobListFrame, void (*)(JobListFrame*)> otherWindow()
    {
        std::unique_ptr<JobListFrame, void (*)(JobListFrame*)> frame(new JobListFrame,
                                                                     [](JobListFrame* f) { f->Destroy(); });
        frame->Show();
        frame->addImages(3);
        pumpEvents();
        return frame;
    }

    // Takes the jobs panel as an argument so that it can check the window that did the loading.
    // Percentages arrive as fractions, so threshold 12.5 becomes 0.125 and amount 250 becomes 2.5,
    // while radii and gamma keep their numbers.
    static void expectProcessorsOfTheSettings(JobsPanel* jobs)
    {
        const auto panel = [jobs](int index) { return jobs->getJobPage(index)->getGlobalPanel(); };
        const DenoiseProcessor* denoise = dynamic_cast<DenoiseJobPanel*>(panel(0))->getProcessor();
        EXPECT_DOUBLE_EQ(denoise->threshold, 0.125);
        EXPECT_DOUBLE_EQ(denoise->softness, 0.3);
        const AutoDenoiseProcessor* autoDenoise = dynamic_cast<AutoDenoiseJobPanel*>(panel(1))->getProcessor();
        EXPECT_DOUBLE_EQ(autoDenoise->strength, 1.5);
        EXPECT_DOUBLE_EQ(autoDenoise->radius, 3.5);
        const SharpenProcessor* sharpen = dynamic_cast<SharpenJobPanel*>(panel(2))->getProcessor();
        EXPECT_DOUBLE_EQ(sharpen->amount, 2.5);
        EXPECT_DOUBLE_EQ(sharpen->radius, 3.0);
        EXPECT_DOUBLE_EQ(sharpen->threshold, 0.05);
        EXPECT_TRUE(sharpen->onlyEdges);
        EXPECT_FALSE(sharpen->enabled);
        // The automatic panel drives the same processor type as the manual one. The autoDetect
        // flag checked below tells the two apart.
        const SharpenProcessor* autoSharpen = dynamic_cast<AutoSharpenJobPanel*>(panel(3))->getProcessor();
        EXPECT_DOUBLE_EQ(autoSharpen->amount, 2.5);
        EXPECT_TRUE(autoSharpen->onlyEdges);
        EXPECT_TRUE(autoSharpen->autoDetect);
        const FixNegativeProcessor* fixNegative = dynamic_cast<FixNegativeJobPanel*>(panel(4))->getProcessor();
        EXPECT_DOUBLE_EQ(fixNegative->gamma, 1.5);
        EXPECT_EQ(fixNegative->useGamma, 1.0);
    }
};

} // namespace

TEST_F(RestorationJobListTest, JobListFileKeepsEverySettingAndTheProcessorsFollow)
{
    fillJobList();
    TempDir folder;
    const std::string path = folder.file("restoration.qrj");
    ASSERT_TRUE(m_jobs->writeJobListFile(path, -1));
    // Taken after writing, from the window that still holds the override, so the later check for
    // empty overrides shows that the file dropped it.
    const std::vector<JobDescription> before = m_jobs->describeJobs();

    auto other = otherWindow();
    // The output job is in place before the file is read, and is asked for again afterwards, so
    // the list compared below has its pinned job as the first window's does.
    other->jobs()->ensurePinnedJob(outputType);
    ASSERT_TRUE(other->jobs()->readJobListFile(path));
    other->jobs()->ensurePinnedJob(outputType);
    const std::vector<JobDescription> after = other->jobs()->describeJobs();
    // Stops the test on a length mismatch, since the loop indexes both vectors by the same i.
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].typeId, before[i].typeId) << i;
        EXPECT_EQ(after[i].settings, before[i].settings) << before[i].typeId;
        // A job-list file carries no per-image settings.
        EXPECT_TRUE(after[i].overrides.empty()) << before[i].typeId;
    }
    expectProcessorsOfTheSettings(other->jobs());
}

TEST_F(RestorationJobListTest, WorkspaceJobsKeepEverySettingAndTheOverride)
{
    fillJobList();
    // The node lives on the stack and is handed straight to the second window, so this path
    // involves no file and no text parsing.
    wxXmlNode element(wxXML_ELEMENT_NODE, "jobs");
    m_jobs->writeJobsXml(&element);
    const std::vector<JobDescription> before = m_jobs->describeJobs();

    auto other = otherWindow();
    ASSERT_TRUE(other->jobs()->readJobsXml(&element));
    other->jobs()->ensurePinnedJob(outputType);
    const std::vector<JobDescription> after = other->jobs()->describeJobs();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].settings, before[i].settings) << before[i].typeId;
    }
    expectProcessorsOfTheSettings(other->jobs());
    // Same page and image as in fillJobList. Its amount of 40 must arrive as 0.4, whereas the
    // job's own panel, checked just before, has 2.5.
    JobPanel* override = other->jobs()->getJobPage(2)->getImagePanel(1);
    ASSERT_TRUE(override->isOverride());
    EXPECT_DOUBLE_EQ(dynamic_cast<SharpenJobPanel*>(override)->getProcessor()->amount, 0.4);
}
