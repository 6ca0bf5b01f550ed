// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/preview/PreviewerPage.h"

#include "gui/controls/ImagePanel.h"
#include "gui/base/ThemeColours.h"
#include "gui/base/fonts.h"

#include <algorithm>
#include <cmath>

#include <wx/dcbuffer.h>
#include <wx/generic/statbmpg.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include "gui/preview/PreviewerModeSelector.h"
#include "main/platform.h"
#include "gui/base/bitmaps.h"
#include "main/utils.h"

namespace {

// The large "nothing to show" texts, lighter than any text of the theme.
const wxColour messageGrey(215, 215, 215);

// An image fitted into its panel, never enlarged, on the parent's background.
ImagePanel* fittedImagePanel(wxWindow* parent, const wxImage& image, int alignment, bool useContentScale)
{
    ImagePanel* panel = new ImagePanel(parent, image, alignment);
    panel->setUseContentScale(useContentScale);
    setFixedColours(panel, parent->GetBackgroundColour());
    return panel;
}

wxStaticText* makeCaption(wxWindow* parent, const wxString& text)
{
    wxStaticText* caption = new wxStaticText(parent, wxID_ANY, text);
    caption->SetFont(*fontSmall);
    return caption;
}

} // namespace

// Deep copies in the same order, owned by the caller. The pointers are used unchecked, so none may
// be null.
std::vector<std::unique_ptr<Image>> cloneImages(const std::vector<Image*>& images)
{
    std::vector<std::unique_ptr<Image>> copies;
    for (Image* image : images) {
        copies.emplace_back(image->clone());
    }
    return copies;
}

// Reads all frames up front, with one delay for each. The window takes its size from them and is
// driven by a timer that reports to it.
LoadingAnimation::LoadingAnimation(wxWindow* parent, const wxString& path)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, "loadingAnimation"),
      m_timer(new wxTimer(this))
{
    const int count = wxImage::GetImageCount(path, wxBITMAP_TYPE_GIF);
    wxSize size(0, 0);
    for (int i = 0; i < count; ++i) {
        wxImage frame;
        // An unreadable frame is left out of both lists, so m_frames and m_delays stay parallel.
        if (!frame.LoadFile(path, wxBITMAP_TYPE_GIF, i)) {
            continue;
        }
        // Grows to the largest width and height seen: frames of 100x40 and 80x60 give 100x60.
        size.IncTo(frame.GetSize());
        // GetOptionInt() returns 0 for an option that is not set, so a missing delay becomes 80 ms
        // just like a zero one.
        const int delay = frame.GetOptionInt("GifDelay");
        m_delays.push_back(delay > 0 ? delay : 80);
        m_frames.emplace_back(frame);
    }
    SetInitialSize(size);
    // wxAutoBufferedPaintDC in onPaint() requires this style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &LoadingAnimation::onPaint, this);
    Bind(wxEVT_TIMER, &LoadingAnimation::onTimer, this);
}

LoadingAnimation::~LoadingAnimation()
{
    // The timer is owned here and has this window as its target, so it must not outlive it.
    m_timer->Stop();
    delete m_timer;
}

// Does nothing while already running, or with fewer than two frames. The timer is first started
// only here, so onTimer() can count on a list that is not empty.
void LoadingAnimation::play()
{
    if (m_frames.size() > 1 && !m_timer->IsRunning()) {
        // One shot at a time rather than a repeating timer, because each frame may have its own
        // delay.
        m_timer->StartOnce(m_delays[m_frame]);
    }
}

// Also rewinds, so the next play() begins at the first frame.
void LoadingAnimation::stop()
{
    m_timer->Stop();
    m_frame = 0;
    Refresh();
}

bool LoadingAnimation::isPlaying() const
{
    return m_timer->IsRunning();
}

void LoadingAnimation::onTimer(wxTimerEvent&)
{
    // Wraps around: with 12 frames, 11 is followed by 0. An empty list would divide by zero, which
    // the check in play() rules out.
    m_frame = (m_frame + 1) % m_frames.size();
    Refresh();
    m_timer->StartOnce(m_delays[m_frame]);
}

void LoadingAnimation::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    // Frames may be transparent or smaller than the window, so the previous one has to be wiped
    // first.
    dc.Clear();
    // False when no frame could be loaded; then just the background is painted.
    if (m_frame < m_frames.size()) {
        dc.DrawBitmap(m_frames[m_frame], 0, 0, true);
    }
}

