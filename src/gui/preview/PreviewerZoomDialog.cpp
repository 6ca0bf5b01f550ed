// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/preview/PreviewerZoomDialog.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <wx/button.h>
#include <wx/config.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include "gui/base/ThemeColours.h"
#include "gui/base/fonts.h"
#include "gui/controls/AutoComboBox.h"
#include "gui/controls/NumberText.h"
#include "gui/preview/HistogramPanel.h"
#include "gui/preview/PreviewerModeSelector.h"
#include "gui/preview/PreviewerPage.h"
#include "gui/preview/ScrolledImagePreviewer.h"
#include "main/platform.h"
#include "main/utils.h"

namespace {

// Compares full-size before and after images in a dialog with zoom controls, a view mode selector
// and a histogram. The dialog clones the images it is given, and the buttons, keys and zoom box
// all lead to a few zoom methods that set the view's zoom, read it back into the box and record
// the zoom mode. That mode decides whether the zoom is worked out again when the image or view
// mode changes: fit and fill are, a custom or actual zoom stays. The window size is kept in the
// configuration, in DIP.
const char* const sizeXKey = "/PreviewerZoomDialog/Geometry/SizeX";
const char* const sizeYKey = "/PreviewerZoomDialog/Geometry/SizeY";

// What the zoom box's text asks for, in percent: the number in front once
// the "%" signs at the end are gone, read in the user's notation, trailing
// characters ignored; 100 when there is no number or it is out of range.
// None when the number is followed by a decimal mark, as "12,5" where the
// separator is ".": that text is refused, never cut to 12.
std::optional<double> percentOf(wxString text)
{
    // Several signs are removed as well, so "150%%" reads as 150. White space before the sign may
    // remain, but it follows the number and is ignored.
    text.Trim(true).Trim(false);
    while (text.EndsWith("%")) {
        text.RemoveLast();
    }
    const TypedNumber typed = readTypedNumber(text);
    if (typed.length == 0) {
        return 100.0;
    }
    if (typed.length < text.length() && isDecimalMark(text[typed.length])) {
        return std::nullopt;
    }
    return typed.value;
}

} // namespace

// Both image lists must hold at least one image, as their front elements are used at once. The
// zoom levels have to stay in ascending order, because zoomIn() and zoomOut() find their
// neighbours by binary search.
PreviewerZoomDialog::PreviewerZoomDialog(wxWindow* parent, const wxString& title,
                                         const std::vector<Image*>& beforeImages,
                                         const std::vector<Image*>& afterImages)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxFRAME_FLOAT_ON_PARENT, "dialog"),
      m_zoomLevels{0.001,   0.002,   0.003,   0.004,   0.005,   0.007,   0.01, 0.02, 0.03, 0.04,
                   0.05,    1. / 16, 1. / 12, 1. / 8,  1. / 6,  1. / 4,  1. / 3, 1. / 2, 2. / 3, 1.,
                   2.,      3.,      4.,      5.,      6.,      7.,      8.,   12.,  16.,  32.},
      m_beforeImages(cloneImages(beforeImages)), m_afterImages(cloneImages(afterImages))
{
    wxConfigBase* config = wxConfigBase::Get();
    // A missing entry reads as 0 and becomes the minimum, so the first dialog opens at 800 x 600
    // DIP. The stored values are in DIP and are converted to pixels when the size is set.
    const int width = static_cast<int>(std::max(800L, config->ReadLong(sizeXKey, 0)));
    const int height = static_cast<int>(std::max(600L, config->ReadLong(sizeYKey, 0)));

    setFixedColours(this, *colourSeparator);
    if (fontNormal != nullptr) {
        SetFont(*fontNormal);
    }
    // Comes before the view is made, since the histogram, the zoom box and the zoom buttons used
    // further down are created here.
    createTopPanel();

    m_view = new ScrolledImagePreviewer(this, m_beforeImages.front()->toWxImage(), m_afterImages.front()->toWxImage());
    setFixedColours(m_view, *colourWhite);
    m_histogram->setImage(m_afterImages.front().get());

    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_topPanel, 0, wxEXPAND);
    // The dialog's background shows through as a separator line.
    sizer->AddSpacer(FromDIP(1));
    sizer->Add(m_view, 1, wxEXPAND);
    SetSizer(sizer);
    // At least 800 x 600, and never narrower than the bar's controls need.
    const wxSize least = FromDIP(wxSize(800, 600));
    const wxSize needed = ClientToWindowSize(sizer->GetMinSize());
    SetMinSize(wxSize(std::max(least.x, needed.x), std::max(least.y, needed.y)));
    Fit();
    Layout();

    // Fitted for the size the dialog opens at: small images at 100 %.
    SetSize(FromDIP(wxSize(width, height)));
    Layout();
    // Fitting depends on the size of the view, so it follows the layout. If the fit would enlarge
    // the images, the zoom goes back to 1.0; this sets the custom mode, and a later change of
    // image no longer refits.
    fitWindow();
    if (m_view->getZoom() > 1.0) {
        setZoom(1.0);
    }
    updateZoomText();
    // Taken before the size handler is bound, so a late event that only repeats the opening size
    // neither ends the fit mode nor writes to the configuration.
    m_lastSize = GetSize();

    Bind(wxEVT_CHAR_HOOK, &PreviewerZoomDialog::onCharHook, this);
    Bind(wxEVT_ACTIVATE, &PreviewerZoomDialog::onActivate, this);
    Bind(wxEVT_SIZE, &PreviewerZoomDialog::onSize, this);
}

