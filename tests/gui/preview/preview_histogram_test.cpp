// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

#include <gtest/gtest.h>
#include <wx/tglbtn.h>

#include "gui/preview/HistogramPanel.h"
#include "main/image.h"
#include "support/gui_wait.h"
#include "support/run_support.h"

namespace {

// An image whose pixels are given as 16-bit (or HDRI) channel triples.
Magick::Image channelsImage(const std::vector<std::array<double, 3>>& pixels, size_t width)
{
    // The number of pixels has to be a multiple of width: the division drops a remainder, yet the
    // loop below writes every entry. Ten pixels at width 10 make one row.
    const size_t height = pixels.size() / width;
    Magick::Image image(Magick::Geometry(width, height), Magick::Color("black"));
    // Magick++ images share their data by reference count; this makes the image the sole owner
    // before its pixels are written directly.
    image.modifyImage();
    Magick::Pixels view(image);
    Magick::PixelPacket* p = view.get(0, 0, width, height);
    for (size_t i = 0; i < pixels.size(); ++i) {
        // In an HDRI build Quantum is a floating-point type, so negative values, values above
        // 65535 and NaN get through the cast unchanged. The end-bin test depends on that.
        p[i].red = static_cast<Magick::Quantum>(pixels[i][0]);
        p[i].green = static_cast<Magick::Quantum>(pixels[i][1]);
        p[i].blue = static_cast<Magick::Quantum>(pixels[i][2]);
    }
    // Writes the pixel view back to the image; without it the values set above may never reach it.
    view.sync();
    return image;
}

// The default size gives 8 x 4 = 32 pixels, the count that tests expect in a single bin.
Magick::Image solid(double r, double g, double b, size_t width = 8, size_t height = 4)
{
    return channelsImage(std::vector<std::array<double, 3>>(width * height, {r, g, b}), width);
}

bool settled(HistogramGraph* graph)
{
    // isBusy speaks for this graph alone, while the static counter also covers a worker that the
    // graph no longer waits for.
    return !graph->isBusy() && HistogramGraph::runningWorkers() == 0;
}

// Holds one graph that fills a small frame, which owns it as its parent. Tests hand it an image,
// pump events until the worker has delivered, and then read bins or view bitmaps on the GUI
// thread.
struct GraphFixture : public testing::Test
{
    TestFrame frame{wxSize(320, 140)};
    HistogramGraph* graph = nullptr;
    void SetUp() override
    {
        graph = new HistogramGraph(frame.frame());
        frame.fill(graph);
    }
    // TearDown runs before the members are destroyed, so the workers have ended by the time the
    // frame takes the graph with it.
    void TearDown() override { EXPECT_TRUE(pumpUntil([] { return HistogramGraph::runningWorkers() == 0; })); }
    void renderAndWait(const Magick::Image& image)
    {
        graph->setImage(image);
        // The size is checked too, because after a resize the graph can be idle while its views
        // still have the old size. A failed ASSERT leaves only this helper, not the test that
        // called it.
        ASSERT_TRUE(pumpUntil([this] { return settled(graph) && graph->getRenderedSize() == graph->GetClientSize(); }));
    }
};

} // namespace

TEST_F(GraphFixture, BinsOfAKnownImage)
{
    // 4 pure red pixels and 6 of (0, 32768, 65535): 32768 falls into bin 128.
    std::vector<std::array<double, 3>> pixels(4, {65535, 0, 0});
    pixels.insert(pixels.end(), 6, {0, 32768, 65535});
    renderAndWait(channelsImage(pixels, 10));
    ASSERT_TRUE(graph->hasBins());
    const HistogramGraph::Bins& bins = graph->getBins();
    EXPECT_EQ(bins.red[255], 4);
    EXPECT_EQ(bins.red[0], 6);
    EXPECT_EQ(bins.green[0], 4);
    EXPECT_EQ(bins.green[128], 6);
    EXPECT_EQ(bins.blue[0], 4);
    EXPECT_EQ(bins.blue[255], 6);
    // The levels add up the three channels bin by bin: bin 0 holds 6 + 4 + 4 = 14, bin 128 holds 6
    // and bin 255 holds 4 + 0 + 6 = 10.
    for (size_t i = 0; i < 256; ++i) {
        EXPECT_EQ(bins.levels[i], bins.red[i] + bins.green[i] + bins.blue[i]) << i;
    }
}