// For the overlap modes, returns the part of the image that its side shows: the left or top part
// for before, the right or bottom part for after. Any other mode gets the whole image.
wxImage overlapCut(const wxImage& image, int mode, bool beforeSide)
{
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    if (mode == PreviewModeHorizontalOverlap) {
        // Slightly less than half: a width of 101 gives 50, so before shows columns 0 to 49, after
        // shows 51 to 100, and the middle column is in neither. max() keeps at least one column of
        // a width of 2, where the division gives 0, and min() never asks for more than the image
        // has.
        const int half = std::min(width, std::max(1, (width - 1) / 2));
        return image.GetSubImage(wxRect(beforeSide ? 0 : width - half, 0, half, height));
    }
    if (mode == PreviewModeVerticalOverlap) {
        const int half = std::min(height, std::max(1, (height - 1) / 2));
        return image.GetSubImage(wxRect(0, beforeSide ? 0 : height - half, width, half));
    }
    return image;
}

PreviewerPage::PreviewerPage(wxWindow* parent, wxWindowID id) : wxPanel(parent, id)
{
    m_messageBitmap = loadResourceBitmap("bitmaps/empty-previewer.png", this);
    // A child of the page, not of the content panel, so replaceContent() does not destroy it. It
    // is in no sizer either; onSize() places it.
    m_loadingAnimation = new LoadingAnimation(this, fromUtf8(resourcePath("bitmaps/loading-previewer.gif")));
    setFixedColours(m_loadingAnimation, *colourWhite);
    m_loadingAnimation->stop();
    m_loadingAnimation->Hide();

    createContentPanel();
    createModeSelectorPanel();

    wxBoxSizer* inner = new wxBoxSizer(wxVERTICAL);
    inner->Add(m_contentPanel, 1, wxEXPAND | wxTOP | wxBOTTOM, 5);
    inner->Add(m_modeSelectorPanel, 0, wxALIGN_CENTER_HORIZONTAL | wxTOP, 5);
    wxBoxSizer* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(inner, 1, wxEXPAND | wxALL, 10);
    SetSizer(outer);

    Bind(wxEVT_SIZE, &PreviewerPage::onSize, this);
}

PreviewerPage::~PreviewerPage() = default;

bool PreviewerPage::SetBackgroundColour(const wxColour& colour)
{
    // The inner panels do not take a colour set after they were made on their own.
    if (m_contentPanel != nullptr) {
        // This one test covers both panels, since the constructor makes the second right after the
        // first.
        m_contentPanel->SetBackgroundColour(colour);
        m_modeSelectorPanel->SetBackgroundColour(colour);
    }
    return wxPanel::SetBackgroundColour(colour);
}

void PreviewerPage::createContentPanel()
{
    m_contentPanel = new wxPanel(this);
    m_contentPanel->SetSizer(new wxBoxSizer(wxVERTICAL));
}

void PreviewerPage::createModeSelectorPanel()
{
    m_modeSelectorPanel = new wxPanel(this);
    m_modeSelector = new PreviewerModeSelector(m_modeSelectorPanel);
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_modeSelector, 0, wxALIGN_CENTER);
    m_modeSelectorPanel->SetSizer(sizer);
    m_modeSelector->setMode(PreviewModeAfter);
    setFixedColours(m_modeSelector, *colourWhite);
    m_modeSelector->Bind(EVT_PREVIEW_MODE_CHANGED, &PreviewerPage::onModeChanged, this);
    // Stays hidden until showImages() has something to compare; messages and result grids hide it
    // again.
    m_modeSelectorPanel->Hide();
}

// Swaps the whole content. The caller has already created the new windows in m_contentPanel and
// put them into the given sizer. The old windows are found through the old sizer alone, so a
// window left out of its sizer would stay behind on the panel.
void PreviewerPage::replaceContent(wxSizer* sizer)
{
    if (wxSizer* old = m_contentPanel->GetSizer()) {
        // Destroys the old windows; deleting the sizer alone, as SetSizer() does next, would leave
        // them on screen.
        old->Clear(true);
    }
    m_contentPanel->SetSizer(sizer, true);
    // The page comes first: showing or hiding the mode selector changes the height left for the
    // content panel, which then lays out its children in the new size.
    Layout();
    m_contentPanel->Layout();
}

int PreviewerPage::getMode() const
{
    return m_modeSelector->getMode();
}

// The pointers stay owned by m_resultImages and are valid until the next setResultImages().
std::vector<Image*> PreviewerPage::getResultImages() const
{
    std::vector<Image*> list;
    for (const std::unique_ptr<Image>& image : m_resultImages) {
        list.push_back(image.get());
    }
    return list;
}