PreviewerZoomDialog::~PreviewerZoomDialog() = default;

void PreviewerZoomDialog::createTopPanel()
{
    m_topPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    setFixedColours(m_topPanel, *colourBackground);
    m_topPanel->SetMinSize(wxSize(-1, FromDIP(100)));

    m_modeSelector = new PreviewerModeSelector(m_topPanel);
    // Set before the handler is bound, because onModeChanged() needs the view, which does not
    // exist yet.
    m_modeSelector->setMode(PreviewModeAfter);
    setFixedColours(m_modeSelector, *colourBackground);
    m_modeSelector->Bind(EVT_PREVIEW_MODE_CHANGED, &PreviewerZoomDialog::onModeChanged, this);

    wxArrayString choices;
    for (const char* choice : {"25%", "50%", "100%", "200%", "300%", "400%", "500%"}) {
        choices.Add(choice);
    }
    m_zoomBox = new AutoComboBox(m_topPanel, wxID_ANY, "100%", wxDefaultPosition, wxDefaultSize, choices,
                                 wxTE_PROCESS_ENTER);
    // 80 DIP, or as wide as the widest zoom text needs (0.1% to 3200%, two decimals).
    m_zoomBox->SetMinSize(wxSize(std::max(FromDIP(80), m_zoomBox->GetSizeFromText("8888.88%").x), -1));
    // A choice from the list and the Enter key take effect through the same handler; typing alone
    // changes nothing. The Enter event is sent only because the box has the wxTE_PROCESS_ENTER
    // style.
    m_zoomBox->Bind(wxEVT_COMBOBOX, &PreviewerZoomDialog::onZoomBox, this);
    m_zoomBox->Bind(wxEVT_TEXT_ENTER, &PreviewerZoomDialog::onZoomBox, this);

    m_actualSizeButton = new wxButton(m_topPanel, wxID_ANY, _("Actual size (100%)"));
    m_fitButton = new wxButton(m_topPanel, wxID_ANY, _("Fit window"));
    m_fillButton = new wxButton(m_topPanel, wxID_ANY, _("Fill window"));
    // 28 DIP wide, or as narrow as the toolkit's button can be drawn.
    m_zoomInButton = new wxButton(m_topPanel, wxID_ANY, "+", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    m_zoomOutButton = new wxButton(m_topPanel, wxID_ANY, "-", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    for (wxButton* button : {m_zoomInButton, m_zoomOutButton}) {
        button->SetMinSize(wxSize(std::max(FromDIP(28), button->GetBestSize().x), -1));
    }
    m_previousButton = new wxButton(m_topPanel, wxID_ANY, "< " + _("Previous"));
    m_nextButton = new wxButton(m_topPanel, wxID_ANY, _("Next") + " >");
    m_actualSizeButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { actualSize(); });
    m_fitButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { fitWindow(); });
    m_fillButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { fillWindow(); });
    m_zoomInButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { zoomIn(); });
    m_zoomOutButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { zoomOut(); });
    // showImage() refuses an index outside the list, so the step to either side needs no check
    // here.
    m_previousButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { showImage(m_imageIndex - 1); });
    m_nextButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { showImage(m_imageIndex + 1); });
    // The dialog starts on the first after image, so there is nothing before it. With a single
    // image both buttons go away altogether.
    m_previousButton->Disable();
    if (m_afterImages.size() < 2) {
        m_previousButton->Hide();
        m_nextButton->Hide();
    }

    m_histogram = new HistogramPanel(m_topPanel);
    m_histogram->SetMinSize(wxSize(FromDIP(238), -1));
    m_histogram->SetMaxSize(wxSize(FromDIP(366), -1));

    wxBoxSizer* zoomRow = new wxBoxSizer(wxHORIZONTAL);
    zoomRow->Add(m_fitButton, 0, wxALIGN_CENTER_VERTICAL);
    zoomRow->AddSpacer(FromDIP(3));
    zoomRow->Add(m_fillButton, 0, wxALIGN_CENTER_VERTICAL);
    zoomRow->AddSpacer(FromDIP(20));
    zoomRow->Add(m_actualSizeButton, 0, wxALIGN_CENTER_VERTICAL);
    zoomRow->AddSpacer(FromDIP(20));
    zoomRow->Add(m_zoomOutButton, 0, wxALIGN_CENTER_VERTICAL);
    zoomRow->AddSpacer(FromDIP(3));
    zoomRow->Add(m_zoomInButton, 0, wxALIGN_CENTER_VERTICAL);
    zoomRow->AddSpacer(FromDIP(3));
    zoomRow->Add(m_zoomBox, 0, wxALIGN_CENTER_VERTICAL);

    wxBoxSizer* navigationRow = new wxBoxSizer(wxHORIZONTAL);
    navigationRow->Add(m_previousButton, 0, wxALIGN_CENTER_VERTICAL);
    // The stretches on both sides keep the zoom buttons centred between the navigation buttons.
    navigationRow->AddStretchSpacer();
    navigationRow->Add(zoomRow, 0, wxALIGN_CENTER_VERTICAL);
    navigationRow->AddStretchSpacer();
    navigationRow->Add(m_nextButton, 0, wxALIGN_CENTER_VERTICAL);

    wxBoxSizer* centre = new wxBoxSizer(wxVERTICAL);
    centre->AddStretchSpacer();
    centre->Add(navigationRow, 0, wxEXPAND);
    centre->AddSpacer(FromDIP(5));
    centre->Add(m_modeSelector, 0, wxALIGN_CENTER_HORIZONTAL);
    centre->AddStretchSpacer();

    // The histogram takes the room first, up to its largest width, the stretch
    // before the centre the rest; a box sizer gives every growing item the
    // minimum per proportion of the most demanding one, so the histogram's
    // larger share also keeps the stretch from needing a histogram's width.
    wxBoxSizer* bar = new wxBoxSizer(wxHORIZONTAL);
    bar->AddStretchSpacer(1);
    bar->Add(centre, 0, wxEXPAND | wxALL, FromDIP(10));
    // With its borders the histogram needs 238 + 2 * 10 = 258 DIP, about 13 for each of its 20
    // shares, so the stretch with one share asks for about 13 DIP. With equal shares it would ask
    // for 258.
    bar->Add(m_histogram, 20, wxEXPAND | wxALL, FromDIP(10));
    m_topPanel->SetSizer(bar);
}

