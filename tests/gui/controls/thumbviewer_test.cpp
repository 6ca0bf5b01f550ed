// SPDX-License-Identifier: GPL-3.0-or-later
#include <map>
#include <thread>

#include <gtest/gtest.h>
#include <wx/listctrl.h>
#include <wx/scrolwin.h>

#include "gui/controls/Thumbviewer.h"
#include "main/platform.h"
#include "support/fixtures.h"
#include "support/gui_wait.h"

namespace {

// A list of image rows whose item data point at the rows' file names, as
// the queue and the output dialog keep them.
struct ThumbList
{
    // The parent window owns the control and deletes it; this struct holds just a pointer to it.
    wxListCtrl* list;
    // Held by pointer so that the addresses stored as item data stay valid when the vector grows.
    // A row deleted from the list leaves its file name here, so its old data still point at a live
    // object.
    std::vector<std::unique_ptr<wxFileName>> files;

    explicit ThumbList(wxWindow* parent)
        : list(new wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxSize(200, 100), wxLC_REPORT))
    {
        list->InsertColumn(0, "file");
    }
    // Appends a row in the order a watching viewer needs: the file name is stored first, then the
    // item is filled in completely, and the insertion comes last because it is what makes the row
    // known.
    void add(const std::string& path)
    {
        files.emplace_back(new wxFileName(fromUtf8(path)));
        wxListItem item;
        // The current count as the id puts the row at the end; with 2 rows present the new one
        // gets index 2.
        item.SetId(list->GetItemCount());
        item.SetText(files.back()->GetFullName());
        item.SetData(files.back().get());
        list->InsertItem(item);
    }
};

// Writes an image of one colour and returns its path, ready for ThumbList::add. The extension in
// the name decides the file format. A single colour lets a test recognise a thumbnail from one
// pixel, whatever the scaling did to its size.
std::string writeSolid(const TempDir& dir, const std::string& name, const char* colour, size_t w = 160,
                       size_t h = 90)
{
    Magick::Image image(Magick::Geometry(w, h), Magick::Color(colour));
    image.write(dir.file(name));
    return dir.file(name);
}

// Meant as a condition to poll while events are pumped. A viewer without items gives true at once,
// so rows must be in place before a test waits on this.
bool allThumbnails(Thumbviewer* viewer)
{
    for (int i = 0; i < viewer->getItemCount(); ++i) {
        if (!viewer->getThumbnail(i).IsOk()) {
            return false;
        }
    }
    return true;
}

// Samples the middle pixel, away from the edges that scaling could blend. The bitmap must be
// valid, so callers wait for allThumbnails first.
wxColour centreOf(const wxBitmap& bitmap)
{
    const wxImage image = bitmap.ConvertToImage();
    const int x = image.GetWidth() / 2, y = image.GetHeight() / 2;
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

wxColour pixelOf(const wxImage& image, const wxPoint& point)
{
    return wxColour(image.GetRed(point.x, point.y), image.GetGreen(point.x, point.y), image.GetBlue(point.x, point.y));
}

// A mouse button pressed at a point of the viewer's scrolled window.
void press(Thumbviewer* viewer, wxEventType type, const wxPoint& point)
{
    wxWindow* window = viewer->getScrolledWindow();
    wxMouseEvent event(type);
    event.SetEventObject(window);
    event.SetPosition(point);
    // The event is handed to the handler directly, so the viewer has dealt with the press by the
    // time this returns and no events need pumping for that step.
    window->GetEventHandler()->ProcessEvent(event);
}

// The members are built in this order because the list needs the frame as its parent. Destruction
// runs the other way, after TearDown, so the file names and the temporary folder outlast the
// workers that TearDown waits for.
struct ThumbFixture : public testing::Test
{
    TempDir dir;
    TestFrame frame{wxSize(900, 300)};
    ThumbList rows{frame.frame()};
    Thumbviewer* viewer = nullptr;

    // Rows added before this call test what the viewer picks up when it is built; rows added
    // afterwards test how it follows the list. The default style gives the sideways strip with an
    // 80 x 70 picture box.
    void makeViewer(long style = wxHSCROLL)
    {
        viewer = new Thumbviewer(frame.frame(), wxID_ANY, rows.list, wxDefaultPosition, wxDefaultSize, 80, 70, true,
                                 style, true);
        frame.frame()->GetSizer()->Add(rows.list, 0, wxEXPAND);
        frame.fill(viewer);
    }
    void TearDown() override
    {
        // The count is shared by all viewers, so waiting for zero also keeps the workers of one
        // test out of the numbers the next one checks.
        EXPECT_TRUE(pumpUntil([] { return Thumbviewer::runningWorkers() == 0; }));
    }
};

} // namespace

