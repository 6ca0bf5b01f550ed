// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/run/ProcessOutputDialog.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "gui/base/ThemeColours.h"
#include "gui/base/fonts.h"
#include "gui/controls/Flatbook.h"
#include "gui/controls/Thumbviewer.h"
#include "gui/preview/PreviewerPage.h"
#include "gui/run/Outputter.h"
#include "gui/run/ProcessDialog.h"
#include "main/image.h"
#include "main/platform.h"
#include "main/processor_manager.h"
#include "gui/base/bitmaps.h"
#include "gui/base/WindowPlace.h"
#include "main/utils.h"

// Copies each manager's input and output names out of the run, then rebuilds a book of picture
// pages each time the selection in a hidden list changes. A rebuild queues one read for the input
// and one for each output. The reads run as loader jobs that see only a path and a scale, and each
// posts its picture back as an event. The handler matches a picture to the pages by its path,
// because the pages may have been replaced since it was asked for. A page stops showing that it
// loads once both its before and its after picture are there.
wxDEFINE_EVENT(EVT_OUTPUT_PREVIEW_LOADED, OutputPreviewEvent);

namespace {

// The window name by which getOutputPage finds the picture page inside a book page. Message pages
// do not set it, so the lookup gives null for them.
const char* const pageName = "previewerPage";

} // namespace

// The order of construction matters: the list is filled from m_managers, the thumbnail strip is
// built on the list, and the book has to exist before the first selection, whose handler rebuilds
// the book's pages.
ProcessOutputDialog::ProcessOutputDialog(ProcessDialog* processDialog)
    : wxDialog(processDialog, wxID_ANY, _("Your output images"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxFRAME_FLOAT_ON_PARENT),
      m_processDialog(processDialog),
      m_managers(processDialog->outputter()->processedManagers()),
      m_loads(this)
{
    Bind(EVT_OUTPUT_PREVIEW_LOADED, &ProcessOutputDialog::onPreviewLoaded, this);
    // No Cancel button for the toolkit to map Escape to: Escape closes, as the close box does.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE && !event.HasAnyModifiers()) {
            Close();
        } else {
            event.Skip();
        }
    });
    setFixedColours(this, *colourBackground);
    if (fontNormal != nullptr) {
        SetFont(*fontNormal);
    }
    SetDoubleBuffered(true);

    // Filling the list also fills m_inputFiles and m_outputs, which the selection handlers index
    // by the row.
    m_inputList = createInputList();
    // An input the queue refused is not read again for its thumbnail.
    Outputter* run = processDialog->outputter();
    // The strip asks by row number, and a row outside the managers gets an empty text. The
    // function keeps a bare pointer to the run's outputter, so the outputter has to outlive the
    // strip's use of it.
    m_thumbviewer = new Thumbviewer(this, wxID_ANY, m_inputList, wxDefaultPosition, wxDefaultSize, 180, 140, true,
                                    wxVSCROLL, true, [this, run](int input) {
                                        return input >= 0 && input < static_cast<int>(m_managers.size())
                                                   ? run->refusalFor(m_managers[static_cast<size_t>(input)])
                                                   : std::string();
                                    });
    m_bookPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    m_book = new Flatbook(m_bookPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER);
    setFixedColours(m_book, *colourBackground);
    m_book->setPageAreaColour(*colourWhite);
    wxBoxSizer* bookSizer = new wxBoxSizer(wxVERTICAL);
    bookSizer->Add(m_book, 1, wxEXPAND);
    m_bookPanel->SetSizer(bookSizer);

    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_thumbviewer, 0, wxEXPAND);
    row->Add(m_bookPanel, 1, wxEXPAND);
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(row, 1, wxEXPAND);
    SetMinSize(wxSize(dipToPixels(650, this), dipToPixels(450, this)));
    SetSize(dipToPixels(900, this), dipToPixels(650, this));
    SetSizer(sizer);
    placeOverParent(this);

    // The list reports the selection at once: the book fills for the first input.
    if (m_inputList->GetItemCount() > 0) {
        m_inputList->Select(0);
    } else {
        // Without inputs no selection event comes, so the page that says so is put up by hand.
        showOutputs();
    }
    // Comes last because the message box runs its own event loop: pictures already read can arrive
    // during it, and they need the list, the book and its pages complete.
    showSummary();
}