// Only records the mode and disables the button that would repeat it; the zoom itself is set by
// the callers. In custom mode all three buttons are enabled.
void PreviewerZoomDialog::applyZoomMode(ZoomMode mode)
{
    m_zoomMode = mode;
    m_actualSizeButton->Enable(mode != ZoomMode::Actual);
    m_fitButton->Enable(mode != ZoomMode::Fit);
    m_fillButton->Enable(mode != ZoomMode::Fill);
}

// For any zoom the user picks as a number or a level. It ends in custom mode, even for 1.0, so the
// value survives a change of image.
void PreviewerZoomDialog::setZoom(double zoom)
{
    m_view->setZoom(zoom);
    updateZoomText();
    if (m_zoomMode != ZoomMode::Custom) {
        applyZoomMode(ZoomMode::Custom);
    }
}

// Sets the same zoom as setZoom(1.0) but records the actual-size mode, which disables its button.
void PreviewerZoomDialog::actualSize()
{
    m_view->setZoom(1.0);
    updateZoomText();
    if (m_zoomMode != ZoomMode::Actual) {
        applyZoomMode(ZoomMode::Actual);
    }
}

// The view works out the factor, and the text is read back from it afterwards. Recording the mode
// is what lets reapplyZoomMode() fit the next image too; fillWindow() works the same way.
void PreviewerZoomDialog::fitWindow()
{
    m_view->zoomToFit();
    updateZoomText();
    if (m_zoomMode != ZoomMode::Fit) {
        applyZoomMode(ZoomMode::Fit);
    }
}

