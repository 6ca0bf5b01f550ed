// The main window as it first opens, with an empty configuration: every
// toolbar command in sight.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/toolbar.h>

#include "gui/jobs/JobsPanel.h"
#include "support/app_test_support.h"
#include "support/gui_wait.h"
#include "support/picture_search.h"

using namespace std::chrono_literals;

namespace {

// A main window of the first start, its workspace started with a photo and
// the job types given, so that Process is enabled.
class FirstWindowTest : public testing::Test
{
protected:
    void SetUp() override { wxConfigBase::Get()->DeleteGroup("/Geometry"); }
    void TearDown() override { wxConfigBase::Get()->DeleteGroup("/Geometry"); }

    void open(const std::vector<std::string>& jobs)
    {
        m_frame = wxGetApp().getOrCreateMainFrame();
        m_frame->addImages(pathArray({writePhoto(m_dir, "a.png")}));
        for (const std::string& job : jobs) {
            ASSERT_TRUE(m_frame->appendJob(findJobType(job), true)) << job;
        }
        m_frame->Raise();
        pumpFor(200ms);
    }

    FramesCleanup m_cleanup;
    MessageBoxAnswers m_answers;
    TempDir m_dir;
    MainFrame* m_frame = nullptr;
};

} // namespace

// Every enabled tool's picture is found in the toolbar as the screen shows it.
TEST_F(FirstWindowTest, TheFirstWindowShowsEveryToolbarCommand)
{
    open({"grayscale"});
    wxToolBar* toolbar = m_frame->GetToolBar();
    ASSERT_TRUE(m_frame->isCommandEnabled(CommandIds::ID_PROCESS_IMAGES));
    const wxImage shown = grabWindow(toolbar);
    size_t found = 0;
    for (size_t i = 0; i < toolbar->GetToolsCount(); ++i) {
        const wxToolBarToolBase* tool = toolbar->GetToolByPos(static_cast<int>(i));
        if (tool->IsSeparator() || !tool->IsEnabled()) {
            continue;
        }
        EXPECT_NE(findPicture(shown, tool->GetNormalBitmap().ConvertToImage()), wxDefaultPosition)
            << toUtf8(tool->GetLabel()) << " is out of sight in a window " << m_frame->GetSize().x << " wide";
        ++found;
    }
    EXPECT_GE(found, 9u);
    EXPECT_LE(m_frame->GetSize().x, wxDisplay(m_frame).GetClientArea().width);
}