ProcessOutputDialog::~ProcessOutputDialog()
{
    // Drops the reads still queued before the pages that wanted them go.
    m_loads.clear();
    m_book->DeleteAllPages();
}

// The list stays hidden and only holds the selection, which the thumbnail strip works with. Row i
// stands for m_managers[i], m_inputFiles[i] and m_outputs[i] alike, so sorting the list or leaving
// out a row would show the wrong outputs.
wxListView* ProcessOutputDialog::createInputList()
{
    wxListView* list =
        new wxListView(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_LIST | wxLC_SINGLE_SEL);
    list->Hide();
    list->Bind(wxEVT_LIST_ITEM_SELECTED, &ProcessOutputDialog::onInputSelected, this);
    list->Bind(wxEVT_LIST_ITEM_DESELECTED, &ProcessOutputDialog::onInputDeselected, this);
    for (ProcessorManager* manager : m_managers) {
        m_inputFiles.emplace_back(new wxFileName(manager->inputFile()));
        m_outputs.push_back(manager->uniqueOutputFiles());
        wxListItem item;
        // The current count as the position puts each row at the end: the first becomes row 0, the
        // next row 1.
        item.SetId(list->GetItemCount());
        item.SetText(m_inputFiles.back()->GetName());
        // The item data points at the wxFileName on the heap. When the vector grows it moves only
        // the owning pointers, so the address stays valid as long as the dialog's m_inputFiles
        // does.
        item.SetData(m_inputFiles.back().get());
        list->InsertItem(item);
    }
    return list;
}

namespace {

// What the run did with the files: the images written, the originals
// copied and moved, and the outputs skipped.
wxString writtenText(int written, int copied, int moved, int skipped)
{
    std::vector<wxString> parts;
    if (written > 0) {
        parts.push_back(wxString::Format(wxPLURAL("%d image was written", "%d images were written", written), written));
    }
    if (copied > 0) {
        parts.push_back(wxString::Format(wxPLURAL("%d image was copied", "%d images were copied", copied), copied));
    }
    if (moved > 0) {
        parts.push_back(wxString::Format(wxPLURAL("%d image was moved", "%d images were moved", moved), moved));
    }
    // Tested before the skipped count is added, so a run that only skipped two outputs reads "No
    // image was written, 2 were skipped."
    if (parts.empty()) {
        parts.push_back(_("No image was written"));
    }
    if (skipped > 0) {
        parts.push_back(wxString::Format(wxPLURAL("%d was skipped", "%d were skipped", skipped), skipped));
    }
    wxString text;
    for (const wxString& part : parts) {
        // The separator goes before each part but the first. Counts of 3, 1, 0 and 2 give "3
        // images were written, 1 image was copied, 2 were skipped."
        text += (text.empty() ? wxString() : wxString(", ")) + part;
    }
    return text + ".";
}

} // namespace