void PreviewerPage::showMessage(const wxString& text)
{
    m_state = StateMessage;
    // Old and new windows exist side by side until replaceContent() is done; freezing keeps that
    // from being drawn.
    Freeze();
    wxGenericStaticBitmap* picture = new wxGenericStaticBitmap(m_contentPanel, wxID_ANY, m_messageBitmap,
                                                               wxDefaultPosition, wxDefaultSize, 0, "staticBitmap");
    wxStaticText* label = new wxStaticText(m_contentPanel, wxID_ANY, text, wxDefaultPosition, wxDefaultSize,
                                           wxALIGN_CENTRE_HORIZONTAL, "staticText");
    wxFont font = label->GetFont();
    font.MakeBold();
    font.SetPointSize(11);
    label->SetFont(font);
    label->SetForegroundColour(messageGrey);

    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    column->Add(picture, 0, wxALIGN_CENTER);
    column->Add(label, 0, wxEXPAND);
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(column, 1, wxALIGN_CENTER);
    // Before replaceContent(), so that its layout already gives the freed space to the content.
    m_modeSelectorPanel->Hide();
    replaceContent(row);
    Thaw();
}

void PreviewerPage::showLoading(bool show)
{
    if (show) {
        m_loadingAnimation->Show();
        // The content lies in a sibling window that would otherwise cover the animation.
        m_loadingAnimation->Raise();
        m_loadingAnimation->play();
    } else {
        m_loadingAnimation->stop();
        m_loadingAnimation->Hide();
    }
}

wxWindow* PreviewerPage::makeImagePanel(Image* image, int mode, bool beforeSide, int alignment)
{
    // An empty panel keeps the place of a missing image, so the other one stays in its own half.
    if (image == nullptr) {
        return new wxPanel(m_contentPanel);
    }
    return fittedImagePanel(m_contentPanel, overlapCut(image->toWxImage(), mode, beforeSide), alignment,
                             m_useContentScale);
}

// Rebuilds the content for the current mode from one or both images, either of which may be null.
// Every mode ends in a sizer with the images and the captions in use.
void PreviewerPage::showImages(Image* before, Image* after)
{
    const int mode = getMode();
    m_state = StateImages;
    Freeze();
    wxStaticText* beforeCaption = makeCaption(m_contentPanel, _("Before"));
    wxStaticText* afterCaption = makeCaption(m_contentPanel, _("After"));

    const bool horizontal = mode == PreviewModeHorizontal || mode == PreviewModeHorizontalOverlap;
    const bool vertical = mode == PreviewModeVertical || mode == PreviewModeVerticalOverlap;
    wxBoxSizer* images = new wxBoxSizer(horizontal ? wxHORIZONTAL : wxVERTICAL);
    wxBoxSizer* content = new wxBoxSizer(wxVERTICAL);

    int beforeAlignment = wxALIGN_CENTER;
    int afterAlignment = wxALIGN_CENTER;
    // In the compares, both images are pushed towards the line between them: before to the right
    // and after to the left, or before down and after up. Otherwise panels wider than their images
    // would leave a gap in the middle.
    if (horizontal) {
        beforeAlignment = wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL;
        afterAlignment = wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL;
    } else if (vertical) {
        beforeAlignment = wxALIGN_BOTTOM | wxALIGN_CENTER_HORIZONTAL;
        afterAlignment = wxALIGN_TOP | wxALIGN_CENTER_HORIZONTAL;
    }
    if (mode != PreviewModeAfter) {
        images->Add(makeImagePanel(before, mode, true, beforeAlignment), 1, wxEXPAND);
    }
    if (mode != PreviewModeBefore && mode != PreviewModeAfter) {
        // A thin line of background between the two sides.
        images->AddSpacer(1);
    }
    if (mode != PreviewModeBefore) {
        images->Add(makeImagePanel(after, mode, false, afterAlignment), 1, wxEXPAND);
    }

    if (mode == PreviewModeBefore) {
        // Both captions were created above; the one not used goes into no sizer, so it has to be
        // destroyed here or it would remain on the panel.
        afterCaption->Destroy();
        content->Add(images, 1, wxEXPAND);
        content->Add(beforeCaption, 0, wxALIGN_CENTER);
    } else if (mode == PreviewModeAfter) {
        beforeCaption->Destroy();
        content->Add(images, 1, wxEXPAND);
        content->Add(afterCaption, 0, wxALIGN_CENTER);
    } else if (horizontal) {
        wxBoxSizer* captions = new wxBoxSizer(wxHORIZONTAL);
        wxBoxSizer* left = new wxBoxSizer(wxVERTICAL);
        // Right-aligned, while the other caption keeps the default left, so the two meet under the
        // line between the images.
        left->Add(beforeCaption, 1, wxALIGN_RIGHT);
        wxBoxSizer* right = new wxBoxSizer(wxVERTICAL);
        right->Add(afterCaption, 1);
        captions->Add(left, 1, wxEXPAND);
        captions->AddSpacer(5);
        captions->Add(right, 1, wxEXPAND);
        content->Add(images, 1, wxEXPAND);
        content->Add(captions, 0, wxEXPAND);
    } else {
        // Stacked images have their captions at the outer edges, before on top and after at the
        // bottom.
        content->Add(beforeCaption, 0, wxALIGN_CENTER);
        content->Add(images, 1, wxEXPAND);
        content->Add(afterCaption, 0, wxALIGN_CENTER);
    }
    m_modeSelectorPanel->Show();
    replaceContent(content);
    Thaw();
}

