// SPDX-License-Identifier: GPL-3.0-or-later
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/config.h>
#include <wx/settings.h>

#include "gui/controls/AutoComboBox.h"
#include "gui/controls/HistogramGraph.h"
#include "gui/controls/NumberText.h"
#include "gui/preview/HistogramPanel.h"
#include "gui/preview/PreviewerModeSelector.h"
#include "gui/preview/PreviewerZoomDialog.h"
#include "gui/preview/ScrolledImagePreviewer.h"
#include "support/gui_wait.h"
#include "support/run_support.h"

namespace {

// Opens the zoom dialog on solid-coloured images and drives it through its buttons, text box, keys
// and mode selector. The checks compare the zoom factor, its text, the zoom mode, the stored size
// and the histogram with what each action should give. Before images are red and after images
// blue, lime or yellow, so a single red level or pixel tells which picture is shown. A test first
// calls open() or openWith(), which set m_dialog, and the helpers then work on that dialog. The
// fixture owns the images, while the dialog gets plain pointers to them.
std::unique_ptr<Image> solidImage(size_t width, size_t height, const char* colour)
{
    return std::unique_ptr<Image>(new Image(Magick::Image(Magick::Geometry(width, height), Magick::Color(colour))));
}

class ZoomDialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The dialog takes its opening size from this group of the global configuration, so a size
        // left by an earlier test would break the checks that expect 800 by 600.
        wxConfigBase::Get()->DeleteGroup("/PreviewerZoomDialog");
        m_before = solidImage(200, 150, "red");
    }
    void TearDown() override
    {
        if (m_dialog != nullptr) {
            m_dialog->Destroy();
        }
        // The image members are destroyed after TearDown returns, so waiting here keeps a
        // histogram worker from outliving the pictures.
        EXPECT_TRUE(pumpUntil([] { return HistogramGraph::runningWorkers() == 0; }));
        // wxWidgets puts off deleting a destroyed top-level window until it is idle. These rounds
        // of events give it that chance before the group is deleted again.
        pumpEvents(3);
        wxConfigBase::Get()->DeleteGroup("/PreviewerZoomDialog");
    }

    // The after images share one size. The default of 200 by 150 is small enough to open at 100%,
    // while tests that need a fitted view pass 3000 by 2000.
    PreviewerZoomDialog* open(size_t afterCount = 1, size_t width = 200, size_t height = 150)
    {
        return openWith(std::vector<wxSize>(afterCount, wxSize(static_cast<int>(width), static_cast<int>(height))));
    }
    // After images of the sizes given, the before image of the first one's.
    PreviewerZoomDialog* openWith(const std::vector<wxSize>& afterSizes)
    {
        // This frees the images of an earlier call, so a test that opens a second dialog calls
        // Destroy() on the first one beforehand.
        m_before = solidImage(afterSizes.front().x, afterSizes.front().y, "red");
        m_after.clear();
        const char* colours[] = {"blue", "lime", "yellow"};
        for (size_t i = 0; i < afterSizes.size(); ++i) {
            // The red levels are 0 for blue, 0 for lime and 255 for yellow, so histogramRed() can
            // tell the third image from the first two, but not those two from each other.
            m_after.push_back(solidImage(afterSizes[i].x, afterSizes[i].y, colours[i % 3]));
        }
        // Ownership stays with m_after. The pointers lead to the heap objects, not to the vector's
        // elements, and stay valid until the vector is cleared.
        std::vector<Image*> after;
        for (const std::unique_ptr<Image>& image : m_after) {
            after.push_back(image.get());
        }
        m_dialog = new PreviewerZoomDialog(m_frame.frame(), "HQ preview", {m_before.get()}, after);
        m_dialog->CentreOnScreen();
        m_dialog->Show();
        // Showing and laying out the window takes several rounds of events, and the tests read
        // sizes and zooms straight after this call.
        pumpEvents(20);
        return m_dialog;
    }

    // The size asked for, unless the bar's controls need more on this screen.
    wxSize openingSize(const wxSize& dip) const
    {
        // Where FromDIP doubles, 800 by 600 becomes 1600 by 1200. Each side is then raised on its
        // own to the dialog's minimum, so a dialog must be open already.
        const wxSize asked = m_dialog->FromDIP(dip);
        const wxSize least = m_dialog->GetMinSize();
        return wxSize(std::max(asked.x, least.x), std::max(asked.y, least.y));
    }
    // Fitted for the view's present size: the picture fills its width or
    // height, less the room of a scroll bar.
    void expectFitted() const
    {
        ScrolledImagePreviewer* view = m_dialog->getView();
        const wxSize content = view->getContentSize();
        // Room for both scroll bars is taken off whether or not they are visible.
        const wxSize room = view->GetSize() - wxSize(wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, view),
                                                     wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, view));
        EXPECT_LE(content.x, room.x);
        EXPECT_LE(content.y, room.y);
        // One side has to reach the room, with 2 pixels allowed for rounding. A 3000 by 2000
        // picture in a room of 780 by 500 becomes 750 by 500: the width falls short, but the
        // height matches.
        EXPECT_TRUE(content.x >= room.x - 2 || content.y >= room.y - 2) << content.x << "x" << content.y;
    }
    double zoom() const { return m_dialog->getView()->getZoom(); }
    wxString zoomText() const { return m_dialog->getZoomBox()->GetValue(); }
    void type(const wxString& text)
    {
        m_dialog->getZoomBox()->SetValue(text);
        // SetValue() does not send wxEVT_TEXT_ENTER, so the Enter key's event is built by hand and
        // sent as if from the box.
        wxCommandEvent enter(wxEVT_TEXT_ENTER, m_dialog->getZoomBox()->GetId());
        enter.SetEventObject(m_dialog->getZoomBox());
        m_dialog->getZoomBox()->ProcessWindowEvent(enter);
    }
    // Enabled states of "Fit window", "Fill window" and "Actual size (100%)".
    std::vector<bool> modeButtons() const
    {
        return {m_dialog->getFitButton()->IsEnabled(), m_dialog->getFillButton()->IsEnabled(),
                m_dialog->getActualSizeButton()->IsEnabled()};
    }
    // The most frequent red level of what the histogram shows.
    int histogramRed() const
    {
        HistogramGraph* graph = m_dialog->getHistogram()->getGraph();
        // The bins are computed in the background, so reading them before the graph is idle could
        // give the previous image's values or none.
        EXPECT_TRUE(pumpUntil([graph] { return !graph->isBusy() && graph->hasBins(); }));
        const std::vector<int32_t>& red = graph->getBins().red;
        // A solid image has its pixels in one bin, so the index of the largest bin is the red
        // level itself: 0 for blue, 255 for red or yellow.
        return static_cast<int>(std::max_element(red.begin(), red.end()) - red.begin());
    }
    // A mode chosen in the selector, once the dialog has followed it.
    void select(int mode)
    {
        m_dialog->getModeSelector()->selectMode(mode);
        EXPECT_TRUE(pumpUntil([this, mode] { return m_dialog->getView()->getMode() == mode; }));
    }
    // Returns whether the handler skipped the event. A skipped wxEVT_CHAR_HOOK goes on to the
    // focused control, an unskipped one stops at the dialog.
    bool key(int code, bool control = false)
    {
        wxKeyEvent event(wxEVT_CHAR_HOOK);
        event.m_keyCode = code;
        event.m_controlDown = control;
        event.SetEventObject(m_dialog);
        m_dialog->ProcessWindowEvent(event);
        return event.GetSkipped();
    }

    TestFrame m_frame;
    std::unique_ptr<Image> m_before;
    std::vector<std::unique_ptr<Image>> m_after;
    // Deleted through Destroy(), not by the fixture. A test that destroys its last dialog itself
    // sets this back to null, or TearDown would destroy it a second time.
    PreviewerZoomDialog* m_dialog = nullptr;
};

} // namespace