// Adds up the managers' counters and words the result. An abort decides the title before errors
// do, so an aborted run with errors is still titled as aborted and only its sentence mentions
// them.
void ProcessOutputDialog::showSummary()
{
    bool errors = false;
    int written = 0;
    int copied = 0;
    int moved = 0;
    int skipped = 0;
    for (ProcessorManager* manager : m_managers) {
        errors = errors || !manager->lastError().empty();
        // The written count includes the copies, which are taken out here so that no file is told
        // twice: 5 written with 2 copied become 3 written and 2 copied.
        written += manager->writtenCount() - manager->copiedCount();
        copied += manager->copiedCount();
        moved += manager->sourceMoved() ? 1 : 0;
        skipped += manager->skippedCount();
    }
    const int n = static_cast<int>(m_managers.size());
    // The integer division drops the started second: 61999 ms become 61 s, shown as 00:01:01.
    const wxString time = formatElapsedTime(m_processDialog->elapsedMilliseconds() / 1000);
    const bool aborted = m_processDialog->outputter()->isAborting();
    wxString title;
    wxString message;
    if (aborted) {
        title = _("Processing aborted");
        message = wxString::Format(errors ? _("Processing was aborted after %s, with one or more errors.")
                                          : _("Processing was aborted after %s."),
                                   time);
    } else if (!errors) {
        title = _("Finished processing");
        message = wxString::Format(n == 1 ? _("Finished processing %d image in %s.")
                                          : _("Finished processing %d images in %s."),
                                   n, time);
    } else {
        title = _("Finished processing with errors");
        message = wxString::Format(n == 1 ? _("Finished processing %d image in %s, but with one or more errors.")
                                          : _("Finished processing %d images in %s, but with one or more errors."),
                                   n, time);
    }
    // The images processed stand for the files written only when each wrote
    // one and the run did nothing else with the files.
    if (aborted || written != n || copied > 0 || moved > 0 || skipped > 0) {
        // Three images with one output each need no more words. With two outputs each, written is
        // 6 against n = 3, and "6 images were written." is added.
        message += " " + writtenText(written, copied, moved, skipped);
    }
    // Over the run's dialog: this one is not shown yet, and a box whose
    // parent is hidden goes to the program's first window instead.
    wxMessageBox(message, title, wxOK | wxCENTRE | wxSTAY_ON_TOP | wxICON_INFORMATION, m_processDialog);
}

// Gives -1 when no row is selected, which the callers test for. The list allows a single
// selection, so the first selected row is the only one.
int ProcessOutputDialog::selectedInput() const
{
    return static_cast<int>(m_inputList->GetFirstSelected());
}

// Gives an empty list for an index out of range, so that callers may pass the -1 of selectedInput
// unchecked.
std::vector<std::string> ProcessOutputDialog::outputsOf(int input) const
{
    if (input < 0 || input >= static_cast<int>(m_outputs.size())) {
        return {};
    }
    return m_outputs[static_cast<size_t>(input)];
}

void ProcessOutputDialog::showOutputs()
{
    // Read before the pages are deleted, so that the same output number can stay in front when
    // another input is selected.
    const int previous = m_book->GetSelection();
    // Paired with the Thaw below. A return added in between would leave the book frozen.
    m_book->Freeze();
    m_book->DeleteAllPages();
    // The pictures of the pages gone need not be read any more.
    m_loads.clear();
    const int input = selectedInput();
    const std::vector<std::string> outputs = outputsOf(input);
    if (input < 0) {
        m_book->AddPage(createMessagePage(_("No image selected")), _("Output"));
    } else if (outputs.empty()) {
        m_book->AddPage(createMessagePage(_("You have no outputs for this image")), _("Output"));
    } else {
        // One read of the input serves all pages, since its picture becomes the before picture of
        // each.
        requestPreview(*m_inputFiles[static_cast<size_t>(input)]);
        for (size_t k = 0; k < outputs.size(); ++k) {
            const wxString title = k == 0 ? _("Output") : wxString::Format(_("Output %d"), static_cast<int>(k + 1));
            // Pages are added in the order of the outputs, so page k shows outputs[k]. Opening a
            // file and placing a picture both rely on that.
            m_book->AddPage(createOutputPage(fromUtf8(outputs[k])), title);
        }
    }
    // If the third page (index 2) was in front, it stays so only when the new input has at least
    // three pages. Otherwise the first page comes to the front, and there is one because each
    // branch above adds a page.
    const bool keep = previous != wxNOT_FOUND && static_cast<int>(m_book->GetPageCount()) > previous;
    m_book->SetSelection(keep ? static_cast<size_t>(previous) : 0);
    m_book->Thaw();
    m_book->Layout();
}