void PreviewerZoomDialog::fillWindow()
{
    m_view->zoomToFill();
    updateZoomText();
    if (m_zoomMode != ZoomMode::Fill) {
        applyZoomMode(ZoomMode::Fill);
    }
}

// Only fit and fill depend on the size of the image shown. Actual and custom zooms hold for every
// image, so they need nothing here.
void PreviewerZoomDialog::reapplyZoomMode()
{
    if (m_zoomMode == ZoomMode::Fit) {
        fitWindow();
    } else if (m_zoomMode == ZoomMode::Fill) {
        fillWindow();
    }
}

void PreviewerZoomDialog::updateZoomText()
{
    // Rounds to two decimals of a percent: a zoom of 1/3 gives 3333 and then 33.33. The view keeps
    // its exact factor.
    const double percent = std::lround(m_view->getZoom() * 10000.0) / 100.0;
    m_zoomBox->SetValue(inUserNotation(toString(percent)) + "%");
}

// Goes to the first level strictly above the current zoom: 0.3 goes to 1/3, and exactly 0.5 goes
// to 2/3. From 32 upwards the zoom stays as it is.
void PreviewerZoomDialog::zoomIn()
{
    const double zoom = m_view->getZoom();
    const auto next = std::upper_bound(m_zoomLevels.begin(), m_zoomLevels.end(), zoom);
    setZoom(next != m_zoomLevels.end() ? *next : zoom);
}

// Takes the level just before the first one that is not below the current zoom: 0.3 goes to 1/4,
// and exactly 0.5 goes to 1/3. At 0.001 or less the zoom stays as it is.
void PreviewerZoomDialog::zoomOut()
{
    const double zoom = m_view->getZoom();
    const auto notBelow = std::lower_bound(m_zoomLevels.begin(), m_zoomLevels.end(), zoom);
    setZoom(notBelow != m_zoomLevels.begin() ? *(notBelow - 1) : zoom);
}

