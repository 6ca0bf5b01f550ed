// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/controls/HistogramGraph.h"

#include "gui/base/ThemeColours.h"
#include "gui/base/fonts.h"

#include <algorithm>
#include <cmath>
#include <list>

#include <wx/dcclient.h>
#include <wx/image.h>

#include "main/image.h"
#include "gui/base/bitmaps.h"
#include "main/utils.h"

namespace {

// Counts an image's pixels into bins per channel and turns them into five bar charts over a grid.
// Requests meet in startRender, which copies what the worker needs into a Job; the worker counts
// and draws from that copy, and bins, views and the end of the job are posted back to the graph.
// One job runs at a time, guarded by m_busy, and a request made meanwhile waits in m_pendingImage
// and m_restartPending. Painting shows the views only when their size equals the window's;
// otherwise it shows the grid and tries to start a render.
const Magick::Color levelsGrey(48830, 48830, 48830);
const Magick::Color barRed(65535, 0, 0);
const Magick::Color barGreen(0, 65535, 0);
const Magick::Color barBlue(0, 0, 65535);

Magick::Image transparentLayer(int width, int height)
{
    Magick::Image layer(Magick::Geometry(static_cast<size_t>(width), static_cast<size_t>(height)),
                        Magick::Color("transparent"));
    // The alpha channel must be on, or uncovered pixels would hide the grid that is later
    // composited underneath.
    layer.matte(true);
    return layer;
}

// With 256 bins one step is 257 values: 128 rounds to bin 0, 129 to bin 1 and 65535 to bin 255.
// The limits are tested on the double, before the cast, because converting an out-of-range double
// to int is undefined.
int binIndex(double value, double factor, int binCount)
{
    if (std::isnan(value)) {
        return 0;
    }
    const double index = std::round(factor * value);
    if (index <= 0.0) {
        return 0;
    }
    return index >= binCount - 1 ? binCount - 1 : static_cast<int>(index);
}

void drawBars(Magick::Image& layer, const std::vector<int>& columns, double scale, int height,
              const Magick::Color& colour)
{
    std::list<Magick::Drawable> drawing;
    // Without antialiasing the bars keep their exact colours, which the replacement of white in
    // the colours view relies on.
    drawing.push_back(Magick::DrawableStrokeAntialias(false));
    drawing.push_back(Magick::DrawableStrokeColor(colour));
    drawing.push_back(Magick::DrawableFillColor(colour));
    drawing.push_back(Magick::DrawableStrokeWidth(1));
    bool any = false;
    for (size_t x = 0; x < columns.size(); ++x) {
        if (columns[x] <= 0) {
            continue;
        }
        // A count too small for one pixel gives h = 0 and still marks the bottom row; a count
        // above the scale reference runs past the top edge and is cut off there.
        const double h = std::round(columns[x] * scale);
        drawing.push_back(Magick::DrawableLine(static_cast<double>(x), height - 1 - h, static_cast<double>(x),
                                               height - 1));
        any = true;
    }
    if (any) {
        layer.draw(drawing);
    }
}

// A darker rim along the bars of a layer; returns the outline for the
// colours view.
Magick::Image outline(Magick::Image& layer, double width, double opacity)
{
    Magick::Image t(layer);
    t.threshold(1);
    Magick::Image o(t);
    o.negate(false);
    o.blur(0, width);
    o.composite(t, 0, 0, Magick::ModulusAddCompositeOp);
    if (opacity < 1.0) {
        o.matte(true);
        o.quantumOperator(Magick::OpacityChannel, Magick::MultiplyEvaluateOperator, opacity);
    }
    // The rim is multiplied into the layer in place, so a caller that needs the plain bars must
    // use them before this call.
    layer.composite(o, 0, 0, Magick::MultiplyCompositeOp);
    return o;
}

} // namespace

// Static, so the count outlives a graph that is destroyed while its worker still runs.
WorkerCount HistogramGraph::s_workers;

