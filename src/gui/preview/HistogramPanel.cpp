// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/preview/HistogramPanel.h"

#include "gui/base/ThemeColours.h"
#include "gui/base/fonts.h"

#include <wx/dcmemory.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>

namespace {

// One vertical bar of a button's picture.
struct Stripe
{
    // Left edge in unscaled units; stripesBitmap() converts it for the window's DPI.
    int x;
    wxColour colour;
};

// Paints the stripes in list order over white, so a later one covers an earlier one where they
// meet: width 6 at 0, 5 and 10 makes each stripe hide the last column of the one before. All
// measures are unscaled and pass through FromDIP().
wxBitmap stripesBitmap(wxWindow* window, int width, int stripeWidth, const std::vector<Stripe>& stripes)
{
    wxBitmap bitmap(window->FromDIP(width), window->FromDIP(10));
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    for (const Stripe& stripe : stripes) {
        // DrawRectangle() outlines with the current pen, so the pen takes the fill colour too;
        // otherwise each stripe would get a border in another colour.
        dc.SetPen(wxPen(stripe.colour, 1, wxPENSTYLE_SOLID));
        dc.SetBrush(wxBrush(stripe.colour, wxBRUSHSTYLE_SOLID));
        dc.DrawRectangle(window->FromDIP(stripe.x), 0, window->FromDIP(stripeWidth), window->FromDIP(10));
    }
    // A bitmap has to be released from the memory DC before it is used elsewhere, here by the
    // button that receives it.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

} // namespace

HistogramPanel::HistogramPanel(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER)
{
    const wxColour red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255);
    struct ChannelButton
    {
        int id;
        wxBitmap bitmap;
        wxString tooltip;
    };
    // The order of this table fixes the indexes into m_channelButtons that the rows below rely on;
    // moving an entry means changing those too.
    const ChannelButton channels[] = {
        {HistogramGraph::ChannelLevels, stripesBitmap(this, 18, 6, {{0, red}, {5, green}, {10, blue}}),
         _("RGB levels")},
        {HistogramGraph::ChannelRed, stripesBitmap(this, 10, 10, {{0, red}}), _("Red")},
        {HistogramGraph::ChannelGreen, stripesBitmap(this, 10, 10, {{0, green}}), _("Green")},
        {HistogramGraph::ChannelBlue, stripesBitmap(this, 10, 10, {{0, blue}}), _("Blue")},
        {HistogramGraph::ChannelColors, stripesBitmap(this, 30, 10, {{0, red}, {10, green}, {20, blue}}),
         _("Colors")},
    };
    for (const ChannelButton& channel : channels) {
        // The window id is the channel value itself, which lets a click be turned into a channel
        // without a lookup.
        wxBitmapToggleButton* button =
            new wxBitmapToggleButton(this, channel.id, channel.bitmap, wxDefaultPosition, wxSize(-1, FromDIP(22)));
        button->SetToolTip(channel.tooltip);
        button->Bind(wxEVT_TOGGLEBUTTON, &HistogramPanel::onChannelButton, this);
        m_channelButtons.push_back(button);
    }

    wxBoxSizer* firstRow = new wxBoxSizer(wxHORIZONTAL);
    // The upper row holds the two combined views, Colors (4) and RGB levels (0); the lower row
    // holds red, green and blue (1 to 3).
    firstRow->Add(m_channelButtons[4], 1);
    firstRow->AddSpacer(FromDIP(3));
    firstRow->Add(m_channelButtons[0], 1);
    wxBoxSizer* secondRow = new wxBoxSizer(wxHORIZONTAL);
    secondRow->Add(m_channelButtons[1], 1);
    secondRow->AddSpacer(FromDIP(3));
    secondRow->Add(m_channelButtons[2], 1);
    secondRow->AddSpacer(FromDIP(3));
    secondRow->Add(m_channelButtons[3], 1);

    wxStaticText* label = new wxStaticText(this, wxID_ANY, _("Channel:"), wxDefaultPosition, wxDefaultSize,
                                           wxALIGN_CENTRE_HORIZONTAL | wxST_ELLIPSIZE_END);
    label->SetFont(*fontSmall);
    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    column->SetMinSize(FromDIP(100), -1);
    // Together with the stretch spacer at the end, this keeps the buttons vertically centred
    // beside the graph.
    column->AddStretchSpacer();
    column->Add(label, 0, wxEXPAND);
    column->AddSpacer(FromDIP(5));
    column->Add(firstRow, 0, wxEXPAND);
    column->AddSpacer(FromDIP(3));
    column->Add(secondRow, 0, wxEXPAND);
    column->AddStretchSpacer();

    m_graph = new HistogramGraph(this);
    wxBoxSizer* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(column, 0, wxEXPAND);
    sizer->AddSpacer(FromDIP(10));
    sizer->Add(m_graph, 1, wxEXPAND);
    SetSizer(sizer);
    // Has to come last: setChannel() needs both the buttons and m_graph.
    setChannel(HistogramGraph::ChannelColors);
}

void HistogramPanel::setImage(Image* image)
{
    m_graph->setImage(image);
}

void HistogramPanel::setImage(const Magick::Image& image)
{
    m_graph->setImage(image);
}

void HistogramPanel::setImage(const wxImage& image)
{
    m_graph->setImage(image);
}

void HistogramPanel::clear()
{
    m_graph->clear();
}

// Presses the button of the channel but releases no other; onChannelButton() does that beforehand.
// SetValue() sends no toggle event, so this does not call back into the handler.
void HistogramPanel::setChannel(int channel)
{
    for (wxBitmapToggleButton* button : m_channelButtons) {
        if (button->GetId() == channel) {
            button->SetValue(true);
            break;
        }
    }
    m_graph->setChannel(channel);
}

// Returns null when no button has that id.
wxBitmapToggleButton* HistogramPanel::getChannelButton(int channel) const
{
    for (wxBitmapToggleButton* button : m_channelButtons) {
        if (button->GetId() == channel) {
            return button;
        }
    }
    return nullptr;
}

void HistogramPanel::onChannelButton(wxCommandEvent& event)
{
    // A click on the pressed button would switch it off. Releasing all and pressing the clicked
    // one again makes the toggles act as a radio group.
    for (wxBitmapToggleButton* button : m_channelButtons) {
        button->SetValue(false);
    }
    setChannel(event.GetId());
}
