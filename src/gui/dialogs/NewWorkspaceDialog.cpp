// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/NewWorkspaceDialog.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/dir.h>
#include <wx/log.h>
#include <wx/notebook.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include "GuiApp.h"
#include "gui/base/ThemeColours.h"
#include "gui/base/bitmaps.h"
#include "gui/base/fonts.h"
#include "gui/controls/WrappingStaticText.h"
#include "gui/documents/JobPresets.h"
#include "gui/dialogs/TemplateBtnPanel.h"
#include "gui/controls/OneWayScroll.h"
#include "main/platform.h"
#include "main/utils.h"

namespace {

// File names without extension. Their order has to match builtInTemplateNames(), because
// addSection() pairs file and label by index: entry 2 is "resize" here and "Resize" there. A new
// template needs an entry at the same place in both.
const char* const templateNames[] = {"blank",          "convert-type",       "resize",         "watermark",
                                     "photo-color",    "photo-grayscale",    "negative-color", "negative-grayscale",
                                     "film-color",     "film-grayscale"};

// Five tiles in a row take 5 * 140 + 4 * 15 = 760 of the dialog's width of 900. The two nested
// side borders of 30 leave 780, less what the notebook and a scroll bar use, so a wider tile would
// not fit five times.
wxSize tileSize(wxWindow* window)
{
    return window->FromDIP(wxSize(140, 130));
}

// The name a tile shows for a file: without folder and extension.
wxString fileLabel(const std::string& path)
{
    // Only the last extension goes: "a.b.txt" gives "a.b".
    return wxFileName(fromUtf8(path)).GetName();
}

} // namespace

NewWorkspaceDialog::NewWorkspaceDialog(wxWindow* parent, const wxString& title,
                                       const std::vector<std::string>& recentWorkspaces,
                                       const std::vector<std::string>& recentJobLists)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxDIALOG_NO_PARENT | wxFRAME_FLOAT_ON_PARENT)
{
    SetClientSize(FromDIP(wxSize(900, 530)));
    setFixedColours(this, *colourBackground);
    if (fontNormal != nullptr) {
        SetFont(*fontNormal);
    }
    m_book = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER);
    m_book->SetDoubleBuffered(true);
    // The theme draws the tabs on its own background: their texts take its
    // text colour, not the fixed one the dialog hands down to its children.
    m_book->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    // Loaded before the pages are made, since these hand the bitmaps to their tiles.
    m_workspaceBitmap = loadResourceBitmap("bitmaps/workspace-file-80.png", this);
    m_jobListBitmap = loadResourceBitmap("bitmaps/joblist-file-80.png", this);

    createGettingStartedPage();
    createPresetsPage();
    createRecentPage(recentWorkspaces, recentJobLists);
    // The order of the pages is fixed by the page index that each create method passes to
    // addSection(): 0, 1 and 2. getSelectedTile() uses the notebook's selection as an index into
    // m_tiles, so a page that moves needs its index changed too.
    m_book->AddPage(m_gettingStartedPage, _("Getting started"));
    m_book->AddPage(m_presetsPage, _("Your presets"));
    m_book->AddPage(m_recentPage, _("Recently used"));

    m_cancelButton = new wxButton(this, wxID_CANCEL, _("Cancel"));
    m_startButton = new wxButton(this, wxID_OK, _("Start"));
    m_startButton->SetDefault();
    m_cancelButton->Bind(wxEVT_BUTTON, &NewWorkspaceDialog::onCancel, this);
    m_startButton->Bind(wxEVT_BUTTON, &NewWorkspaceDialog::onStart, this);

    wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
    // Equal proportions make both buttons as wide as the wider one, whatever the length of the
    // translated labels. The row itself is centred and not stretched.
    buttons->Add(m_startButton, 1);
    buttons->AddSpacer(FromDIP(5));
    buttons->Add(m_cancelButton, 1);
    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_book, 1, wxEXPAND);
    column->AddSpacer(FromDIP(15));
    column->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL);
    column->AddSpacer(FromDIP(30));
    SetSizer(column);
    Layout();

    // The Start button is brought up to date in idle time. This also covers a change of tab, for
    // which no handler is bound here.
    Bind(wxEVT_IDLE, &NewWorkspaceDialog::onIdle, this);
    updateStartButton();
}

std::vector<std::string> NewWorkspaceDialog::builtInTemplatePaths()
{
    std::vector<std::string> paths;
    for (const char* name : templateNames) {
        paths.push_back(resourcePath(std::string("joblists/") + name + "." + GuiApp::getJobListExtension(), false));
    }
    return paths;
}

// Built on each call, since _() looks a text up in the translations loaded at that moment. A
// static table could be filled before they are there.
std::vector<wxString> NewWorkspaceDialog::builtInTemplateNames()
{
    return {_("Blank"),
            _("Convert Image Type"),
            _("Resize"),
            _("Watermark"),
            _("Enhance Scanned Photos (Color)"),
            _("Enhance Scanned Photos (Grayscale)"),
            _("Enhance Negatives (Color)"),
            _("Enhance Negatives (Grayscale)"),
            _("Enhance Film Strips (Color)"),
            _("Enhance Film Strips (Grayscale)")};
}