// The worker's own snapshot of the graph's state, since the members may change, or the graph may
// go, while it runs.
struct HistogramGraph::Job
{
    int width = 0;
    int height = 0;
    Magick::Image background;
    // Null when the render reuses bins that were counted earlier.
    std::unique_ptr<Magick::Image> image;
    Bins bins;
    int binCount = 256;
    int topMargin = 0;
    double outlineWidth = 0.0;
    double outlineOpacity = 0.0;
};

// The size travels with the pictures, so that a window resized in the meantime can tell that they
// no longer fit.
struct HistogramGraph::Views
{
    int width = 0;
    int height = 0;
    Magick::Image levels, red, green, blue, colors;
};

HistogramGraph::HistogramGraph(wxWindow* parent)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0), m_link(this, &s_workers)
{
    // These zeros are only placeholders: m_binsValid stays false, so nothing is rendered before an
    // image is set.
    m_bins.levels.assign(static_cast<size_t>(m_binCount), 0);
    m_bins.red = m_bins.green = m_bins.blue = m_bins.levels;
    m_topMargin = FromDIP(5);
    m_outlineWidth = FromDIP(1);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &HistogramGraph::onPaint, this);
    Bind(wxEVT_SIZE, &HistogramGraph::onSize, this);
    makeBackground();
}

void HistogramGraph::setImage(const Magick::Image& image)
{
    const MagickWork work;
    m_pendingImage.reset(new Magick::Image(image));
    // Magick++ images share their pixels by reference count; this forces a private copy, so the
    // worker does not share pixel data with the caller's image.
    m_pendingImage->modifyImage();
    startRender();
}

void HistogramGraph::setImage(Image* image)
{
    setImage(image->magick());
}

void HistogramGraph::setImage(const wxImage& image)
{
    setImage(magickFromWxImage(image));
}

// A running worker is not stopped, so m_busy stays as it is and m_cleared makes the graph drop the
// results still to come. The rendered size of -1 matches no client size, which sends painting back
// to the grid.
void HistogramGraph::clear()
{
    // An image still waiting is no longer the one on show.
    m_pendingImage.reset();
    m_restartPending = false;
    m_binsValid = false;
    m_cleared = true;
    m_renderedWidth = -1;
    m_renderedHeight = -1;
    Refresh();
}

void HistogramGraph::render()
{
    startRender();
}

// No render is needed, because each job draws all five views; the next paint just picks another
// bitmap.
void HistogramGraph::setChannel(int channel)
{
    m_channel = channel;
    Refresh();
}

// The value is copied into a job when a render starts, so bitmaps already drawn keep their old rim
// until then. A width of 0 or less draws no rim.
void HistogramGraph::setOutlineWidth(double width)
{
    m_outlineWidth = width;
    Refresh();
}

void HistogramGraph::setOutlineOpacity(double opacity)
{
    m_outlineOpacity = opacity;
    Refresh();
}

// An image set while the graph is hidden or busy stays in m_pendingImage, where a newer one
// replaces it, so only the latest is counted. The state flags change only after all the early
// returns; m_cleared in particular must stay set while an old worker can still deliver.
void HistogramGraph::startRender()
{
    if (!IsShownOnScreen()) {
        return;
    }
    if (m_busy) {
        m_restartPending = true;
        return;
    }
    if (!m_binsValid && m_pendingImage == nullptr) {
        return;
    }
    std::shared_ptr<Job> job = std::make_shared<Job>();
    // The move leaves m_pendingImage null, so an image set during this job is recognised as new.
    job->image = std::move(m_pendingImage);
    m_restartPending = false;
    m_busy = true;
    m_cleared = false;
    const wxSize size = GetClientSize();
    job->width = size.x;
    job->height = size.y;
    job->background = m_background;
    job->background.modifyImage();
    job->bins = m_bins;
    job->binCount = m_binCount;
    job->topMargin = m_topMargin;
    job->outlineWidth = m_outlineWidth;
    job->outlineOpacity = m_outlineOpacity;
    // Both functions reach the graph through the port alone. The second posts onRenderDone, the
    // one place that clears m_busy.
    m_link.start([job](const Link::Port& port) { UpdateThread(port, *job); },
                 [](const Link::Port& port) { port.call([](HistogramGraph& graph) { graph.onRenderDone(); }); });
}