TEST(ThumbviewerWorkers, LimitIsHalfTheHardwareThreadsBetweenOneAndFour)
{
    // Half is rounded down and then clamped: 3 gives 1, 6 gives 3, and 16 would give 8 but stops
    // at 4. Zero is what the standard library reports when the number of threads is unknown, and
    // it still has to allow one worker.
    const std::pair<unsigned, int> cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {6, 3}, {8, 4}, {16, 4}};
    for (const auto& c : cases) {
        EXPECT_EQ(Thumbviewer::maxWorkersFor(c.first), c.second) << c.first;
    }
}

TEST_F(ThumbFixture, ExistingRowsGetItemsAndSelectedOnesAreHighlighted)
{
    for (const char* colour : {"red", "lime", "blue"}) {
        rows.add(writeSolid(dir, std::string(colour) + ".png", colour));
    }
    // Selected before the viewer exists, so the viewer has to read the state from the list and
    // can't rely on a selection event.
    rows.list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    makeViewer();
    ASSERT_EQ(viewer->getItemCount(), 3);
    ASSERT_TRUE(pumpUntil([this] { return allThumbnails(viewer); }));
    // A 160 x 90 picture fits the 80 x 70 box at 80 x 45.
    EXPECT_EQ(viewer->getThumbnail(0).GetWidth(), 80);
    // The width sets the scale, since 80 / 160 = 0.5 is smaller than 70 / 90; the height follows
    // as 90 * 0.5 = 45.
    EXPECT_EQ(viewer->getThumbnail(0).GetHeight(), 45);

    // On screen: each cell shows its picture, the selected one on grey.
    const wxImage shown = grabWindow(viewer->getScrolledWindow());
    const wxColour colours[] = {wxColour(255, 0, 0), wxColour(0, 255, 0), wxColour(0, 0, 255)};
    for (int i = 0; i < 3; ++i) {
        const wxRect cell = viewer->getItemRect(i);
        // Samples 40 pixels below the top of the cell, 35 being half the height of the 70 high
        // picture box, so the point lies within the 45 high picture.
        EXPECT_EQ(pixelOf(shown, wxPoint(cell.x + cell.width / 2, cell.y + 5 + 35)), colours[i]) << i;
        // The corner pixel lies outside the picture and shows the background. Comparing the match
        // with i == 1 checks both directions: the second cell is grey and the others are not.
        EXPECT_EQ(pixelOf(shown, cell.GetTopLeft() + wxPoint(1, 1)) == wxColour(230, 230, 230), i == 1) << i;
    }
}

TEST_F(ThumbFixture, SixteenBitPngTaggedAsSmallThumbnailConvertsExactly)
{
    // A text chunk that claims a thumbnail size is no proof of 8-bit samples.
    Magick::Image image(Magick::Geometry(160, 90), Magick::Color(65535, 32900, 1000));
    image.depth(16);
    image.attribute("Thumb::Size", "100");
    image.write(dir.file("deep.png"));
    rows.add(dir.file("deep.png"));
    rows.add(write16BitPng(dir.file("plain16.png")));
    makeViewer();
    ASSERT_TRUE(pumpUntil([this] { return allThumbnails(viewer); }));
    // Going from 16 to 8 bits divides by 257 and rounds: 65535 gives 255, 32900 gives 128 and 1000
    // gives 3.89, so 4. Dropping the low byte would turn 1000 into 3, which is why this value
    // tells the two conversions apart.
    EXPECT_EQ(centreOf(viewer->getThumbnail(0)), wxColour(255, 128, 4));
    EXPECT_EQ(centreOf(viewer->getThumbnail(1)), wxColour(128, 4, 253));
}