TEST_F(ZoomDialogTest, ASmallImageOpensAtActualSizeInCustomModeAndALargeOneFitted)
{
    open();
    EXPECT_DOUBLE_EQ(zoom(), 1.0);
    EXPECT_EQ(zoomText(), "100%");
    EXPECT_EQ(m_dialog->getZoomMode(), ZoomMode::Custom);
    // The buttons follow the mode, not the zoom: at 100% in Custom mode "Actual size" stays
    // enabled, whereas actualSize() at the same zoom disables it.
    EXPECT_EQ(modeButtons(), (std::vector<bool>{true, true, true}));
    m_dialog->Destroy();

    open(1, 3000, 2000);
    EXPECT_LT(zoom(), 1.0);
    EXPECT_EQ(m_dialog->getZoomMode(), ZoomMode::Fit);
    EXPECT_EQ(modeButtons(), (std::vector<bool>{false, true, true}));
    expectFitted();
    EXPECT_EQ(m_dialog->GetSize(), openingSize(wxSize(800, 600)));
}

TEST_F(ZoomDialogTest, ModeButtonsFollowTheZoomModeAndAResizeKeepsTheZoomButMakesItCustom)
{
    open(1, 3000, 2000);
    m_dialog->fillWindow();
    EXPECT_EQ(m_dialog->getZoomMode(), ZoomMode::Fill);
    EXPECT_EQ(modeButtons(), (std::vector<bool>{true, false, true}));
    m_dialog->actualSize();
    EXPECT_DOUBLE_EQ(zoom(), 1.0);
    EXPECT_EQ(modeButtons(), (std::vector<bool>{true, true, false}));
    m_dialog->fitWindow();
    const double fitted = zoom();

    // If the bar's controls need more than 1100 by 700, openingSize() returns the minimum, which
    // the dialog may already have. The 20 extra pixels make sure that the size changes and a
    // resize takes place.
    const wxSize resized = openingSize(wxSize(1100, 700)) + wxSize(20, 0);
    m_dialog->SetSize(resized);
    pumpEvents(20);
    EXPECT_EQ(m_dialog->getZoomMode(), ZoomMode::Custom);
    EXPECT_EQ(modeButtons(), (std::vector<bool>{true, true, true}));
    EXPECT_DOUBLE_EQ(zoom(), fitted);
    wxConfigBase* config = wxConfigBase::Get();
    // Sizes are stored in DIPs, independent of the screen's scale. The default of 0 makes a
    // missing entry fail the check.
    EXPECT_EQ(config->ReadLong("/PreviewerZoomDialog/Geometry/SizeX", 0), m_dialog->ToDIP(resized).x);
    EXPECT_EQ(config->ReadLong("/PreviewerZoomDialog/Geometry/SizeY", 0), m_dialog->ToDIP(resized).y);
}