wxPanel* ProcessOutputDialog::createPagePanel()
{
    wxPanel* panel = new wxPanel(m_book, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    setFixedColours(panel, *colourWhite);
    return panel;
}

// Uses the same picture control as an output page but leaves its name unset, so that arriving
// pictures never replace the message.
wxWindow* ProcessOutputDialog::createMessagePage(const wxString& message)
{
    wxPanel* panel = createPagePanel();
    PreviewerPage* page = new PreviewerPage(panel, wxID_ANY);
    setFixedColours(page, *colourWhite);
    page->showMessage(message);
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(page, 1, wxEXPAND);
    panel->SetSizer(sizer);
    return panel;
}

// Asks for the after picture only. The before picture is requested once for all pages by
// showOutputs, so until both have arrived the page shows that it is loading.
wxWindow* ProcessOutputDialog::createOutputPage(const wxString& file)
{
    const wxFileName name(file);
    wxPanel* panel = createPagePanel();
    PreviewerPage* page = new PreviewerPage(panel, wxID_ANY);
    page->setUseContentScale(true);
    page->SetName(pageName);
    setFixedColours(page, *colourWhite);
    page->showMessage(_("Loading..."));
    page->showLoading(true);
    requestPreview(name);

    const auto caption = [panel](const wxString& text) {
        // A width of 0 keeps a long path from dictating the page's least width. The sizer then
        // stretches the label to the page, and what does not fit is cut in the middle.
        wxStaticText* label = new wxStaticText(panel, wxID_ANY, text, wxDefaultPosition, wxSize(0, -1),
                                               wxALIGN_CENTRE_HORIZONTAL | wxST_ELLIPSIZE_MIDDLE);
        if (fontSmall != nullptr) {
            label->SetFont(*fontSmall);
        }
        return label;
    };
    wxStaticText* folder = caption(name.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR));
    folder->SetForegroundColour(*colourTextMuted);
    wxStaticText* fileName = caption(name.GetFullName());
    wxButton* openFolder = new wxButton(panel, wxID_ANY, _("Open folder"));
    wxButton* openImage = new wxButton(panel, wxID_ANY, _("Open image"));
    // The buttons do not know their page. The handlers take the book's selected page, which is the
    // one whose button can be clicked.
    openFolder->Bind(wxEVT_BUTTON, &ProcessOutputDialog::onOpenFolder, this);
    openImage->Bind(wxEVT_BUTTON, &ProcessOutputDialog::onOpenImage, this);

    wxBoxSizer* captions = new wxBoxSizer(wxVERTICAL);
    captions->Add(folder, 0, wxEXPAND);
    captions->Add(fileName, 0, wxEXPAND);
    wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(openFolder);
    buttons->AddSpacer(dipToPixels(10, this));
    buttons->Add(openImage);
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(captions, 0, wxEXPAND | wxTOP, dipToPixels(10, this));
    sizer->AddSpacer(dipToPixels(10, this));
    sizer->Add(page, 1, wxEXPAND);
    sizer->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL);
    sizer->AddSpacer(dipToPixels(10, this));
    panel->SetSizer(sizer);
    return panel;
}

PreviewerPage* ProcessOutputDialog::getOutputPage(size_t k) const
{
    if (k >= m_book->GetPageCount()) {
        return nullptr;
    }
    // The search starts at book page k and not at the book, because the picture pages of all
    // outputs share one name.
    return wxDynamicCast(wxWindow::FindWindowByName(pageName, m_book->GetPage(k)), PreviewerPage);
}

// The path and the scale are taken here and copied into the job, so that the job need not touch a
// window or a member of the dialog.
void ProcessOutputDialog::requestPreview(const wxFileName& file)
{
    const std::string path = toUtf8(file.GetFullPath());
    const double scale = GetContentScaleFactor();
    // Each request gets a new number, even for a file already asked for, as when an output was
    // written over its input.
    m_loads.add(++m_lastRequest, [path, scale](const LoaderQueue::Port& port) {
        OutputPreview preview;
        preview.path = path;
        preview.image = readPreview(path, scale);
        port.post(new OutputPreviewEvent(EVT_OUTPUT_PREVIEW_LOADED, preview));
    });
}

