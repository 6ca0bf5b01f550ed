// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>
#include <map>
#include <memory>

#include <gtest/gtest.h>
#include <wx/menu.h>

#include "gui/controls/Headerbox.h"
#include "gui/jobs/JobsPanel.h"
#include "main/processor.h"
#include "support/joblist_test_support.h"

namespace {

// Checks the job list as a whole: header, placeholder, tabs, posted events, the pinned output job
// and reordering by command or mouse. Tests change the list through the panel's methods, its
// context commands or mouse input, then compare the order of types and the number of events the
// window received, which this map holds by event type. The output job that startWorkspace puts in
// place is a page but not a counted job, and it stands behind the movable ones. Taking the events
// empties the record, so it is done after preparing a list and before the step to be judged.
typedef std::map<wxEventType, int> Events;

class JobsPanelTest : public JobListTest
{
protected:
    void addJobs(std::initializer_list<JobTypeIndex> jobTypes)
    {
        for (JobTypeIndex type : jobTypes) {
            // A failed assertion leaves only this helper, and the calling test goes on with a
            // shorter list. The false argument appends without selecting.
            ASSERT_TRUE(m_jobs->appendNewJob(type, false));
        }
        m_frame->takeEvents();
    }

    wxString header() const { return m_jobs->getHeader()->getTitle()->GetLabel(); }
};

} // namespace

TEST_F(JobsPanelTest, HeaderCountsMovableJobsAndPlaceholderShowsWhileThereAreNone)
{
    EXPECT_EQ(header(), "Job List");
    EXPECT_EQ(m_jobs->getPageCount(), 0);
    EXPECT_TRUE(m_jobs->getPlaceholder()->IsShown());
    EXPECT_FALSE(m_jobs->getAddPanel()->IsShown());

    startWorkspace();
    EXPECT_EQ(types(), (std::vector<JobTypeIndex>{outputType}));
    // The pinned output job is a page, yet it is left out of the job count. That is why the header
    // shows no number and the placeholder stays.
    EXPECT_EQ(m_jobs->getJobCount(), 0);
    EXPECT_EQ(header(), "Job List");
    EXPECT_TRUE(m_jobs->getPlaceholder()->IsShown());

    addJobs({brightnessType, resizeType, brightnessType});
    EXPECT_EQ(header(), "Job List (3)");
    EXPECT_FALSE(m_jobs->getPlaceholder()->IsShown());
    EXPECT_TRUE(m_jobs->getAddPanel()->IsShown());
    EXPECT_TRUE(m_jobs->getBook()->getTabPanel()->IsShown());
}

TEST_F(JobsPanelTest, EveryChangeOfTheListPostsItsEvents)
{
    startWorkspace();
    addJobs({brightnessType, resizeType, brightnessType});
    // The cases run in order on one list, each starting from what the last one left. After job 1
    // is selected, inserting at 0 pushes the selection to 2, which is why a selection event is
    // expected there. Inserting at 4 lies behind the selection and leaves it alone. A case added
    // or moved here changes the indexes of those after it.
    const struct
    {
        const char* what;
        std::function<bool()> operation;
        Events expected;
        // Events whose number is another operation's business.
        std::vector<wxEventType> ignored;
    } cases[] = {
        {"select", [this] { m_jobs->selectJob(1); return true; }, {{EVT_JOB_SELECTED, 1}}, {}},
        {"insert in front of the selection",
         [this] { return m_jobs->insertNewJob(0, resizeType, false); },
         {{EVT_JOB_ADDED, 1}, {EVT_JOB_SELECTED, 1}},
         {}},
        {"insert behind the selection",
         [this] { return m_jobs->insertNewJob(4, resizeType, false); },
         {{EVT_JOB_ADDED, 1}},
         {}},
        {"move up", [this] { return m_jobs->moveSelectedJobUp(); }, {{EVT_JOB_MOVED_UP, 1}, {EVT_JOB_MOVED, 1}}, {}},
        {"move down", [this] { return m_jobs->moveJobDown(0); }, {{EVT_JOB_MOVED_DOWN, 1}, {EVT_JOB_MOVED, 1}}, {}},
        // The copied settings notify as any settings given to a panel do.
        {"clone, selected",
         [this] { return m_jobs->cloneJob(0, true); },
         {{EVT_JOB_ADDED, 1}, {EVT_JOB_SELECTED, 1}},
         {EVT_JOB_PAGE_CHANGED, EVT_JOB_CHANGED}},
        {"remove", [this] { return m_jobs->removeJob(3); }, {{EVT_JOB_REMOVED, 1}}, {}},
        {"remove all", [this] { return m_jobs->removeAllJobs(); }, {{EVT_JOBS_CLEARED, 1}}, {EVT_JOB_SELECTED}},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(c.operation()) << c.what;
        Events events = m_frame->takeEvents();
        for (wxEventType type : c.ignored) {
            events.erase(type);
        }
        // Whole maps are compared, so an event of a type that the case does not list makes it fail
        // too.
        EXPECT_EQ(events, c.expected) << c.what;
    }
    // Removing all jobs leaves the pinned output job in place.
    EXPECT_EQ(types(), (std::vector<JobTypeIndex>{outputType}));
}