TEST_F(ZoomDialogTest, TheStoredSizeOpensTheNextDialogRaisedToTheMinimum)
{
    const struct
    {
        long x, y;
        // Each side is raised separately: 900 by 100 opens at 900 by 600 and keeps its stored
        // width.
        wxSize opened;
    } cases[] = {{1000, 700, wxSize(1000, 700)}, {300, 200, wxSize(800, 600)}, {900, 100, wxSize(900, 600)}};
    for (const auto& c : cases) {
        wxConfigBase::Get()->Write("/PreviewerZoomDialog/Geometry/SizeX", c.x);
        wxConfigBase::Get()->Write("/PreviewerZoomDialog/Geometry/SizeY", c.y);
        open();
        EXPECT_EQ(m_dialog->GetSize(), openingSize(c.opened)) << c.x << "x" << c.y;
        m_dialog->Destroy();
        m_dialog = nullptr;
    }
}

TEST_F(ZoomDialogTest, StepsGoThroughTheLevelsAndEveryZoomByValueIsCustom)
{
    open(1, 3000, 2000);
    const struct
    {
        // A step goes to the next level in its direction, even from a zoom between levels: 0.2371
        // goes in to 0.25, and 0.08 goes out to 0.0625. At the ends, 32.0 and 0.001, it changes
        // nothing. Levels such as 2/3 are exact, and only their text is rounded, to "66.67%".
        double from;
        bool in;
        double to;
        const char* text;
    } cases[] = {{0.2371, true, 0.25, "25%"},  {1.0, true, 2.0, "200%"},       {1.0, false, 2.0 / 3, "66.67%"},
                 {32.0, true, 32.0, "3200%"}, {0.001, false, 0.001, "0.1%"}, {0.08, false, 0.0625, "6.25%"},
                 {0.3, true, 1.0 / 3, "33.33%"}, {0.3, false, 0.25, "25%"},   {0.05, true, 1.0 / 16, "6.25%"}};
    for (const auto& c : cases) {
        // Starting each case in Fit mode lets the check for Custom prove that this case's step
        // changed the mode.
        m_dialog->fitWindow();
        m_dialog->getView()->setZoom(c.from);
        ASSERT_TRUE(click(c.in ? m_dialog->getZoomInButton() : m_dialog->getZoomOutButton()));
        EXPECT_DOUBLE_EQ(zoom(), c.to) << c.from << (c.in ? " in" : " out");
        EXPECT_EQ(zoomText(), c.text) << c.from;
        EXPECT_EQ(m_dialog->getZoomMode(), ZoomMode::Custom) << c.from;
    }
    m_dialog->setZoom(1.0 / 12);
    EXPECT_EQ(zoomText(), "8.33%");
}