void HistogramGraph::UpdateThread(const Link::Port& port, Job& job)
{
    const MagickWork work;
    Bins bins = job.bins;
    if (job.image != nullptr) {
        bool counted = false;
        try {
            bins = countBins(*job.image, job.binCount);
            counted = true;
        } catch (...) {
        }
        // The pixels are no longer needed once counted, so their memory is released before the
        // views are drawn.
        job.image.reset();
        if (counted) {
            port.call([bins](HistogramGraph& graph) { graph.onBinsReady(bins); });
        }
    }
    // A failed count still draws the views of the bins the graph had.
    if (job.width > 0 && job.height > 0) {
        const Views views = UpdateGraphThread(job, bins);
        port.call([views](HistogramGraph& graph) { graph.onViewsReady(views); });
    }
}

// Levels is the sum of the three channel counts, not a brightness: one pure red pixel adds 1 to
// levels[255] and 2 to levels[0]. An image without pixels gives all zeros.
HistogramGraph::Bins HistogramGraph::countBins(Magick::Image image, int binCount)
{
    Bins bins;
    bins.red.assign(static_cast<size_t>(binCount), 0);
    bins.green = bins.blue = bins.levels = bins.red;
    const double factor = (binCount - 1) / 65535.0;
    const size_t width = image.columns();
    const size_t height = image.rows();
    if (width > 0 && height > 0) {
        Magick::Pixels view(image);
        const Magick::PixelPacket* pixels = view.getConst(0, 0, width, height);
        for (size_t i = 0; i < width * height; ++i) {
            ++bins.red[static_cast<size_t>(binIndex(pixels[i].red, factor, binCount))];
            ++bins.green[static_cast<size_t>(binIndex(pixels[i].green, factor, binCount))];
            ++bins.blue[static_cast<size_t>(binIndex(pixels[i].blue, factor, binCount))];
        }
    }
    for (size_t i = 0; i < bins.levels.size(); ++i) {
        bins.levels[i] = bins.red[i] + bins.green[i] + bins.blue[i];
    }
    return bins;
}

// With fewer columns than bins, counts are added up per column; otherwise columns interpolate
// between neighbouring bins. An empty bin list gives zeros.
std::vector<int> HistogramGraph::resampleBins(const std::vector<int32_t>& bins, int width)
{
    std::vector<int> columns(static_cast<size_t>(std::max(0, width)), 0);
    const int n = static_cast<int>(bins.size());
    if (width <= 0 || n == 0) {
        return columns;
    }
    if (width < n) {
        const double u = static_cast<double>(width) / n;
        for (int m = 0; m < n; ++m) {
            const double p = m * u;
            const int c = static_cast<int>(std::floor(p));
            const double e = (c + 1) - p;
            const double count = bins[static_cast<size_t>(m)];
            // The bin straddles two columns and is split by overlap. For 256 bins in 100 columns u
            // is 0.390625; bin 2 starts at 0.78125, so 0.56 of it falls in column 0 and a count of
            // 50 becomes 28 and 22.
            if (u > e) {
                const double s = e / u;
                columns[static_cast<size_t>(c)] += static_cast<int>(std::lround(s * count));
                columns[static_cast<size_t>(c + 1)] += static_cast<int>(std::lround((1.0 - s) * count));
            } else {
                columns[static_cast<size_t>(c)] += static_cast<int>(count);
            }
        }
        return columns;
    }
    // Maps the first and last columns exactly onto the first and last bins. For 256 bins in 511
    // columns a is 0.5, so column 1 between counts 10 and 20 gets 15.
    const double a = width > 1 ? static_cast<double>(n - 1) / (width - 1) : 0.0;
    for (int x = 0; x < width; ++x) {
        const double p = x * a;
        const int i = std::min(n - 1, static_cast<int>(std::floor(p)));
        const double t = p - i;
        if (i >= n - 1) {
            columns[static_cast<size_t>(x)] = bins[static_cast<size_t>(n - 1)];
        } else {
            const double step = static_cast<double>(bins[static_cast<size_t>(i + 1)]) - bins[static_cast<size_t>(i)];
            columns[static_cast<size_t>(x)] = bins[static_cast<size_t>(i)] + static_cast<int>(std::lround(t * step));
        }
    }
    return columns;
}

