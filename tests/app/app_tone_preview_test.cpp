// SPDX-License-Identifier: GPL-3.0-or-later
#include <chrono>

#include <gtest/gtest.h>

#include "gui/controls/HistogramGraph.h"
#include "gui/preview/HistogramPanel.h"
#include "gui/preview/PreviewerPage.h"
#include "gui/preview/PreviewerPanel.h"
#include "support/app_test_support.h"

using namespace std::chrono_literals;

namespace {

// The counts of the red bins above the middle: a gradient from black to
// white has some, an image levelled down to half has none.
long brightRedCount(const HistogramGraph* graph)
{
    long count = 0;
    for (size_t bin = 129; bin < 256; ++bin) {
        count += static_cast<long>(graph->getBins().red[bin]);
    }
    return count;
}

} // namespace

// The main window's own wiring: a change of a tone job's value renders the
// preview again, and the histogram follows the after-image.
TEST(ToneJobPreview, AChangedLevelRendersAgainAndTheHistogramFollows)
{
    FramesCleanup cleanup;
    TempDir dir;
    MainFrame* frame = wxGetApp().getOrCreateMainFrame();
    frame->addImages(pathArray({writePhoto(dir, "a.png", 64, 48)}));
    ASSERT_TRUE(frame->appendJob(findJobType("levels"), true));
    frame->setHistogramEnabled(true);
    PreviewerPanel* previewer = frame->getPreviewerPanel();
    const HistogramGraph* graph = frame->getHistogramPanel()->getGraph();
    const auto settled = [&] {
        return previewer->getPreviewPage()->getAfterImage() != nullptr && previewer->getRunningBatchCount() == 0 &&
               graph->hasBins() && !graph->isBusy();
    };
    frame->getInputPanel()->listCtrl->Select(0);
    ASSERT_TRUE(pumpUntil(settled, 30s));
    EXPECT_GT(brightRedCount(graph), 0);

    setJobSetting(frame->getJobsPanel()->getJobPage(0)->getGlobalPanel(), "outHigh", "50");
    ASSERT_TRUE(pumpUntil([&] { return settled() && brightRedCount(graph) == 0; }, 30s));
    const Magick::Image after(previewer->getPreviewPage()->getAfterImage()->magick());
    EXPECT_NEAR(Magick::ColorRGB(after.pixelColor(after.columns() - 1, 0)).red(), 0.5, 0.01)
        << "the brightest red now lies at half";
}
