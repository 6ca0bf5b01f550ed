// SPDX-License-Identifier: GPL-3.0-or-later
// The histogram beside a previewer: five toggle buttons that choose the view
// and the graph that shows it.
#pragma once

#include <vector>

#include <wx/panel.h>

#include "gui/controls/HistogramGraph.h"

class wxBitmapToggleButton;

class HistogramPanel : public wxPanel
{
public:
    explicit HistogramPanel(wxWindow* parent);

    void setImage(Image* image);
    void setImage(const Magick::Image& image);
    void setImage(const wxImage& image);
    void clear();
    void setChannel(int channel);
    HistogramGraph* getGraph() const { return m_graph; }
    wxBitmapToggleButton* getChannelButton(int channel) const;

private:
    void onChannelButton(wxCommandEvent& event);

    HistogramGraph* m_graph;
    std::vector<wxBitmapToggleButton*> m_channelButtons;
};