TEST_F(ThumbFixture, ThumbnailsReachTheRowsTheyWereMadeForAfterDeletions)
{
    makeViewer();
    const char* colours[] = {"red", "lime", "blue", "yellow", "cyan", "magenta"};
    for (const char* colour : colours) {
        rows.add(writeSolid(dir, std::string(colour) + ".png", colour));
    }
    // Deleting index 3 first leaves index 1 where it was, so yellow and lime go. Blue was
    // requested at index 2, which now belongs to cyan; a thumbnail delivered by its old index
    // would end up in the wrong cell.
    rows.list->DeleteItem(3);
    rows.list->DeleteItem(1);
    ASSERT_EQ(viewer->getItemCount(), 4);
    ASSERT_TRUE(pumpUntil([this] { return allThumbnails(viewer); }));
    const wxColour expected[] = {wxColour(255, 0, 0), wxColour(0, 0, 255), wxColour(0, 255, 255),
                                 wxColour(255, 0, 255)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(centreOf(viewer->getThumbnail(i)), expected[i]) << i;
    }
}

TEST_F(ThumbFixture, ClearingTheListWhileWorkersRunDropsEverything)
{
    makeViewer();
    for (int i = 0; i < 8; ++i) {
        // Large images make the reads take long enough that some are likely to be under way when
        // the list is cleared.
        rows.add(writeSolid(dir, "big" + std::to_string(i) + ".png", "gray", 1500, 1500));
    }
    rows.list->DeleteAllItems();
    EXPECT_EQ(viewer->getItemCount(), 0);
    ASSERT_TRUE(pumpUntil([] { return Thumbviewer::runningWorkers() == 0; }));
    // A worker that has ended may have left a result in the event queue. Handling it here shows
    // that a late result doesn't bring an item back.
    pumpEvents();
    EXPECT_EQ(viewer->getItemCount(), 0);
    EXPECT_EQ(Thumbviewer::registeredWorkers(), 0);
}

TEST_F(ThumbFixture, DestroyingTheViewerWhileWorkersReadLargeImagesIsSafe)
{
    makeViewer();
    for (int i = 0; i < 6; ++i) {
        rows.add(writeSolid(dir, "big" + std::to_string(i) + ".png", "gray", 1500, 1500));
    }
    // Makes sure there is work in progress; without it the destruction below would prove nothing.
    ASSERT_GT(Thumbviewer::registeredWorkers(), 0);
    // For a child window this deletes the viewer right away, so the fixture's pointer must not be
    // used from here on.
    viewer->Destroy();
    pumpEvents(2);
    // Registered and running workers are counted apart: the registrations end with the viewer,
    // while a thread may still be busy with its image and is waited for on the next line.
    EXPECT_EQ(Thumbviewer::registeredWorkers(), 0);
    ASSERT_TRUE(pumpUntil([] { return Thumbviewer::runningWorkers() == 0; }));
    // The list lives on and can still change without the viewer.
    rows.list->DeleteAllItems();
}