// Replaces the after image only; the before image is the first one throughout. An index outside
// the list changes nothing and gives false.
bool PreviewerZoomDialog::showImage(int index)
{
    const int count = static_cast<int>(m_afterImages.size());
    if (index < 0 || index >= count) {
        return false;
    }
    m_imageIndex = index;
    m_previousButton->Enable(index > 0);
    m_nextButton->Enable(index < count - 1);
    m_view->setAfterImage(m_afterImages[static_cast<size_t>(index)]->toWxImage());
    // The new image may have other dimensions, so a fit or fill factor has to be worked out again
    // once the view has it.
    reapplyZoomMode();
    // In before mode the visible image has not changed, so the histogram stays with it.
    if (m_view->getMode() != PreviewModeBefore) {
        m_histogram->setImage(m_afterImages[static_cast<size_t>(index)].get());
    }
    return true;
}

void PreviewerZoomDialog::showHistogramOf(int mode)
{
    m_histogram->setImage(mode == PreviewModeBefore ? m_beforeImages.front().get()
                                                    : m_afterImages[static_cast<size_t>(m_imageIndex)].get());
}

void PreviewerZoomDialog::onCharHook(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    // No Cancel button for the toolkit to press: Escape closes as the close box does.
    if (key == WXK_ESCAPE) {
        Close();
        return;
    }
    // The number pad's keys arrive under their own codes on this toolkit.
    if (key == WXK_ADD || key == WXK_NUMPAD_ADD || (event.ControlDown() && key == '=')) {
        zoomIn();
    } else if (key == WXK_SUBTRACT || key == WXK_NUMPAD_SUBTRACT || (event.ControlDown() && key == '-')) {
        zoomOut();
    }
    // Passed on even after a zoom, so the focused control still receives the key. Escape above is
    // the exception, as the dialog is closing.
    event.Skip();
}

void PreviewerZoomDialog::onActivate(wxActivateEvent& event)
{
    // Gives the focus to the image when the dialog becomes active, so that it does not rest in the
    // zoom box.
    if (event.GetActive()) {
        m_view->SetFocus();
    }
    event.Skip();
}

void PreviewerZoomDialog::onSize(wxSizeEvent& event)
{
    // Skipped ahead of the early return, so the toolkit's own handling lays out the sizer in
    // either case.
    event.Skip();
    if (event.GetSize() == m_lastSize) {
        return;
    }
    m_lastSize = event.GetSize();
    // The size of a maximized or full-screen window is not stored, so the next dialog opens at the
    // last ordinary size.
    if (!IsMaximized() && !IsFullScreen()) {
        const wxSize size = ToDIP(event.GetSize());
        wxConfigBase* config = wxConfigBase::Get();
        config->Write(sizeXKey, static_cast<long>(size.x));
        config->Write(sizeYKey, static_cast<long>(size.y));
    }
    // The zoom is not changed by a resize, so it no longer has to match the window. Custom mode
    // enables the buttons again, and one click fits the image to the new size.
    if (m_zoomMode != ZoomMode::Custom) {
        applyZoomMode(ZoomMode::Custom);
    }
}

void PreviewerZoomDialog::onModeChanged(wxCommandEvent& event)
{
    // The view gets its mode first, so that a fit or fill is worked out for what it now shows; the
    // event's integer is the mode.
    m_view->setMode(event.GetInt());
    showHistogramOf(event.GetInt());
    reapplyZoomMode();
    event.Skip();
}

void PreviewerZoomDialog::onZoomBox(wxCommandEvent& event)
{
    const std::optional<double> percent = percentOf(m_zoomBox->GetValue());
    // A text such as "50%" gives a zoom of 0.5, and an empty box gives 1.0. A refused text is
    // replaced by the zoom in force, with a bell.
    if (percent) {
        setZoom(*percent / 100.0);
    } else {
        updateZoomText();
        wxBell();
    }
    event.Skip();
}