TEST_F(ZoomDialogTest, TypedZoomsReadTheNumberInFrontAndAreRewrittenFromTheZoomInEffect)
{
    open();
    const struct
    {
        // The number in front counts and the rest is dropped, so "12.5x" gives 0.125. Numbers out
        // of range go to the nearest limit: "-5" to 0.001, "5000" to 32.0. Text without a finite
        // number ends at 1.0 here.
        const char* typed;
        double zoom;
        const char* shown;
    } cases[] = {{"150", 1.5, "150%"},     {"150 %", 1.5, "150%"},   {"150%%", 1.5, "150%"},
                 {"  75% ", 0.75, "75%"},  {"abc", 1.0, "100%"},     {"0", 0.001, "0.1%"},
                 {"-5", 0.001, "0.1%"},    {"5000", 32.0, "3200%"},  {"12.5x", 0.125, "12.5%"},
                 {"1e999", 1.0, "100%"},   {"nan", 1.0, "100%"},     {"33.333", 0.33333, "33.33%"}};
    for (const auto& c : cases) {
        m_dialog->fitWindow();
        type(c.typed);
        EXPECT_NEAR(zoom(), c.zoom, 1e-12) << c.typed;
        // The text is rounded to two decimals but the zoom is not: "33.333" sets 0.33333 and shows
        // "33.33%".
        EXPECT_EQ(zoomText(), c.shown) << c.typed;
        EXPECT_EQ(m_dialog->getZoomMode(), ZoomMode::Custom) << c.typed;
    }
    // A choice of the list works as a typed value.
    AutoComboBox* box = m_dialog->getZoomBox();
    box->SetSelection(4);
    // SetSelection() sends no event, so the choice is announced by hand. Index 4 is the fifth
    // entry, 300%.
    wxCommandEvent chosen(wxEVT_COMBOBOX, box->GetId());
    chosen.SetEventObject(box);
    box->ProcessWindowEvent(chosen);
    EXPECT_DOUBLE_EQ(zoom(), 3.0);
}