TEST(HistogramBins, HdriValuesOutsideTheRangeAndNanLandInTheEndBins)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Counts directly, with neither window nor worker. In C++ converting NaN or a value outside
    // the target type's range to an integer is undefined, so the index cannot come from a bare
    // cast. Red shows both ends: -5000 goes to bin 0 and 1e30 to bin 255.
    const HistogramGraph::Bins bins =
        HistogramGraph::countBins(channelsImage({{-5000, 70000, nan}, {1e30, -1e30, 65535}}, 2), 256);
    EXPECT_EQ(bins.red[0], 1);
    EXPECT_EQ(bins.red[255], 1);
    EXPECT_EQ(bins.green[255], 1);
    EXPECT_EQ(bins.green[0], 1);
    EXPECT_EQ(bins.blue[0], 1) << "NaN counts as 0";
    EXPECT_EQ(bins.blue[255], 1);
}

TEST(HistogramBins, ResamplingSpreadsNarrowAndInterpolatesWideGraphs)
{
    std::vector<int32_t> ramp(256);
    for (int i = 0; i < 256; ++i) {
        // A straight ramp makes interpolated values easy to predict: the value at bin position p
        // is 10 * p, for halves too.
        ramp[static_cast<size_t>(i)] = i * 10;
    }
    // Narrower than the bins: every bin's count goes to at most two columns.
    const std::vector<int32_t> ones(256, 1);
    EXPECT_EQ(HistogramGraph::resampleBins(ones, 128), std::vector<int>(128, 2));
    const std::vector<int> spread = HistogramGraph::resampleBins(ramp, 100);
    long total = 0;
    for (int v : spread) {
        total += v;
    }
    // At 100 columns a column covers 2.56 bins, so counts are divided between neighbours and
    // rounded. The sum of 326400 may be off by one count for each of the 256 bins.
    EXPECT_NEAR(total, 255 * 256 / 2 * 10, 256);
    // As wide as the bins or wider: interpolation ending on the last bin.
    EXPECT_EQ(HistogramGraph::resampleBins(ramp, 256), std::vector<int>(ramp.begin(), ramp.end()));
    // 511 columns have 510 gaps for the 255 gaps between bins, so each column advances half a bin:
    // column 2 is bin 1 with 10, column 3 lies at 1.5 with 15, and column 510 is bin 255.
    const std::vector<int> wide = HistogramGraph::resampleBins(ramp, 511);
    EXPECT_EQ(wide[510], 2550);
    EXPECT_EQ(wide[2], 10);
    EXPECT_EQ(wide[3], 15);
}

TEST(HistogramBins, OnePeakIsCutOffInsteadOfFlatteningTheRest)
{
    std::vector<int> columns(100, 10);
    columns.push_back(100000);
    columns.insert(columns.begin(), 20, 0);
    // With 20 empty columns, 100 of height 10 and one of 100000, the reference is twice the common
    // height and ignores the peak.
    EXPECT_EQ(HistogramGraph::scaleReference(columns), 20);
    // An empty histogram gives 0, so code that divides by the reference has to treat that case
    // separately.
    EXPECT_EQ(HistogramGraph::scaleReference(std::vector<int>(50, 0)), 0);
}

TEST_F(GraphFixture, ColoursViewShowsOverlapsAsMixedColoursAndAllThreeAsGrey)
{
    // The outline would darken pixels at the bar's rim, and this test compares exact colours.
    graph->setOutlineWidth(0);
    const int w = graph->GetClientSize().x;
    const int h = graph->GetClientSize().y;
    // From 256 columns on, each bin has a column of its own; in a narrower graph neighbouring bins
    // would share one.
    ASSERT_GE(w, 256);
    struct Case
    {
        Magick::Image image;
        // Bin 255 is drawn in the last column, w - 1. Level 32768 falls into bin 128, which at a
        // width of 320 lies at 128 * 319 / 255 = 160.1, so column 160.
        int column;
        wxColour expected;
    };
    const Case cases[] = {
        {solid(65535, 65535, 0), w - 1, wxColour(255, 255, 0)},
        {solid(0, 65535, 65535), w - 1, wxColour(0, 255, 255)},
        {solid(65535, 0, 65535), w - 1, wxColour(255, 0, 255)},
        {solid(32768, 32768, 32768), static_cast<int>(std::lround(128.0 * (w - 1) / 255)), wxColour(190, 190, 190)},
    };
    for (const Case& c : cases) {
        renderAndWait(c.image);
        const wxImage view = graph->getViewBitmap(HistogramGraph::ChannelColors).ConvertToImage();
        ASSERT_EQ(view.GetWidth(), w);
        // Three rows above the lower edge, the pixel lies well inside the tall bar that a
        // single-coloured image produces.
        const wxColour pixel(view.GetRed(c.column, h - 3), view.GetGreen(c.column, h - 3), view.GetBlue(c.column, h - 3));
        EXPECT_EQ(pixel, c.expected) << c.expected.GetAsString().utf8_str().data();
    }
}