TEST_F(ThumbFixture, TwoViewersShareTheWorkerLimitAndBothGetTheirThumbnails)
{
    makeViewer();
    ThumbList otherRows(frame.frame());
    Thumbviewer* other = new Thumbviewer(frame.frame(), wxID_ANY, otherRows.list, wxDefaultPosition, wxDefaultSize,
                                         180, 140, true, wxVSCROLL, false);
    frame.fill(other);
    // The limit comes from the cores this process may use, so the test adapts to the machine it
    // runs on.
    const int limit = Thumbviewer::maxWorkersFor(usableCores());
    std::vector<std::string> first, second;
    for (int i = 0; i < 12; ++i) {
        first.push_back(writeSolid(dir, "a" + std::to_string(i) + ".png", "red", 1200, 800));
        second.push_back(writeSolid(dir, "b" + std::to_string(i) + ".png", "blue", 600, 400));
    }
    // The first viewer takes every worker place; the second one's requests
    // wait until a place frees.
    int most = 0;
    for (const std::string& path : first) {
        rows.add(path);
        // Sampled after every added row as well as while waiting, because the peak may come and go
        // between two polls. The count covers both viewers together.
        most = std::max(most, Thumbviewer::registeredWorkers());
    }
    for (const std::string& path : second) {
        otherRows.add(path);
        most = std::max(most, Thumbviewer::registeredWorkers());
    }
    ASSERT_TRUE(pumpUntil([&] {
        most = std::max(most, Thumbviewer::registeredWorkers());
        return allThumbnails(viewer) && allThumbnails(other);
    }));
    EXPECT_LE(most, limit);
    // Shows that the sampling did catch a worker; a peak of 0 would meet the upper bound without
    // testing it.
    EXPECT_GE(most, 1);
    // The last request of the second viewer is the one most likely to have waited for a place.
    EXPECT_EQ(centreOf(other->getThumbnail(11)), wxColour(0, 0, 255));
}

TEST_F(ThumbFixture, UnreadableRowsGoOnlyOnceTheQueueIsNoLongerLocked)
{
    makeViewer();
    viewer->setRemoveUnreadable(true);
    rows.add(writeSolid(dir, "good.png", "red"));
    writeTextFile(dir.file("notes.jpg"), "not an image");
    // Set before the bad row is added, so that its failed read is certain to fall within the hold.
    viewer->holdRemovals(true);
    rows.add(dir.file("notes.jpg"));
    ASSERT_TRUE(pumpUntil([] { return Thumbviewer::runningWorkers() == 0; }));
    // The workers are done, but their results may still be queued; the row count means something
    // only after these have been handled.
    pumpEvents();
    EXPECT_EQ(rows.list->GetItemCount(), 2) << "a run holds the queue: the row stays";
    // Releasing the hold removes the refused row within the call: no events are pumped before the
    // count is checked.
    viewer->holdRemovals(false);
    EXPECT_EQ(rows.list->GetItemCount(), 1);
    EXPECT_EQ(viewer->getItemCount(), 1);

    rows.add(dir.file("notes.jpg"));
    // Adding the row makes the count 2 at once, so reaching 1 again means that the viewer removed
    // it by itself, with no hold in force.
    ASSERT_TRUE(pumpUntil([this] { return rows.list->GetItemCount() == 1; }));
    EXPECT_EQ(centreOf(viewer->getThumbnail(0)), wxColour(255, 0, 0));
}

// The worker that read a row gives its verdict before anyone hears of the
// read: what a run waits for, and what keeps it from reading a refused file.
TEST_F(ThumbFixture, EachRowsReadGivesItsVerdictBeforeTheListenerHearsOfIt)
{
    makeViewer();
    viewer->setRemoveUnreadable(true);
    viewer->holdRemovals(true);
    rows.add(writeSolid(dir, "good.png", "red"));
    writeTextFile(dir.file("notes.jpg"), "not an image");
    rows.add(dir.file("notes.jpg"));
    // Both verdicts are fetched before any events are pumped. Shared ownership keeps them usable
    // after their row is gone, as happens to the second one below.
    const std::shared_ptr<const ReadVerdict> good = viewer->getReadVerdict(0);
    const std::shared_ptr<const ReadVerdict> notes = viewer->getReadVerdict(1);
    ASSERT_TRUE(good && notes);
    // An index past the last row gives null.
    EXPECT_EQ(viewer->getReadVerdict(2), nullptr);
    std::map<std::string, std::string> heard;
    viewer->setReadListener([&](wxUIntPtr data, const std::string& failure, const FileIdentity&) {
        // The item data tell which row was read: the address of the first file name stands for
        // good.png, anything else for notes.jpg.
        const std::shared_ptr<const ReadVerdict>& verdict = reinterpret_cast<wxFileName*>(data) == rows.files[0].get()
                                                                 ? good
                                                                 : notes;
        // Notes the state of the verdict at the moment of the call. The failure text is the key,
        // empty for a good read, so the two rows fill two entries and a listener called too early
        // would leave "not given".
        heard[failure] = verdict->isGiven() ? verdict->refusal() : "not given";
    });
    ASSERT_TRUE(pumpUntil([&] { return heard.size() == 2; }));
    EXPECT_EQ(heard[""], "");
    EXPECT_EQ(heard["Unable to read image"], "Unable to read image");
    EXPECT_EQ(rows.list->GetItemCount(), 2) << "held, the refused row stays, refused";
    viewer->holdRemovals(false);
    EXPECT_EQ(rows.list->GetItemCount(), 1);
    // Compares the pointers: removing the second row leaves the first with the same verdict
    // object.
    EXPECT_EQ(viewer->getReadVerdict(0), good);
}