// A number cut short by a decimal mark of another notation ("12,5" where
// the user writes "12.5", or the other way round) is refused whole: the
// zoom stays and the box shows it again, in the user's notation.
TEST_F(ZoomDialogTest, ANumberCutShortByADecimalMarkIsRefusedAndTheZoomStays)
{
    open();
    const wxString own(userDecimalSeparator());
    const wxString foreign = own == "." ? "," : ".";
    // 0.125 is used because its text needs a decimal mark, which shows the notation the box writes
    // in.
    m_dialog->setZoom(0.125);
    EXPECT_EQ(zoomText(), "12" + own + "5%");
    // With "." as the user's mark these are "33,5%", "33.5.1" and "1,000". Reading just the number
    // in front would zoom to 33% or 1% without a word, so grouped thousands are refused too.
    for (const wxString& typed : {"33" + foreign + "5%", "33" + own + "5" + own + "1", "1" + foreign + "000"}) {
        type(typed);
        EXPECT_DOUBLE_EQ(zoom(), 0.125) << typed;
        EXPECT_EQ(zoomText(), "12" + own + "5%") << typed;
    }
    type("33" + own + "5%");
    EXPECT_DOUBLE_EQ(zoom(), 0.335);
}

TEST_F(ZoomDialogTest, KeysZoomAndStillReachTheFocusedControl)
{
    open();
    const struct
    {
        int code;
        bool control;
        // The cases build on one another: the zoom climbs from 1.0 to 4.0 and comes back, so their
        // order matters. Without Control, '=' and '-' leave the zoom alone.
        double zoom;
    } cases[] = {{WXK_ADD, false, 2.0},       {WXK_NUMPAD_ADD, false, 3.0}, {'=', true, 4.0},
                 {WXK_SUBTRACT, false, 3.0}, {'-', true, 2.0},            {WXK_NUMPAD_SUBTRACT, false, 1.0},
                 {'=', false, 1.0},          {'-', false, 1.0},           {'a', true, 1.0}};
    for (const auto& c : cases) {
        EXPECT_TRUE(key(c.code, c.control)) << c.code;
        EXPECT_DOUBLE_EQ(zoom(), c.zoom) << c.code << " " << c.control;
    }
}

TEST_F(ZoomDialogTest, PreviousAndNextStepThroughTheAfterImagesAndTheHistogramFollows)
{
    open(1);
    EXPECT_FALSE(m_dialog->getPreviousButton()->IsShown());
    EXPECT_FALSE(m_dialog->getNextButton()->IsShown());
    // Indexes start at 0, so a single after image has no index 1.
    EXPECT_FALSE(m_dialog->showImage(1));
    m_dialog->Destroy();

    open(3);
    EXPECT_TRUE(m_dialog->getPreviousButton()->IsShown());
    EXPECT_FALSE(m_dialog->getPreviousButton()->IsEnabled());
    EXPECT_TRUE(m_dialog->getNextButton()->IsEnabled());
    EXPECT_EQ(histogramRed(), 0) << "blue after image";

    ASSERT_TRUE(click(m_dialog->getNextButton()));
    ASSERT_TRUE(click(m_dialog->getNextButton()));
    EXPECT_EQ(m_dialog->getImageIndex(), 2);
    EXPECT_TRUE(m_dialog->getPreviousButton()->IsEnabled());
    EXPECT_FALSE(m_dialog->getNextButton()->IsEnabled());
    EXPECT_EQ(histogramRed(), 255) << "yellow after image";
    EXPECT_FALSE(m_dialog->showImage(3));
    EXPECT_FALSE(m_dialog->showImage(-1));
    EXPECT_EQ(m_dialog->getImageIndex(), 2);

    // In mode "Before" the histogram stays on the before image.
    select(PreviewModeBefore);
    ASSERT_TRUE(click(m_dialog->getPreviousButton()));
    EXPECT_EQ(m_dialog->getImageIndex(), 1);
    ASSERT_TRUE(click(m_dialog->getPreviousButton()));
    // Checked at index 0 on purpose: the yellow image at index 2 has red level 255 as well, and
    // only a blue or lime after image tells the two modes apart.
    EXPECT_EQ(histogramRed(), 255) << "red before image";
    select(PreviewModeAfter);
    EXPECT_EQ(histogramRed(), 0) << "blue after image";
}

