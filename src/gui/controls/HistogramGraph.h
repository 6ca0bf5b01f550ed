// SPDX-License-Identifier: GPL-3.0-or-later
// The histogram of one image, 256 bins per channel, counted and drawn in
// five views on a worker thread (one at a time per graph); painting shows
// the view of the chosen channel.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <Magick++.h>
#include <wx/bitmap.h>
#include <wx/window.h>

#include "gui/base/WorkerLink.h"

class Image;
class wxImage;

class HistogramGraph : public wxWindow
{
public:
    // Channel numbers, equal to the ids of the panel's buttons.
    enum Channel
    {
        ChannelLevels = 1,
        ChannelRed = 2,
        ChannelGreen = 3,
        ChannelBlue = 4,
        ChannelColors = 5
    };

    struct Bins
    {
        std::vector<int32_t> levels, red, green, blue;
    };

    explicit HistogramGraph(wxWindow* parent);

    void setImage(const Magick::Image& image);
    void setImage(Image* image);
    void setImage(const wxImage& image);
    void clear();
    void render();

    int getChannel() const { return m_channel; }
    void setChannel(int channel);
    double getOutlineWidth() const { return m_outlineWidth; }
    void setOutlineWidth(double width);
    double getOutlineOpacity() const { return m_outlineOpacity; }
    void setOutlineOpacity(double opacity);

    bool HasTransparentBackground() override { return true; }

    bool isBusy() const { return m_busy; }
    bool hasBins() const { return m_binsValid; }
    const Bins& getBins() const { return m_bins; }
    wxSize getRenderedSize() const { return wxSize(m_renderedWidth, m_renderedHeight); }
    // The bitmap that a paint shows for the channel (the grid alone until
    // the views of the current size are drawn).
    wxBitmap getViewBitmap(int channel) const;

    // Workers of all graphs that have not ended yet.
    static int runningWorkers() { return s_workers.running(); }

    // The bins of an image; channel values outside 0..65535 fall into the
    // end bins and NaN counts as 0, as the library's own clamping does.
    static Bins countBins(Magick::Image image, int binCount);
    // The bins resampled to one value per column of a graph `width` wide.
    static std::vector<int> resampleBins(const std::vector<int32_t>& bins, int width);
    // The value that the top of the graph stands for; 0 when all are zero.
    static int scaleReference(std::vector<int> values);

private:
    struct Job;
    struct Views;
    using Link = WorkerLink<HistogramGraph>;

    void startRender();
    void makeBackground();
    static void UpdateThread(const Link::Port& port, Job& job);
    static Views UpdateGraphThread(const Job& job, const Bins& bins);
    void onBinsReady(const Bins& bins);
    void onViewsReady(const Views& views);
    void onRenderDone();
    void onPaint(wxPaintEvent& event);
    void onSize(wxSizeEvent& event);

    std::unique_ptr<Magick::Image> m_pendingImage;
    bool m_binsValid = false;
    Bins m_bins;
    int m_binCount = 256;
    int m_channel = ChannelLevels;
    int m_renderedWidth = -1;
    int m_renderedHeight = -1;
    Magick::Image m_background;
    wxBitmap m_backgroundBitmap;
    wxBitmap m_levelsBitmap, m_redBitmap, m_greenBitmap, m_blueBitmap, m_colorsBitmap;
    int m_topMargin;
    double m_outlineWidth;
    double m_outlineOpacity = 0.7;
    bool m_busy = false;
    bool m_cleared = false;
    bool m_restartPending = false;
    // The worker queues its steps through it only while the graph lives; a
    // worker still running when the graph goes keeps its own copies.
    Link m_link;
    static WorkerCount s_workers;
};