TEST_F(ThumbFixture, ClicksSelectRowsAndReportRightClicks)
{
    makeViewer();
    for (const char* colour : {"red", "lime", "blue"}) {
        rows.add(writeSolid(dir, std::string(colour) + ".png", colour));
    }
    long rightClicked = -1;
    frame.frame()->Bind(EVT_THUMBVIEWER_ITEM_RIGHT_CLICK, [&](wxListEvent& event) { rightClicked = event.GetIndex(); });
    // The cells must be laid out before their rectangles can be used as targets.
    pumpEvents();
    auto centre = [this](int i) {
        const wxRect cell = viewer->getItemRect(i);
        return wxPoint(cell.x + cell.width / 2, cell.y + cell.height / 2);
    };
    // The picture of the third cell, then the label at the foot of the first.
    press(viewer, wxEVT_LEFT_DOWN, centre(2));
    // Ten pixels in and three up from the bottom left corner, which is on the label. The second
    // plain click adds to the selection, so two rows are selected afterwards.
    press(viewer, wxEVT_LEFT_DOWN, viewer->getItemRect(0).GetBottomLeft() + wxPoint(10, -3));
    EXPECT_EQ(rows.list->GetSelectedItemCount(), 2);
    EXPECT_NE(rows.list->GetItemState(2, wxLIST_STATE_SELECTED), 0);
    EXPECT_NE(rows.list->GetItemState(0, wxLIST_STATE_SELECTED), 0);
    press(viewer, wxEVT_RIGHT_DOWN, centre(1));
    pumpEvents();
    EXPECT_EQ(rightClicked, 1);
    // The gap between two cells and the room after the last are background.
    rightClicked = -1;
    // Two pixels past the right edge of the second cell is already the gap. The index stays -1
    // only if no right click is reported for it.
    press(viewer, wxEVT_RIGHT_DOWN, viewer->getItemRect(1).GetTopRight() + wxPoint(2, 10));
    pumpEvents();
    EXPECT_EQ(rightClicked, -1);
    // A left press on the background clears the selection.
    press(viewer, wxEVT_LEFT_DOWN, viewer->getItemRect(2).GetTopRight() + wxPoint(20, 10));
    EXPECT_EQ(rows.list->GetSelectedItemCount(), 0);
}