std::shared_ptr<Image> ProcessOutputDialog::readPreview(const std::string& path, double scale)
{
    char geometry[64];
    // At a scale of 1.5 this gives "1500.000000x1500.000000>". The ">" tells ImageMagick to shrink
    // larger pictures only, so a small one keeps its size.
    std::snprintf(geometry, sizeof geometry, "%.6fx%.6f>", scale * 1000.0, scale * 1000.0);
    try {
        const MagickWork work;
        // Decoded reduced where the reader can, and resized to the size the
        // whole picture would give before it leaves the reader, as the
        // thumbnails are.
        const std::uint64_t box = 2 * static_cast<std::uint64_t>(scale * 1000.0);
        ImageReduction reduction;
        reduction.kind = reader::Reduction::Resize;
        reduction.geometry = geometry;
        // The limit for the reduced decoding is twice the final edge: at a scale of 1.5 it is
        // 3000, against the 1500 of the geometry.
        reduction.leastColumns = box;
        reduction.leastRows = box;
        reduction.upright = true;
        auto file = std::make_shared<Image>(path, reduction);
        return file->isLoaded() ? file : nullptr;
    } catch (const std::exception&) {
        // A picture read with defects (a warning) or not at all shows as not loaded.
        return nullptr;
    }
}

// A picture may belong to a selection that has changed since. It is compared with the paths of the
// current input and its outputs, and one that matches none of them is dropped.
void ProcessOutputDialog::onPreviewLoaded(OutputPreviewEvent& event)
{
    event.Skip();
    const OutputPreview& preview = event.preview();
    const int input = selectedInput();
    if (input < 0 || !preview.image) {
        return;
    }
    const std::vector<std::string> outputs = outputsOf(input);
    const std::string inputPath = toUtf8(m_inputFiles[static_cast<size_t>(input)]->GetFullPath());
    if (preview.path == inputPath) {
        for (size_t j = 0; j < outputs.size(); ++j) {
            if (PreviewerPage* page = getOutputPage(j)) {
                page->setBeforeImage(preview.image.get(), true);
                // The two pictures come in either order, so each side checks for the other, and
                // the later one ends the loading state.
                if (page->getAfterImage() != nullptr) {
                    page->showLoading(false);
                }
            }
        }
    }
    // An output written over its input fills that page's after picture too.
    for (size_t j = 0; j < outputs.size(); ++j) {
        // The request's path came from a wxFileName, so the output's goes through one too.
        // Compared as a plain string, the same file written differently would not match.
        if (wxFileName(fromUtf8(outputs[j])).GetFullPath() != fromUtf8(preview.path)) {
            continue;
        }
        if (PreviewerPage* page = getOutputPage(j)) {
            page->setAfterImage(preview.image.get(), true);
            if (page->getBeforeImage() != nullptr) {
                page->showLoading(false);
            }
        }
        break;
    }
}

void ProcessOutputDialog::onInputSelected(wxListEvent& event)
{
    showOutputs();
    event.Skip();
}

// Also runs when the selection goes without a new one, and the book then says that no image is
// selected.
void ProcessOutputDialog::onInputDeselected(wxListEvent& event)
{
    showOutputs();
    event.Skip();
}

void ProcessOutputDialog::onOpenFolder(wxCommandEvent& event)
{
    openSelectedOutput(true);
    event.Skip();
}

void ProcessOutputDialog::onOpenImage(wxCommandEvent& event)
{
    openSelectedOutput(false);
    event.Skip();
}

// The page's index in the book serves as the index of the output.
void ProcessOutputDialog::openSelectedOutput(bool folder)
{
    const int input = selectedInput();
    const int output = m_book->GetSelection();
    if (input >= 0 && output >= 0) {
        openOutput(input, output, folder);
    }
}

void ProcessOutputDialog::openFolder(int input, int output)
{
    openOutput(input, output, true);
}

void ProcessOutputDialog::openImage(int input, int output)
{
    openOutput(input, output, false);
}

void ProcessOutputDialog::openOutput(int input, int output, bool folder)
{
    // A bad input gives an empty list, so the one range check on the output covers both indices.
    const std::vector<std::string> outputs = outputsOf(input);
    if (output < 0 || output >= static_cast<int>(outputs.size())) {
        return;
    }
    const wxFileName file(fromUtf8(outputs[static_cast<size_t>(output)]));
    // Silences wx's log messages until the function returns, so that a launch that fails brings up
    // no error box of its own.
    wxLogNull quiet;
    wxLaunchDefaultApplication(folder ? file.GetPath(wxPATH_GET_VOLUME) : file.GetFullPath());
}