// Takes twice the value 95% of the way through the sorted non-zero values, but at most the
// maximum, so a lone spike cannot flatten the rest. For 0, 0, 10, 20, 30, 1000, k is 4 and the
// result is min(60, 1000) = 60.
int HistogramGraph::scaleReference(std::vector<int> values)
{
    std::sort(values.begin(), values.end());
    const size_t count = values.size();
    size_t z = 0;
    while (z < count && values[z] == 0) {
        ++z;
    }
    if (z == count) {
        return 0;
    }
    const size_t k = static_cast<size_t>(std::floor(z + (count - 1 - z) * 0.95));
    return std::min(2 * values[k], values[count - 1]);
}

HistogramGraph::Views HistogramGraph::UpdateGraphThread(const Job& job, const Bins& bins)
{
    const int w = job.width;
    const int h = job.height;
    Views views;
    views.width = w;
    views.height = h;
    views.levels = transparentLayer(w, h);
    views.red = transparentLayer(w, h);
    views.green = transparentLayer(w, h);
    views.blue = transparentLayer(w, h);
    views.colors = transparentLayer(w, h);

    const std::vector<int> levels = resampleBins(bins.levels, w);
    const std::vector<int> red = resampleBins(bins.red, w);
    const std::vector<int> green = resampleBins(bins.green, w);
    const std::vector<int> blue = resampleBins(bins.blue, w);
    std::vector<int> colours(red);
    colours.insert(colours.end(), green.begin(), green.end());
    colours.insert(colours.end(), blue.begin(), blue.end());
    const int levelsReference = scaleReference(levels);
    const int colourReference = scaleReference(colours);

    if (levelsReference > 0) {
        drawBars(views.levels, levels, static_cast<double>(h - job.topMargin) / levelsReference, h, levelsGrey);
    }
    if (colourReference > 0) {
        // One scale for all three channels keeps their heights comparable. With h = 200, a margin
        // of 5 and a reference of 60, each count is 3.25 pixels high.
        const double scale = static_cast<double>(h - job.topMargin) / colourReference;
        drawBars(views.red, red, scale, h, barRed);
        drawBars(views.green, green, scale, h, barGreen);
        drawBars(views.blue, blue, scale, h, barBlue);
    }

    // Difference mixes the pure bar colours where they overlap: red and green give yellow, and all
    // three give white, which is then replaced by grey. This must come before outline, which
    // darkens the layers.
    for (Magick::Image* layer : {&views.red, &views.green, &views.blue}) {
        views.colors.composite(*layer, 0, 0, Magick::DifferenceCompositeOp);
    }
    views.colors.opaque(Magick::Color(65535, 65535, 65535), levelsGrey);

    if (job.outlineWidth > 0 && job.outlineOpacity > 0) {
        outline(views.levels, job.outlineWidth, job.outlineOpacity);
        std::vector<Magick::Image> outlines;
        for (Magick::Image* layer : {&views.red, &views.green, &views.blue}) {
            outlines.push_back(outline(*layer, job.outlineWidth, job.outlineOpacity));
        }
        for (Magick::Image& o : outlines) {
            views.colors.composite(o, 0, 0, Magick::MultiplyCompositeOp);
        }
    }

    // The grid goes underneath last, so that the thresholds and blends above work on the bars
    // alone.
    for (Magick::Image* layer : {&views.levels, &views.red, &views.green, &views.blue, &views.colors}) {
        layer->composite(job.background, 0, 0, Magick::DstOverCompositeOp);
    }
    return views;
}

void HistogramGraph::onBinsReady(const Bins& bins)
{
    if (!m_cleared) {
        m_bins = bins;
        m_binsValid = true;
    }
}

// The bitmaps are made here and not in the worker, because wxWidgets expects GUI objects to be
// created on the main thread.
void HistogramGraph::onViewsReady(const Views& views)
{
    if (m_cleared) {
        return;
    }
    m_levelsBitmap = wxBitmap(magickToWxImage(views.levels));
    m_redBitmap = wxBitmap(magickToWxImage(views.red));
    m_greenBitmap = wxBitmap(magickToWxImage(views.green));
    m_blueBitmap = wxBitmap(magickToWxImage(views.blue));
    m_colorsBitmap = wxBitmap(magickToWxImage(views.colors));
    m_renderedWidth = views.width;
    m_renderedHeight = views.height;
}