TEST_F(GraphFixture, OutlinedViewsAreDrawnForEveryChannel)
{
    renderAndWait(solid(65535, 0, 32768, 40, 30));
    const int h = graph->GetClientSize().y;
    const wxImage red = graph->getViewBitmap(HistogramGraph::ChannelRed).ConvertToImage();
    const wxImage blue = graph->getViewBitmap(HistogramGraph::ChannelBlue).ConvertToImage();
    const int last = red.GetWidth() - 1;
    // The outline stays on here, so limits are used in place of exact colours: strong in the
    // channel's own colour and weak in another.
    EXPECT_GT(red.GetRed(last, h - 3), 150);
    EXPECT_LT(red.GetGreen(last, h - 3), 80);
    const int middle = static_cast<int>(std::lround(128.0 * last / 255));
    EXPECT_GT(blue.GetBlue(middle, h - 3), 150);
    EXPECT_LT(blue.GetRed(middle, h - 3), 80);
}

TEST_F(GraphFixture, ImagesSetWhileTheWorkerRunsEndWithTheLastOne)
{
    // 360000 pixels keep the worker occupied while the next two images arrive. The last replaces
    // the one waiting, so its 32 pixels are counted in green and the red image leaves no trace.
    graph->setImage(solid(0, 0, 0, 600, 600));
    graph->setImage(solid(65535, 0, 0));
    graph->setImage(solid(0, 65535, 0));
    ASSERT_TRUE(pumpUntil([this] { return settled(graph) && graph->hasBins(); }));
    EXPECT_EQ(graph->getBins().green[255], 32);
    EXPECT_EQ(graph->getBins().red[255], 0);
}

TEST_F(GraphFixture, HiddenGraphWaitsUntilShown)
{
    frame.frame()->Hide();
    graph->setImage(solid(65535, 65535, 65535));
    // Gives a worker that was started in spite of the hidden window the chance to show itself.
    pumpEvents();
    EXPECT_FALSE(graph->isBusy());
    EXPECT_FALSE(graph->hasBins());
    frame.frame()->Show();
    graph->render();
    ASSERT_TRUE(pumpUntil([this] { return settled(graph) && graph->hasBins(); }));
    // Each white pixel counts once in every channel, hence 3 * 32 = 96.
    EXPECT_EQ(graph->getBins().levels[255], 3 * 32);
}

TEST_F(GraphFixture, ClearingDropsTheResultsOfARunningWorker)
{
    graph->setImage(solid(65535, 0, 0, 600, 600));
    // The clearing has to meet a worker under way, or the test would not exercise the dropping of
    // its results.
    ASSERT_TRUE(graph->isBusy());
    graph->clear();
    ASSERT_TRUE(pumpUntil([this] { return settled(graph); }));
    EXPECT_FALSE(graph->hasBins());
    // This size stands for nothing rendered, so it can never equal a client size by chance.
    EXPECT_EQ(graph->getRenderedSize(), wxSize(-1, -1));
}

TEST_F(GraphFixture, ClearingDropsAnImageThatWaitsWhileHidden)
{
    frame.frame()->Hide();
    graph->setImage(solid(65535, 65535, 65535));
    graph->clear();
    frame.frame()->Show();
    graph->render();
    // Checked before any event is pumped: render must find no image left to start with.
    EXPECT_FALSE(graph->isBusy());
    ASSERT_TRUE(pumpUntil([this] { return settled(graph); }));
    EXPECT_FALSE(graph->hasBins());
}

TEST_F(GraphFixture, ClearingDropsTheRestartThatWaitsForARunningWorker)
{
    graph->setImage(solid(65535, 0, 0, 600, 600));
    // With a worker running, this image can only wait for a restart. clear has to drop both the
    // running result and this waiting one.
    graph->setImage(solid(0, 65535, 0));
    ASSERT_TRUE(graph->isBusy());
    graph->clear();
    ASSERT_TRUE(pumpUntil([this] { return settled(graph); }));
    EXPECT_FALSE(graph->hasBins());
    EXPECT_EQ(graph->getRenderedSize(), wxSize(-1, -1));
}

// The columns of a channel's view whose pixel at the row is a bar of the
// channel's colour (the outline darkens a bar's rim, never to below 150).
std::vector<int> barColumns(const wxImage& view, int row, int channel)
{
    std::vector<int> columns;
    for (int x = 0; x < view.GetWidth(); ++x) {
        const int rgb[3] = {view.GetRed(x, row), view.GetGreen(x, row), view.GetBlue(x, row)};
        // A fully transparent pixel is no bar whatever its colour; a view without an alpha channel
        // counts as opaque.
        bool bar = !view.HasAlpha() || view.GetAlpha(x, row) > 0;
        for (int c = 0; c < 3; ++c) {
            // The channel's own value must exceed 150 and both others stay below 80, which no grey
            // pixel can satisfy.
            bar = bar && (c == channel ? rgb[c] > 150 : rgb[c] < 80);
        }
        if (bar) {
            columns.push_back(x);
        }
    }
    return columns;
}