TEST_F(ThumbFixture, ALargeBatchOfRowsIsLaidOutOnceAndKeepsItsOrder)
{
    makeViewer();
    pumpEvents();
    // Taken after pumping, so that the layout from building the viewer is not counted with the
    // batch.
    const int before = viewer->getLayoutCount();
    // Rows without a file to read: each keeps its placeholder.
    const int count = 3000;
    for (int i = 0; i < count; ++i) {
        rows.add(dir.file("missing" + std::to_string(i) + ".png"));
    }
    pumpEvents();
    // No events are handled while the 3000 rows go in, so their layout requests must merge into a
    // single pass.
    EXPECT_EQ(viewer->getLayoutCount(), before + 1);
    ASSERT_EQ(viewer->getItemCount(), count);
    const wxRect first = viewer->getItemRect(0);
    const wxRect second = viewer->getItemRect(1);
    const int pitch = second.x - first.x;
    EXPECT_GT(pitch, first.width);
    // The last cell starts exactly 2999 pitches from the first, so no rounding error builds up
    // along the strip.
    EXPECT_EQ(viewer->getItemRect(count - 1).x - first.x, (count - 1) * pitch);
    // hitTest must undo getItemRect, even for a cell far outside the visible part.
    EXPECT_EQ(viewer->hitTest(viewer->getItemRect(count - 1).GetTopLeft() + wxPoint(2, 2)), count - 1);

    // Selecting the last row brings it into view at the end of the strip.
    rows.list->SetItemState(count - 1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    pumpEvents();
    const wxRect last = viewer->getItemRect(count - 1);
    EXPECT_GE(last.x, 0);
    EXPECT_LE(last.GetRight(), viewer->getScrolledWindow()->GetClientSize().x);
    ASSERT_TRUE(pumpUntil([] { return Thumbviewer::runningWorkers() == 0; }));
    EXPECT_EQ(viewer->getLayoutCount(), before + 1) << "a placeholder that stays lays nothing out again";
}

TEST_F(ThumbFixture, EveryColumnOfAGridStretchesAlikeTheFirstToo)
{
    // The output dialog's grid: four columns of 180 DIP thumbnails fit.
    viewer = new Thumbviewer(frame.frame(), wxID_ANY, rows.list, wxDefaultPosition, wxDefaultSize, 180, 140, true,
                             wxVSCROLL, false);
    frame.fill(viewer);
    for (int i = 0; i < 3; ++i) {
        rows.add(writeSolid(dir, "g" + std::to_string(i) + ".png", "gray", 20, 20));
    }
    pumpEvents();
    // Columns of equal width put the items' centres at equal distances,
    // the first one included.
    auto centre = [this](int i) {
        // Centres are compared because an item need not fill its column, so its left edge says
        // little about the column's width.
        const wxRect rect = viewer->getItemRect(i);
        return rect.x + rect.width / 2;
    };
    const int pitch = centre(1) - centre(0);
    // A distance well above the item's own width shows that the columns have been stretched to
    // share the spare room.
    EXPECT_GT(pitch, viewer->getItemRect(0).width + 20);
    // Halving whole pixel widths and sharing out leftover pixels can shift a centre slightly,
    // hence the tolerance of 2.
    EXPECT_NEAR(centre(2) - centre(1), pitch, 2);
}

TEST_F(ThumbFixture, StripScrollsSidewaysOneUnitPerLineStep)
{
    makeViewer();
    // Thirty items make the strip wider than the window, so there is room to scroll.
    for (int i = 0; i < 30; ++i) {
        rows.add(writeSolid(dir, "s" + std::to_string(i) + ".png", "gray", 20, 20));
    }
    pumpEvents();
    wxScrolledWindow* scrolled = viewer->getScrolledWindow();
    struct Step
    {
        wxEventType type;
        int x;
    };
    const Step steps[] = {{wxEVT_SCROLLWIN_LINEDOWN, 1}, {wxEVT_SCROLLWIN_LINEDOWN, 2}, {wxEVT_SCROLLWIN_LINEUP, 1}};
    for (const Step& step : steps) {
        // The event is a vertical one, yet the view has to move along x: the strip turns line
        // steps into sideways steps.
        wxScrollWinEvent event(step.type, 0, wxVERTICAL);
        event.SetEventObject(scrolled);
        scrolled->GetEventHandler()->ProcessEvent(event);
        int x = -1, y = -1;
        scrolled->GetViewStart(&x, &y);
        EXPECT_EQ(x, step.x);
        EXPECT_EQ(y, 0);
    }
}