void HistogramGraph::onRenderDone()
{
    // Must be cleared first, or startRender would only set m_restartPending again.
    m_busy = false;
    if (m_restartPending) {
        startRender();
    }
    Refresh();
}

// Draws the grid both as the image that jobs put under their bars and as the bitmap shown while no
// fitting view exists. A window without area gets empty ones, which onPaint checks for.
void HistogramGraph::makeBackground()
{
    const wxSize size = GetClientSize();
    const int w = std::max(0, size.x);
    const int h = std::max(0, size.y);
    if (w == 0 || h == 0) {
        m_background = Magick::Image();
        m_backgroundBitmap = wxBitmap();
        return;
    }
    const MagickWork work;
    m_background = transparentLayer(w, h);
    std::list<Magick::Drawable> drawing;
    drawing.push_back(Magick::DrawableStrokeAntialias(false));
    drawing.push_back(Magick::DrawableFillColor(Magick::Color("transparent")));
    drawing.push_back(Magick::DrawableStrokeColor(magickFromWxColour(colourBorder->ChangeLightness(140))));
    drawing.push_back(Magick::DrawableStrokeWidth(dipToPixels(1, this)));
    for (int i = 1; i <= 19; ++i) {
        const double x = std::round(w / 20.0 * i);
        drawing.push_back(Magick::DrawableLine(x, 0, x, h - 1));
    }
    for (int j = 1; j <= 9; ++j) {
        const double y = std::round(j * (h / 10.0));
        drawing.push_back(Magick::DrawableLine(0, y, w - 1, y));
    }
    // The quarter lines come after the lighter ones to cover them: at width 400, x = 100 is also
    // the fifth thin line. The transparent fill keeps the frame from painting over the grid.
    drawing.push_back(Magick::DrawableStrokeColor(magickFromWxColour(*colourBorder)));
    for (int j = 1; j <= 3; ++j) {
        const double x = std::round(j * (w * 0.25));
        drawing.push_back(Magick::DrawableLine(x, 0, x, h - 1));
    }
    drawing.push_back(Magick::DrawableRectangle(0, 0, w - 1, h - 1));
    m_background.draw(drawing);
    m_backgroundBitmap = wxBitmap(magickToWxImage(m_background));
}

wxBitmap HistogramGraph::getViewBitmap(int channel) const
{
    const wxSize size = GetClientSize();
    if (size.x != m_renderedWidth || size.y != m_renderedHeight) {
        return m_backgroundBitmap;
    }
    switch (channel) {
    case ChannelLevels:
        return m_levelsBitmap;
    case ChannelRed:
        return m_redBitmap;
    case ChannelGreen:
        return m_greenBitmap;
    case ChannelBlue:
        return m_blueBitmap;
    default:
        return m_colorsBitmap;
    }
}

void HistogramGraph::onPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    // The parent's background shows through the bitmaps' transparent parts.
    dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
    dc.Clear();
    const wxSize size = dc.GetSize();
    if (size.x != m_renderedWidth || size.y != m_renderedHeight) {
        if (m_backgroundBitmap.IsOk()) {
            dc.DrawBitmap(m_backgroundBitmap, 0, 0, true);
        }
        // While a worker runs, nothing is queued here: onRenderDone refreshes, and that paint
        // starts a render if the size still differs. Resizing therefore does not pile up a job per
        // step.
        if (!m_busy) {
            startRender();
        }
        return;
    }
    const wxBitmap view = getViewBitmap(m_channel);
    if (view.IsOk()) {
        dc.DrawBitmap(view, 0, 0, true);
    }
}

// Only the grid is rebuilt at once; the bars follow when the next paint finds that the rendered
// size no longer matches.
void HistogramGraph::onSize(wxSizeEvent& event)
{
    makeBackground();
    Refresh();
    event.Skip();
}