std::vector<std::string> NewWorkspaceDialog::presetFiles()
{
    std::vector<std::string> files = listPresetFiles();
    // Sorts by the displayed name and not by the path. createPresetsPage() derives its labels from
    // the sorted list, so files and labels stay paired.
    std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
        return nameOrderLess(toUtf8(presetName(a)), toUtf8(presetName(b)));
    });
    return files;
}

wxScrolledWindow* NewWorkspaceDialog::createPage()
{
    // The notebook is the parent because wxNotebook requires its pages to be its children.
    wxScrolledWindow* page = new wxScrolledWindow(m_book, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL);
    page->SetScrollRate(FromDIP(5), FromDIP(5));
    scrollOneWay(page, wxVERTICAL);
    setFixedColours(page, *colourBackground);
    return page;
}

// The files, labels and bitmaps run in parallel: the caller has to pass as many labels and bitmaps
// as files, since they are read by the same index. A page may have several sections, and their
// tiles collect in the same m_tiles entry in the order of the calls.
void NewWorkspaceDialog::addSection(wxScrolledWindow* page, wxSizer* content, const wxString& text,
                                    const wxColour& colour, const std::vector<std::string>& files,
                                    const std::vector<wxString>& labels, const std::vector<wxBitmap>& bitmaps,
                                    int pageIndex, bool addToRecent)
{
    WrappingStaticText* label = new WrappingStaticText(page, text, wxALIGN_CENTRE_HORIZONTAL);
    label->SetForegroundColour(colour);
    content->Add(label, 0, wxEXPAND | wxLEFT | wxRIGHT, FromDIP(30));
    content->AddSpacer(FromDIP(30));
    const int gap = FromDIP(15);
    // One column per file, limited to 1 to 5: 3 files make one row of 3, and 8 files make rows of
    // 5 and 3. An empty list still asks for one column, as on the presets page without presets.
    wxGridSizer* grid = new wxGridSizer(std::max(1, std::min(static_cast<int>(files.size()), 5)), gap, gap);
    for (size_t i = 0; i < files.size(); ++i) {
        TemplateBtnPanel* tile = new TemplateBtnPanel(page, this, labels[i], wxFileName(fromUtf8(files[i])),
                                                      bitmaps[i], tileSize(this));
        tile->m_page = pageIndex;
        tile->m_addToRecent = addToRecent;
        grid->Add(tile, 0, wxALIGN_CENTER);
        // The page window owns the tile as its parent. m_tiles only refers to it and must not
        // delete it.
        m_tiles[static_cast<size_t>(pageIndex)].push_back(tile);
    }
    content->Add(grid, 0, wxEXPAND | wxLEFT | wxRIGHT, FromDIP(30));
}

void NewWorkspaceDialog::finishPage(wxScrolledWindow* page, wxSizer* content)
{
    wxBoxSizer* frame = new wxBoxSizer(wxVERTICAL);
    frame->Add(content, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, FromDIP(30));
    page->SetSizer(frame);
    // Sets the scrollable area from the sizer's needs, so the content has to be complete by now.
    // Without it a page higher than the notebook would not scroll.
    page->FitInside();
}

void NewWorkspaceDialog::createGettingStartedPage()
{
    m_gettingStartedPage = createPage();
    const std::vector<std::string> files = builtInTemplatePaths();
    std::vector<wxBitmap> bitmaps;
    for (const std::string& file : files) {
        // A missing template is logged but still gets its tile, which keeps the files in step with
        // the names from builtInTemplateNames().
        if (!isRegularFile(file)) {
            wxLogError("Invalid resource: %s", fromUtf8(file));
        }
        // The picture lies beside the template under the same name, such as "resize.png" for
        // "resize". Without one the tile shows the general job list bitmap.
        wxFileName icon(fromUtf8(file));
        icon.SetExt("png");
        bitmaps.push_back(icon.FileExists() ? loadBitmap(icon.GetFullPath(), wxBITMAP_TYPE_PNG, this)
                                            : m_jobListBitmap);
    }
    wxBoxSizer* content = new wxBoxSizer(wxVERTICAL);
    addSection(m_gettingStartedPage, content,
               _("Welcome to Quorin! You're about to start a new workspace to mass-edit multiple images at once. You "
                 "may start completely from scratch by starting a blank job list template and adding jobs yourself, "
                 "or make use of one of the built-in job list templates below."),
               *colourTextMuted, files, builtInTemplateNames(), bitmaps, 0, false);
    finishPage(m_gettingStartedPage, content);
    // The first template starts out selected. The list has a fixed, non-empty set of names, so
    // front() has a tile to return.
    m_tiles[0].front()->select(true);
}