TEST_F(JobsPanelTest, MovesBeyondTheEndsOrOfThePinnedJobPostNothing)
{
    startWorkspace();
    addJobs({brightnessType, resizeType});
    // The movable jobs are 0 and 1 and the pinned one is 2. Job 1 cannot go down past the pinned
    // job, and the pinned job moves in neither direction.
    EXPECT_FALSE(m_jobs->moveJobUp(0));
    EXPECT_FALSE(m_jobs->moveJobDown(1));
    EXPECT_FALSE(m_jobs->moveJobUp(2));
    EXPECT_FALSE(m_jobs->moveJobDown(2));
    EXPECT_FALSE(m_jobs->moveSelectedJobUp());
    EXPECT_TRUE(m_frame->takeEvents().empty());
    EXPECT_EQ(types(), (std::vector<JobTypeIndex>{brightnessType, resizeType, outputType}));
}

TEST_F(JobsPanelTest, SettingsChangeOfAJobPostsJobChanged)
{
    addJobs({brightnessType});
    // The change is made on the panel inside the page, so the event has to travel from there
    // through the list to the window.
    m_jobs->getJobPage(0)->getShownPanel()->setEnabled(false);
    const Events events = m_frame->takeEvents();
    // Reading with at() throws if the event never came. Other types in the map are not judged
    // here.
    EXPECT_EQ(events.at(EVT_JOB_CHANGED), 1);
    EXPECT_TRUE(m_jobs->getBook()->isTabDimmed(0));
}

TEST_F(JobsPanelTest, OutputJobStaysPinnedLastAfterAddsClonesMovesAndReads)
{
    startWorkspace();
    m_frame->m_typesToAdd = {brightnessType, resizeType};
    const int pinned = 0;
    // Cloning the pinned job gives a movable output job at 0 and leaves the pinned one behind it
    // at 1.
    m_jobs->runContextCommand(pinned, JobsPanel::ID_CLONE_JOB);
    // Tab 1 is the pinned job, and nothing may go below it, so the request becomes place 1, in
    // front of it. The list is then output, brightness, resize and the pinned output.
    m_jobs->runContextCommand(1, JobsPanel::ID_ADD_JOBS_BELOW);
    // Tab 1 is now the brightness job, so the new pair goes in at 1 and pushes the first pair
    // back.
    m_jobs->runContextCommand(1, JobsPanel::ID_ADD_JOBS_ABOVE);
    // Place 99 is far beyond the end and is brought back to the last place in front of the pinned
    // job, index 5.
    EXPECT_TRUE(m_jobs->insertNewJob(99, brightnessType, true));
    // Neither this move of the pinned job nor the next one, of the last movable job towards it,
    // may change the order.
    m_jobs->runContextCommand(m_jobs->getPageCount() - 1, JobsPanel::ID_MOVE_UP_JOB);
    m_jobs->runContextCommand(m_jobs->getJobCount() - 1, JobsPanel::ID_MOVE_DOWN_JOB);
    EXPECT_EQ(m_frame->m_addCalls, (std::vector<std::pair<int, bool>>{{1, false}, {1, false}}));
    EXPECT_EQ(types(), (std::vector<JobTypeIndex>{outputType, brightnessType, resizeType, brightnessType, resizeType,
                                                  brightnessType, outputType}));
    EXPECT_EQ(m_jobs->getJobCount(), 6);
    EXPECT_TRUE(m_jobs->getBook()->isPinnedPage(6));
    EXPECT_FALSE(m_jobs->isSelectedJobPinned());
}