// A run changes the library's thread limit as its images start and end; the
// graph's drawing, on its worker and on the GUI thread, must never be under
// way meanwhile, or the library's per-thread buffers are overrun. Each
// drawing shows the bars of its own image: in each channel's view, one at
// the column of the channel's level and none elsewhere.
TEST_F(GraphFixture, DrawingsGoOnWhileARunChangesTheLibrarysThreads)
{
    const unsigned before = magickThreads();
    // hardware_concurrency may return 0 or a small number; at least 4 keeps the limit really
    // changing between one and several threads.
    const unsigned most = std::max(4u, std::thread::hardware_concurrency());
    std::atomic<bool> stop{false};
    std::thread run([&] {
        for (unsigned i = 0; !stop; ++i) {
            setMagickThreads(i % 2 == 0 ? most : 1);
        }
    });
    const int views[3] = {HistogramGraph::ChannelRed, HistogramGraph::ChannelGreen, HistogramGraph::ChannelBlue};
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        // A new size draws the grid again on the GUI thread.
        frame.frame()->SetClientSize(wxSize(300 + i % 7 * 10, 120 + i % 3 * 10));
        // Over the 40 passes red climbs from 0 to 58500 and green falls from 65535 to 7035, so a
        // drawing left from an earlier pass would show its bars in other columns.
        const double levels[3] = {i * 1500.0, 65535.0 - i * 1500.0, 30000.0};
        renderAndWait(solid(levels[0], levels[1], levels[2], 64, 48));
        const wxSize size = graph->GetClientSize();
        for (int c = 0; c < 3; ++c) {
            const wxImage view = graph->getViewBitmap(views[c]).ConvertToImage();
            ASSERT_EQ(view.GetSize(), size);
            const long bin = std::lround(levels[c] * 255.0 / 65535.0);
            // In pass 10 red is 15000, which gives bin 58; at a width of 330 its column is 58 *
            // 329 / 255 = 74.8, so 75.
            const int column = static_cast<int>(std::lround(bin * (size.x - 1) / 255.0));
            const std::vector<int> bars = barColumns(view, size.y - 3, c);
            EXPECT_NE(std::find(bars.begin(), bars.end(), column), bars.end()) << "channel " << c << " at " << column;
            for (int x : bars) {
                // The graph has more columns than bins, so interpolation and the outline let a bar
                // reach a little beyond its central column.
                EXPECT_LE(std::abs(x - column), 2) << "channel " << c << " has a bar at " << x << " for " << column;
            }
        }
    }
    stop = true;
    // Joining comes before the limit is restored, otherwise the thread could change it once more.
    // The limit holds for the whole process and would carry over into later tests.
    run.join();
    setMagickThreads(before);
}

TEST(HistogramGraphLifetime, DestroyingTheGraphWhileItsWorkerRunsIsSafe)
{
    {
        TestFrame frame(wxSize(300, 120));
        HistogramGraph* graph = new HistogramGraph(frame.frame());
        frame.fill(graph);
        // 2.25 million pixels keep the worker counting beyond the Destroy call below.
        graph->setImage(solid(100, 200, 300, 1500, 1500));
        ASSERT_TRUE(graph->isBusy());
        graph->Destroy();
        pumpEvents(2);
    }
    // Neither the graph nor its frame exists any more, but the counter is static and can still be
    // read. The pumping afterwards handles events the worker may have posted on its way out.
    EXPECT_TRUE(pumpUntil([] { return HistogramGraph::runningWorkers() == 0; }));
    pumpEvents();
}

TEST(HistogramPanel, ButtonsActAsARadioGroupStartingWithColours)
{
    TestFrame frame(wxSize(400, 120));
    HistogramPanel* panel = new HistogramPanel(frame.frame());
    frame.fill(panel);
    EXPECT_EQ(panel->getGraph()->getChannel(), HistogramGraph::ChannelColors);
    EXPECT_TRUE(panel->getChannelButton(HistogramGraph::ChannelColors)->GetValue());
    // Channel 2 comes twice because a bare toggle button would pop up on the second click; in a
    // radio group it stays down.
    for (int channel : {2, 2, 4, 1}) {
        clickToggle(panel->getChannelButton(channel));
        EXPECT_EQ(panel->getGraph()->getChannel(), channel);
        for (int other = 1; other <= 5; ++other) {
            EXPECT_EQ(panel->getChannelButton(other)->GetValue(), other == channel) << channel << " " << other;
        }
    }
}