TEST_F(ZoomDialogTest, AModeChangeOrAnotherImageRefitsAFittedView)
{
    // A wide after image, then a tall one.
    openWith({wxSize(1600, 400), wxSize(400, 1600)});
    select(PreviewModeAfter);
    m_dialog->fitWindow();
    const double single = zoom();
    select(PreviewModeHorizontal);
    // Side by side, two images 1600 wide need 3200. The width already limited the single view, so
    // the zoom halves, give or take 5%.
    EXPECT_NEAR(zoom(), single / 2, single * 0.05) << "twice the width to fit";
    EXPECT_EQ(m_dialog->getZoomMode(), ZoomMode::Fit);
    select(PreviewModeAfter);
    EXPECT_DOUBLE_EQ(zoom(), single);

    ASSERT_TRUE(click(m_dialog->getNextButton()));
    EXPECT_EQ(m_dialog->getImageIndex(), 1);
    EXPECT_EQ(m_dialog->getZoomMode(), ZoomMode::Fit);
    // The first image is limited by its width, the tall one by its height, so an unchanged zoom
    // would mean that no refit took place.
    EXPECT_NE(zoom(), single);
    expectFitted();

    m_dialog->setZoom(0.5);
    select(PreviewModeHorizontal);
    EXPECT_DOUBLE_EQ(zoom(), 0.5) << "a custom zoom stays";
    ASSERT_TRUE(click(m_dialog->getPreviousButton()));
    EXPECT_DOUBLE_EQ(zoom(), 0.5) << "a custom zoom stays";
}

TEST_F(ZoomDialogTest, OnScreenTheZoomWindowShowsItsBarAndThePicture)
{
    open(2, 3000, 2000);
    select(PreviewModeHorizontalOverlap);
    // The screen is grabbed once the graph is idle, so the picture holds a finished histogram.
    ASSERT_TRUE(pumpUntil([this] { return !m_dialog->getHistogram()->getGraph()->isBusy(); }));
    const wxImage screen = grabWindow(m_dialog);
    const PictureStatistics stats = pictureStatistics(screen);
    EXPECT_GT(stats.colours, 20u);
    EXPECT_GT(stats.greySpread, 15.0);
    // The view's half with the before image is red, the other half blue.
    const wxImage view = grabWindow(m_dialog->getView());
    // Points at a quarter and three quarters of the width lie well away from the middle, where the
    // halves meet. The limits of 200 and 50 leave some slack around pure 255 and 0.
    const int y = view.GetHeight() / 2;
    EXPECT_GT(view.GetRed(view.GetWidth() / 4, y), 200);
    EXPECT_LT(view.GetBlue(view.GetWidth() / 4, y), 50);
    EXPECT_GT(view.GetBlue(3 * view.GetWidth() / 4, y), 200);
    EXPECT_LT(view.GetRed(3 * view.GetWidth() / 4, y), 50);
}

// The zoom box shows every zoom text whole, its "%" included.
TEST_F(ZoomDialogTest, TheZoomBoxShowsEveryZoomTextWhole)
{
    open();
    AutoComboBox* box = m_dialog->getZoomBox();
    // Zooms end at 3200%, so four digits with two decimals, as in "1234.57%", is the longest form
    // the box has to hold.
    for (const char* text : {"100%", "33.33%", "0.1%", "3200%", "1234.57%"}) {
        EXPECT_GE(lastCharacterShown(box, box, text), 0.9) << text;
    }
}