TEST_F(JobsPanelTest, EnsurePinnedJobHandsATrailingJobOfTheTypeToThePinnedPlace)
{
    // Each case names the movable jobs, whether a pinned one is there before the call, and the
    // list and job count expected after it.
    const struct
    {
        const char* what;
        std::vector<JobTypeIndex> movable;
        bool pinnedBefore;
        std::vector<JobTypeIndex> expected;
        int jobCount;
    } cases[] = {
        {"empty list", {}, false, {outputType}, 0},
        {"trailing output replaces the pinned one", {resizeType, outputType}, true, {resizeType, outputType}, 1},
        {"no trailing output keeps the pinned one", {resizeType}, true, {resizeType, outputType}, 1},
        {"no pinned job gets a new one behind", {resizeType, brightnessType}, false,
         {resizeType, brightnessType, outputType}, 2},
    };
    for (const auto& c : cases) {
        m_jobs->removeAllJobs();
        // removeAllJobs keeps a pinned job, so the page left from the case before is removed
        // separately. Otherwise the cases without a pinned job would not start empty.
        if (m_jobs->getPageCount() > 0) {
            m_jobs->removeJob(0);
        }
        if (c.pinnedBefore) {
            m_jobs->ensurePinnedJob(outputType);
        }
        for (JobTypeIndex type : c.movable) {
            // With a pinned job present, appending still puts the new job in front of it.
            m_jobs->appendNewJob(type, false);
        }
        if (c.pinnedBefore && !c.movable.empty() && c.movable.back() == outputType) {
            // The trailing one carries settings of its own, as one read from a file does.
            m_jobs->getJobPage(m_jobs->getJobCount() - 1)->getGlobalPanel()->setEnabled(false);
        }
        m_jobs->ensurePinnedJob(outputType);
        EXPECT_EQ(types(), c.expected) << c.what;
        EXPECT_EQ(m_jobs->getJobCount(), c.jobCount) << c.what;
        EXPECT_EQ(m_jobs->getBook()->getPinnedPageCount(), 1) << c.what;
        // After the call the pinned job stands at the index equal to the job count. For resize and
        // output that is index 1, and its disabled state shows that the trailing job took the
        // place, not the former pinned one.
        if (c.pinnedBefore && !c.movable.empty() && c.movable.back() == outputType) {
            EXPECT_FALSE(m_jobs->getJobPage(c.jobCount)->getGlobalPanel()->isEnabled()) << c.what;
        }
    }
}

TEST_F(JobsPanelTest, ContextMenuDisablesTheMovesThatCannotHappen)
{
    startWorkspace();
    addJobs({brightnessType, resizeType, brightnessType});
    // Tab 2 cannot move down because the pinned job follows it, and tab 3 is that pinned job,
    // which cannot move at all.
    const struct
    {
        int tab;
        bool up;
        bool down;
    } cases[] = {{0, false, true}, {1, true, true}, {2, true, false}, {3, false, false}};
    for (const auto& c : cases) {
        // The caller owns the menu, and a new one is built for each tab.
        std::unique_ptr<wxMenu> menu = m_jobs->createContextMenu(c.tab);
        EXPECT_EQ(menu->IsEnabled(JobsPanel::ID_MOVE_UP_JOB), c.up) << c.tab;
        EXPECT_EQ(menu->IsEnabled(JobsPanel::ID_MOVE_DOWN_JOB), c.down) << c.tab;
        for (int id : {JobsPanel::ID_REMOVE_JOB, JobsPanel::ID_RESET_JOB, JobsPanel::ID_CLONE_JOB,
                       JobsPanel::ID_ADD_JOBS_ABOVE, JobsPanel::ID_ADD_JOBS_BELOW}) {
            EXPECT_TRUE(menu->IsEnabled(id)) << c.tab << " " << id;
        }
    }
    // Unlike the moves and removeAllJobs, the remove command does take effect on the pinned job.
    m_jobs->runContextCommand(3, JobsPanel::ID_REMOVE_JOB);
    EXPECT_EQ(types(), (std::vector<JobTypeIndex>{brightnessType, resizeType, brightnessType}));
}