void NewWorkspaceDialog::createPresetsPage()
{
    m_presetsPage = createPage();
    const std::vector<std::string> files = presetFiles();
    std::vector<wxString> labels;
    for (const std::string& file : files) {
        labels.push_back(presetName(file));
    }
    wxBoxSizer* content = new wxBoxSizer(wxVERTICAL);
    // Without presets the section is just the text over an empty grid. As the page then has no
    // tile to select, the Start button is disabled while it is shown.
    addSection(m_presetsPage, content,
               files.empty() ? _("You currently have no custom presets.")
                             : _("Below are your own created job list presets. Start right away with one of them:"),
               *colourTextMuted, files, labels, std::vector<wxBitmap>(files.size(), m_jobListBitmap), 1, false);
    finishPage(m_presetsPage, content);
}

void NewWorkspaceDialog::createRecentPage(const std::vector<std::string>& workspaces,
                                          const std::vector<std::string>& jobLists)
{
    m_recentPage = createPage();
    wxBoxSizer* content = new wxBoxSizer(wxVERTICAL);
    auto labelsOf = [](const std::vector<std::string>& files) {
        std::vector<wxString> labels;
        for (const std::string& file : files) {
            labels.push_back(fileLabel(file));
        }
        return labels;
    };
    // An empty list gets no section at all, so its text does not stand over nothing. The spacer
    // further down is added only when both sections are present.
    if (!workspaces.empty()) {
        addSection(m_recentPage, content,
                   _("Below are your most recently used workspaces. Choose one of them to continue where you're "
                     "working on."),
                   *colourTextMuted, workspaces, labelsOf(workspaces),
                   std::vector<wxBitmap>(workspaces.size(), m_workspaceBitmap), 2, true);
    }
    // These tiles share page index 2 with the workspaces but carry false as their last flag, so
    // getSelectedAddToRecent() is true only for a workspace tile.
    if (!jobLists.empty()) {
        if (!workspaces.empty()) {
            content->AddSpacer(FromDIP(30));
        }
        addSection(m_recentPage, content,
                   _("Below are your most recently used job lists. Choose one of them to start processing a set of "
                     "images again."),
                   *colourTextMuted, jobLists, labelsOf(jobLists),
                   std::vector<wxBitmap>(jobLists.size(), m_jobListBitmap), 2, false);
    }
    if (workspaces.empty() && jobLists.empty()) {
        WrappingStaticText* label = new WrappingStaticText(
            m_recentPage, _("You currently have no recently used workspaces or joblists."), wxALIGN_CENTRE_HORIZONTAL);
        label->SetForegroundColour(*colourText);
        content->Add(label, 0, wxEXPAND | wxLEFT | wxRIGHT, FromDIP(30));
    }
    finishPage(m_recentPage, content);
}

const std::vector<TemplateBtnPanel*>& NewWorkspaceDialog::getTiles(int page) const
{
    // at() throws std::out_of_range for a page above 2, and for a negative one too, as the cast
    // turns it into a huge index.
    return m_tiles.at(static_cast<size_t>(page));
}

TemplateBtnPanel* NewWorkspaceDialog::getSelectedTile() const
{
    const int page = m_book->GetSelection();
    // The notebook reports -1 when it has no current page, so the range is checked before the
    // cast. Each page keeps its own selection, and only that of the page in view counts.
    if (page < 0 || page >= static_cast<int>(m_tiles.size())) {
        return nullptr;
    }
    for (TemplateBtnPanel* tile : m_tiles[static_cast<size_t>(page)]) {
        if (tile->isSelected()) {
            return tile;
        }
    }
    return nullptr;
}

wxFileName NewWorkspaceDialog::getSelectedFile() const
{
    TemplateBtnPanel* tile = getSelectedTile();
    return tile != nullptr ? tile->getFile() : wxFileName();
}

bool NewWorkspaceDialog::getSelectedAddToRecent() const
{
    TemplateBtnPanel* tile = getSelectedTile();
    return tile != nullptr && tile->m_addToRecent;
}

void NewWorkspaceDialog::updateStartButton()
{
    m_startButton->Enable(hasSelection());
}

void NewWorkspaceDialog::finish(int code)
{
    // A modeless dialog's end only hides it: the code is set here.
    SetReturnCode(code);
    EndDialog(code);
    // Comes last, so that a close handler finds the return code set and the window hidden. The
    // false lets the handler veto the close.
    Close(false);
}

void NewWorkspaceDialog::onStart(wxCommandEvent&)
{
    // Asked again because the button's state is refreshed only in idle time and may lag behind the
    // selection when the click arrives.
    if (hasSelection()) {
        finish(wxID_OK);
    }
}

void NewWorkspaceDialog::onCancel(wxCommandEvent&)
{
    finish(wxID_CANCEL);
}

void NewWorkspaceDialog::onIdle(wxIdleEvent& event)
{
    updateStartButton();
    // Lets the toolkit's own idle processing go on after this handler.
    event.Skip();
}