// Keeps a copy, so the caller's image is not tied to the page; it must not be null. With
// waitForOther, the copy is only stored while the after image is missing, and the display stays as
// it is. Once both exist, each call redraws.
void PreviewerPage::setBeforeImage(Image* image, bool waitForOther)
{
    m_beforeImage.reset(image->clone());
    if (!waitForOther || m_afterImage != nullptr) {
        showImages(m_beforeImage.get(), m_afterImage.get());
    }
}

// The counterpart of setBeforeImage(), with the same rules.
void PreviewerPage::setAfterImage(Image* image, bool waitForOther)
{
    m_afterImage.reset(image->clone());
    if (!waitForOther || m_beforeImage != nullptr) {
        showImages(m_beforeImage.get(), m_afterImage.get());
    }
}

void PreviewerPage::setImages(Image* before, Image* after)
{
    // Both copies are replaced before anything is drawn, so an old image is never shown beside a
    // new one.
    m_beforeImage.reset(before->clone());
    m_afterImage.reset(after->clone());
    showImages(m_beforeImage.get(), m_afterImage.get());
}

void PreviewerPage::setResultImages(const std::vector<Image*>& images)
{
    m_resultImages = cloneImages(images);
    // Shows the page's own copies, not the caller's images.
    showResultImages(getResultImages(), !images.empty());
}

// Lays the images out in a grid as near to square as their number allows, each in a cell with an
// optional caption.
void PreviewerPage::showResultImages(const std::vector<Image*>& images, bool withCaptions)
{
    m_state = StateResultImages;
    Freeze();
    const size_t n = images.size();
    const double root = std::sqrt(static_cast<double>(n));
    // Rows round up and columns to the nearest, which always leaves room for all: 3 images give 2
    // x 2, 5 give 3 x 2, 7 give 3 x 3. For none, the lower limit of one column keeps the grid
    // sizer from getting 0 x 0.
    const int rows = static_cast<int>(std::ceil(root));
    const int columns = std::max(1, static_cast<int>(std::lround(root)));
    wxGridSizer* grid = new wxGridSizer(rows, columns, 0, 0);
    for (Image* image : images) {
        wxPanel* cell = new wxPanel(m_contentPanel);
        wxBoxSizer* box = new wxBoxSizer(wxVERTICAL);
        box->Add(fittedImagePanel(cell, image->toWxImage(), wxALIGN_CENTER, m_useContentScale), 1, wxEXPAND);
        if (withCaptions) {
            wxString caption = fromUtf8(image->root()->fileName());
            // Several images can come from the same file, so the index tells them apart; a single
            // one needs only the name.
            if (n != 1) {
                caption << " (" << image->leafIndex() << ")";
            }
            // The width of 0 keeps a long file name from widening its column. wxEXPAND then
            // stretches the label to the cell, and what does not fit is cut in the middle.
            wxStaticText* label =
                new wxStaticText(cell, wxID_ANY, caption, wxDefaultPosition, wxSize(0, -1),
                                 wxALIGN_CENTRE_HORIZONTAL | wxST_ELLIPSIZE_MIDDLE, "staticText");
            label->SetFont(*fontNormal);
            box->Add(label, 0, wxEXPAND);
        }
        cell->SetSizer(box);
        grid->Add(cell, 1, wxEXPAND);
    }
    m_modeSelectorPanel->Hide();
    replaceContent(grid);
    Thaw();
}

void PreviewerPage::onModeChanged(wxCommandEvent& event)
{
    // The stored copies are enough to rebuild the view, so no owner has to supply the images
    // again.
    showImages(m_beforeImage.get(), m_afterImage.get());
    event.Skip();
}

void PreviewerPage::onSize(wxSizeEvent& event)
{
    const wxSize size = m_loadingAnimation->GetSize();
    // Keeps the animation in the top right corner: on a page 800 wide, one 60 wide starts at 740.
    m_loadingAnimation->SetSize(event.GetSize().x - size.x, 0, size.x, size.y);
    // Lets the default handling run too, which lays out the page's sizer.
    event.Skip();
}