TEST_F(JobsPanelTest, RemovingTheLastMovableJobLeavesNoPageShown)
{
    startWorkspace();
    addJobs({brightnessType});
    m_jobs->selectJob(0);
    ASSERT_TRUE(m_jobs->removeSelectedJob());
    // The selection does not pass on to the output job. Its page is now at 0 and has to stay
    // hidden.
    EXPECT_EQ(m_jobs->getSelectedJob(), wxNOT_FOUND);
    EXPECT_FALSE(m_jobs->getJobPage(0)->IsShown());
    EXPECT_EQ(header(), "Job List");
    EXPECT_TRUE(m_jobs->getPlaceholder()->IsShown());
}

TEST_F(JobsPanelTest, WithNotificationsOffNothingIsPostedButTheListKeepsItsLooks)
{
    addJobs({brightnessType});
    m_jobs->setNotificationsEnabled(false);
    EXPECT_TRUE(m_jobs->insertNewJob(0, resizeType, true));
    EXPECT_EQ(header(), "Job List (2)");
    // The insertion at 0 pushed the brightness job to 1, so this disables that one and not the new
    // resize job.
    m_jobs->getJobPage(1)->getShownPanel()->setEnabled(false);
    // The events are taken before the switch goes back on, so the record covers only the silent
    // stretch.
    const Events events = m_frame->takeEvents();
    m_jobs->setNotificationsEnabled(true);
    EXPECT_EQ(events.count(EVT_JOB_ADDED), 0u);
    EXPECT_EQ(events.count(EVT_JOB_SELECTED), 0u);
    EXPECT_EQ(events.count(EVT_JOB_CHANGED), 0u);
    EXPECT_TRUE(m_jobs->getBook()->isTabDimmed(1));
}

TEST_F(JobsPanelTest, TabsAreDimmedByThePanelShownForTheSelectedImage)
{
    m_frame->addImages(3);
    addJobs({brightnessType, resizeType});
    JobPage* page = m_jobs->getJobPage(0);
    page->setOverride(1, true);
    page->getImagePanel(1)->setEnabled(false);
    pumpEvents();
    // No image is selected yet, so the enabled global panel decides and the disabled override for
    // image 1 has no effect on the tab.
    EXPECT_FALSE(m_jobs->getBook()->isTabDimmed(0));

    m_frame->selectImage(1);
    pumpEvents();
    EXPECT_TRUE(m_jobs->getBook()->isTabDimmed(0));
    // The resize job has no override, so selecting image 1 dims only the first tab.
    EXPECT_FALSE(m_jobs->getBook()->isTabDimmed(1));
    m_frame->selectImage(2);
    pumpEvents();
    EXPECT_FALSE(m_jobs->getBook()->isTabDimmed(0));

    m_frame->selectImage(1);
    pumpEvents();
    ASSERT_TRUE(m_jobs->getBook()->isTabDimmed(0));
    // Deleting the selected image takes its disabled override away, so the tab has to brighten
    // without a new selection.
    m_frame->list()->DeleteItem(1);
    pumpEvents();
    EXPECT_FALSE(m_jobs->getBook()->isTabDimmed(0));
    EXPECT_EQ(page->getShownPanel(), page->getGlobalPanel());
}

TEST_F(JobsPanelTest, PlaceholderAsksTheWindowToAddJobsAtTheEnd)
{
    startWorkspace();
    m_frame->m_typesToAdd = {resizeType, brightnessType};
    sendMouse(m_jobs->getPlaceholder(), wxEVT_LEFT_DOWN, 5, 5, true);
    // There are no movable jobs, so the end of the list is place 0, in front of the pinned output
    // job.
    EXPECT_EQ(m_frame->m_addCalls, (std::vector<std::pair<int, bool>>{{0, true}}));
    EXPECT_EQ(types(), (std::vector<JobTypeIndex>{resizeType, brightnessType, outputType}));
    // Of the two jobs added, the last one ends up selected.
    EXPECT_EQ(m_jobs->getSelectedJob(), 1);
}

namespace {

// The chain a run gets: each processor's name in order.
std::vector<std::string> chainNames(JobsPanel* jobs)
{
    std::vector<std::string> names;
    // The index -1 asks for the processors that apply without an image, so overrides play no part.
    for (Processor* processor : jobs->collectProcessors(-1)) {
        names.push_back(processor->name());
    }
    return names;
}

// Four jobs told apart by their settings, the output job pinned behind them.
void fillFourJobs(JobsPanel* jobs)
{
    // Pinning the output job posts nothing. The four jobs appended below do notify, so tests that
    // count events empty the record afterwards.
    jobs->setNotificationsEnabled(false);
    jobs->ensurePinnedJob(outputType);
    jobs->setNotificationsEnabled(true);
    for (JobTypeIndex type : {brightnessType, resizeType, brightnessType, resizeType}) {
        ASSERT_TRUE(jobs->appendNewJob(type, false));
    }
    // Jobs 0 and 2 are both brightness jobs. Disabling job 2 gives it a setting and a dimmed tab
    // that tell the two apart after a move.
    jobs->getJobPage(2)->getGlobalPanel()->setEnabled(false);
}

// Presses on the tab with the real mouse, drags it over the others in turn and lets go.
void dragTab(JobListFrame* frame, size_t tab, std::initializer_list<size_t> over)
{
    RealMouse mouse;
    // Real mouse input goes to the window on top, and the reordering test has a second frame open.
    frame->Raise();
    Listbook* book = frame->jobs()->getBook();
    mouse.moveTo(book->getTab(tab));
    mouse.press();
    for (size_t target : over) {
        // The tab is looked up at each step, so an index means the tab standing there at that
        // moment.
        mouse.moveTo(book->getTab(target));
    }
    mouse.release();
}

} // namespace

TEST_F(JobsPanelTest, DraggingATabReordersTheJobsAsTheMoveCommandsDo)
{
    fillFourJobs(m_jobs);
    // The same list in a second window, reordered by the commands.
    JobListFrame* commands = new JobListFrame;
    fillFourJobs(commands->jobs());
    // Two single steps take the first job from 0 to 1 and then to 2, the same way as one drag onto
    // tab 2.
    ASSERT_TRUE(commands->jobs()->moveJobDown(0));
    ASSERT_TRUE(commands->jobs()->moveJobDown(1));
    pumpEvents();
    m_frame->takeEvents();

    dragTab(m_frame, 0, {2});
    const Events events = m_frame->takeEvents();
    // The whole drag counts as a single move, without the up or down events that the commands
    // post.
    EXPECT_EQ(events, (Events{{EVT_JOB_SELECTED, 1}, {EVT_JOB_MOVED, 1}}));
    EXPECT_EQ(m_jobs->getSelectedJob(), 2);

    const std::vector<JobDescription> dragged = m_jobs->describeJobs();
    const std::vector<JobDescription> moved = commands->jobs()->describeJobs();
    // The size is asserted first because the loop uses one index for both lists.
    ASSERT_EQ(dragged.size(), moved.size());
    for (size_t i = 0; i < dragged.size(); ++i) {
        EXPECT_EQ(dragged[i].typeId, moved[i].typeId) << i;
        EXPECT_EQ(dragged[i].settings, moved[i].settings) << i;
    }
    EXPECT_EQ(chainNames(m_jobs), chainNames(commands->jobs()));
    EXPECT_EQ(types(), (std::vector<JobTypeIndex>{resizeType, brightnessType, brightnessType, resizeType, outputType}));
    EXPECT_TRUE(m_jobs->getBook()->isTabDimmed(1)) << "the disabled job's tab moved with it";
    commands->Destroy();
}

TEST_F(JobsPanelTest, ATabDraggedOntoThePinnedOutputJobStopsInFrontOfIt)
{
    fillFourJobs(m_jobs);
    m_frame->takeEvents();
    // The first job is dragged over the last movable tab and on to the pinned one at 4. It has to
    // stay at index 3.
    dragTab(m_frame, 0, {3, 4});
    pumpEvents();
    EXPECT_EQ(types(), (std::vector<JobTypeIndex>{resizeType, brightnessType, resizeType, brightnessType, outputType}));
    EXPECT_TRUE(m_jobs->getBook()->isPinnedPage(4));
    EXPECT_EQ(m_jobs->getJobCount(), 4);
}
