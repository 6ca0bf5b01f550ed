// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/controls/FolderFilterPanel.h"

#include "gui/controls/NumberCtrl.h"

#include <algorithm>
#include <chrono>
#include <map>

#include <wx/checkbox.h>
#include <wx/filepicker.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/wrapsizer.h>

#include "gui/base/formats.h"
#include "gui/documents/JobSettings.h"
#include "main/platform.h"
#include "main/processor_manager.h"

namespace {

// A size limit: shown between 0 and 10000, clamped below only, so a larger
// typed width still counts.
NumberCtrl* createSizeField(wxWindow* parent)
{
    // The zero width asks for no room of its own: the grid's growing columns, which the field
    // fills, decide how wide it gets.
    NumberCtrl* field = new NumberCtrl(parent, wxID_ANY, wxDefaultPosition, wxSize(0, -1),
                                       NumberCtrl::SPIN_BUTTON | NumberCtrl::ARROW_KEYS, 0, 10000, 0, 0);
    field->setIncrements(1, 10);
    field->setClamping(true, false);
    return field;
}

// The field starts empty, which acceptsNames reads as no condition.
wxTextCtrl* createConditionField(wxWindow* parent)
{
    return new wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                          wxDefaultValidator, "text");
}

// A grid of a header row and two labelled rows of two fields each.
wxFlexGridSizer* createConditionGrid(wxWindow* parent, const wxString& firstColumn, const wxString& secondColumn,
                                     const wxString& firstRow, wxWindow* firstRowLeft, wxWindow* firstRowRight,
                                     const wxString& secondRow, wxWindow* secondRowLeft, wxWindow* secondRowRight)
{
    const int gap = parent->FromDIP(4);
    wxFlexGridSizer* grid = new wxFlexGridSizer(3, gap, gap);
    // Only the rows may differ in height. The columns all take the width of the widest cell and
    // then grow by equal shares, so the two fields of a row stay equally wide however long the
    // labels are.
    grid->SetFlexibleDirection(wxVERTICAL);
    for (int column = 0; column < 3; ++column) {
        grid->AddGrowableCol(column, 1);
    }
    const int labelFlags = wxALIGN_CENTER_VERTICAL;
    // Cells fill row by row, so this blank holds the corner above the row labels; without it both
    // headings would slide one column to the left.
    grid->AddStretchSpacer();
    grid->Add(new wxStaticText(parent, wxID_ANY, firstColumn), 0, labelFlags);
    grid->Add(new wxStaticText(parent, wxID_ANY, secondColumn), 0, labelFlags);
    grid->Add(new wxStaticText(parent, wxID_ANY, firstRow), 0, labelFlags);
    grid->Add(firstRowLeft, 0, wxEXPAND);
    grid->Add(firstRowRight, 0, wxEXPAND);
    grid->Add(new wxStaticText(parent, wxID_ANY, secondRow), 0, labelFlags);
    grid->Add(secondRowLeft, 0, wxEXPAND);
    grid->Add(secondRowRight, 0, wxEXPAND);
    return grid;
}

} // namespace

// The two format lists must run in parallel: the place of a checkbox is the only link to its
// extensions. The extension lists are kept, while the names serve only to label the boxes.
FolderFilterPanel::FolderFilterPanel(wxWindow* parent, wxWindowID id, std::vector<wxString> formatNames,
                                     std::vector<std::vector<std::string>> formatExtensions,
                                     const std::string& jobListExtension)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
      m_formatExtensions(std::move(formatExtensions))
{
    // Set once here. No control holds it, so storeFilterSettings leaves it as it is.
    m_filter.jobListExtension = jobListExtension;
    createControls(formatNames);
}

// Tab visits the controls in the order they are made, so the fields are created in reading order
// first and placed in the sizer afterwards. A new field belongs at its place in both sequences.
void FolderFilterPanel::createControls(const std::vector<wxString>& formatNames)
{
    m_dirPicker = new wxDirPickerCtrl(this, wxID_ANY, wxEmptyString, wxDirSelectorPromptStr, wxDefaultPosition,
                                      wxDefaultSize, wxDIRP_USE_TEXTCTRL | wxDIRP_SMALL | wxDIRP_DIR_MUST_EXIST,
                                      wxDefaultValidator, "dirpicker");
    m_dirPicker->SetInternalMargin(0);

    wxPanel* typesPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
    // Boxes that do not fit in the width go on to the next line. The common minimum width given
    // below lines up the shorter ones in columns.
    wxWrapSizer* typesSizer = new wxWrapSizer(wxHORIZONTAL);
    for (const wxString& name : formatNames) {
        wxCheckBox* check = new wxCheckBox(typesPanel, wxID_ANY, name, wxDefaultPosition, wxDefaultSize, 0,
                                           wxDefaultValidator, "check");
        // GTK cannot draw a box narrower than its label: a long one gets its width.
        check->SetMinSize(wxSize(std::max(FromDIP(200), check->GetBestSize().GetWidth()), -1));
        // With each type ticked from the start, an untouched panel takes all the listed formats.
        check->SetValue(true);
        typesSizer->Add(check, 0, wxTOP | wxBOTTOM, FromDIP(3));
        m_fileTypeChecks.push_back(check);
    }
    typesPanel->SetSizer(typesSizer);

    m_fileNameContainsText = createConditionField(this);
    m_fileNameContainsNotText = createConditionField(this);
    m_folderNameContainsText = createConditionField(this);
    m_folderNameContainsNotText = createConditionField(this);
    m_minWidthCtrl = createSizeField(this);
    m_maxWidthCtrl = createSizeField(this);
    m_minHeightCtrl = createSizeField(this);
    m_maxHeightCtrl = createSizeField(this);
    m_ignoreJobListCheck = new wxCheckBox(this, wxID_ANY, _("Ignore images with a job list file"));
    m_includeSubfoldersCheck = new wxCheckBox(this, wxID_ANY, _("Include subfolders"));

    const int space = FromDIP(10);
    const int border = FromDIP(3);
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, _("Select folder to search for images")), 0, wxEXPAND);
    sizer->Add(m_dirPicker, 0, wxEXPAND | wxTOP | wxBOTTOM, border);
    sizer->AddSpacer(space);
    sizer->Add(new wxStaticText(this, wxID_ANY, _("Filetypes to include")), 0, wxEXPAND);
    sizer->Add(typesPanel, 0, wxEXPAND);
    sizer->AddSpacer(space);
    sizer->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL, "staticLine"), 0,
               wxEXPAND);
    sizer->AddSpacer(space);
    sizer->Add(createConditionGrid(this, _("Contains"), _("Contains not"), _("File name"), m_fileNameContainsText,
                                   m_fileNameContainsNotText, _("Folder name"), m_folderNameContainsText,
                                   m_folderNameContainsNotText),
               0, wxEXPAND);
    sizer->AddSpacer(space);
    sizer->Add(createConditionGrid(this, _("Min"), _("Max"), _("Image width"), m_minWidthCtrl, m_maxWidthCtrl,
                                   _("Image height"), m_minHeightCtrl, m_maxHeightCtrl),
               0, wxEXPAND);
    sizer->AddSpacer(space);
    sizer->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL, "staticLine"), 0,
               wxEXPAND);
    sizer->AddSpacer(space);
    sizer->Add(new wxStaticText(this, wxID_ANY, _("Extra settings")), 0, wxEXPAND);
    sizer->Add(m_ignoreJobListCheck, 0, wxEXPAND | wxTOP | wxBOTTOM, border);
    sizer->Add(m_includeSubfoldersCheck, 0, wxEXPAND | wxTOP | wxBOTTOM, border);
    SetSizer(sizer);
}

// Joins the lists of the ticked formats in their order. With the first and third of {jpg, jpeg},
// {png}, {tif} ticked, the result is jpg, jpeg, tif. With no box ticked it is empty, and then no
// file passes the filter.
std::vector<std::string> FolderFilterPanel::selectedExtensions() const
{
    std::vector<std::string> extensions;
    // Stops at the shorter list, so a name without extensions, or the reverse, is passed over and
    // not read out of bounds.
    for (size_t i = 0; i < m_formatExtensions.size() && i < m_fileTypeChecks.size(); ++i) {
        if (m_fileTypeChecks[i]->IsChecked()) {
            extensions.insert(extensions.end(), m_formatExtensions[i].begin(), m_formatExtensions[i].end());
        }
    }
    return extensions;
}

// Copies the controls into m_filter. It reads windows and so belongs on the GUI thread; the filled
// value no longer depends on them. acceptsFile, acceptsFileName and hasSizeLimits go by the last
// copy, so later edits in the controls do not count until this runs again.
void FolderFilterPanel::storeFilterSettings()
{
    m_filter.ignoreJobListFiles = m_ignoreJobListCheck->IsChecked();
    m_filter.extensions = selectedExtensions();
    m_filter.fileNameContains = m_fileNameContainsText->GetValue();
    m_filter.fileNameContainsNot = m_fileNameContainsNotText->GetValue();
    m_filter.folderNameContains = m_folderNameContainsText->GetValue();
    m_filter.folderNameContainsNot = m_folderNameContainsNotText->GetValue();
    // A limit of 0 means no limit to the size test, and each of the four stands alone.
    m_filter.minWidth = truncateToInt(m_minWidthCtrl->getValue());
    m_filter.maxWidth = truncateToInt(m_maxWidthCtrl->getValue());
    m_filter.minHeight = truncateToInt(m_minHeightCtrl->getValue());
    m_filter.maxHeight = truncateToInt(m_maxHeightCtrl->getValue());
}

// Before the first storeFilterSettings the snapshot has no extensions, so this refuses every file.
bool FolderFilterPanel::acceptsFile(const wxFileName& file) const
{
    return m_filter.acceptsFile(file);
}

bool FolderFilterPanel::acceptsFileName(const wxFileName& file) const
{
    return m_filter.acceptsFileName(file);
}

bool FolderFilterPanel::hasSizeLimits() const
{
    return m_filter.hasSizeLimits();
}

// Takes a new snapshot for each call and so replaces the one filter() returns. To test many files
// against the same conditions, store once and call acceptsFile.
bool FolderFilterPanel::matches(const wxFileName& file)
{
    storeFilterSettings();
    return acceptsFile(file);
}

// Walks to the end on the calling thread: with no stop flag and an empty progress function, the
// caller can neither end it early nor hear from it.
std::vector<wxFileName> FolderFilterPanel::scanFolder(const wxString& folder, bool recursive, LeftOutFiles* leftOut)
{
    // One snapshot of the controls serves the whole scan.
    storeFilterSettings();
    return m_filter.scan(folder, recursive, nullptr, FolderFilter::Progress(), leftOut);
}

std::vector<wxFileName> FolderFilterPanel::findImages()
{
    const wxString folder = m_dirPicker->GetPath();
    // With no folder chosen the controls are not read either, and the previous snapshot stays in
    // place.
    if (folder.empty()) {
        return {};
    }
    return scanFolder(folder, m_includeSubfoldersCheck->IsChecked());
}

// Counts the files per format. The map sorts by format name, not by the order met: WebP, HEIC,
// WebP gives "1 HEIC, 2 WebP: format not supported".
wxString LeftOutFiles::text() const
{
    std::map<std::string, size_t> byFormat;
    for (const auto& file : files) {
        ++byFormat[file.second];
    }
    wxString counts;
    for (const auto& format : byFormat) {
        // The comma goes before each entry but the first. The type of size_t differs between
        // platforms, so the cast makes the argument fit %lu.
        counts += (counts.empty() ? wxString() : wxString(", ")) +
                  wxString::Format("%lu %s", static_cast<unsigned long>(format.second), fromUtf8(format.first));
    }
    return counts.empty() ? counts : counts + ": " + _("format not supported");
}

// Only the file's extension is lowered, so the entries in extensions must be in lower case
// already: "a.JPG" matches "jpg", but an entry "JPG" would match nothing. GetExt gives the part
// after the last dot. The names are tested last, since that may look for a file on disk.
bool FolderFilter::acceptsFileName(const wxFileName& file) const
{
    const wxString extension = file.GetExt().Lower();
    bool listed = false;
    for (const std::string& each : extensions) {
        if (extension == fromUtf8(each)) {
            listed = true;
            break;
        }
    }
    return listed && acceptsNames(file);
}

// Goes by the extension and the name conditions alone; size limits play no part, as the image is
// not read.
std::string FolderFilter::unopenedFormatOf(const wxFileName& file) const
{
    const std::string format = unopenedImageFormat(toUtf8(file.GetExt().Lower()));
    return !format.empty() && acceptsNames(file) ? format : std::string();
}

// All conditions must hold, and an empty text switches its condition off. Contains heeds upper and
// lower case. The file name is tested with its extension, so "png" under "contains not" drops each
// .png file. The folder text is sought in the whole path, parents included: "photos" matches
// /photos/raw/a.png.
bool FolderFilter::acceptsNames(const wxFileName& file) const
{
    const wxString fullName = file.GetFullName();
    const wxString fullPath = file.GetFullPath();
    const wxString folderPath = file.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
    // The job list's extension is added to the full name, not put in place of the image's own:
    // with "job", a.png is left out when a.png.job lies beside it. The disk is asked only when the
    // option is on.
    if (ignoreJobListFiles && isRegularFile(toUtf8(fullPath + "." + fromUtf8(jobListExtension)))) {
        return false;
    }
    if (!fileNameContains.empty() && !fullName.Contains(fileNameContains)) {
        return false;
    }
    if (!fileNameContainsNot.empty() && fullName.Contains(fileNameContainsNot)) {
        return false;
    }
    if (!folderNameContains.empty() && !folderPath.Contains(folderNameContains)) {
        return false;
    }
    if (!folderNameContainsNot.empty() && folderPath.Contains(folderNameContainsNot)) {
        return false;
    }
    return true;
}

bool FolderFilter::hasSizeLimits() const
{
    return minWidth != 0 || maxWidth != 0 || minHeight != 0 || maxHeight != 0;
}

// The limits are inclusive: with a minimum width of 800 and no maximum, 799 fails while 800 and
// 5000 pass.
bool FolderFilter::acceptsImageSize(const wxFileName& file) const
{
    if (!hasSizeLimits()) {
        return true;
    }
    // The engine's header read, which hands the library only regular files.
    ProcessorManager probe(toUtf8(file.GetFullPath()));
    const int width = probe.inputWidth();
    const int height = probe.inputHeight();
    // An image whose size cannot be read fails once any limit is set. With no limit set, the same
    // file passes above without being read.
    if (width <= 0 || height <= 0) {
        return false;
    }
    if (minWidth != 0 && width < minWidth) {
        return false;
    }
    if (maxWidth != 0 && width > maxWidth) {
        return false;
    }
    if (minHeight != 0 && height < minHeight) {
        return false;
    }
    if (maxHeight != 0 && height > maxHeight) {
        return false;
    }
    return true;
}

// The name tests come first, so that the costlier header read happens only for files that passed
// them.
bool FolderFilter::acceptsFile(const wxFileName& file) const
{
    return acceptsFileName(file) && acceptsImageSize(file);
}

// Works only on this value and its own locals, and tests each folder's files as walkFolder hands
// them over. Returning false from the callback ends the walk.
std::vector<wxFileName> FolderFilter::scan(const wxString& folder, bool recursive, const std::atomic<bool>* stop,
                                           const Progress& progress, LeftOutFiles* leftOut) const
{
    std::vector<wxFileName> found;
    size_t looked = 0;
    // The clock starts with the walk, so the first report comes after 100 ms at the earliest. A
    // short walk reports nothing, and there is no closing report: the final count is the size of
    // the result.
    auto lastTold = std::chrono::steady_clock::now();
    const auto stopped = [stop] { return stop != nullptr && stop->load(); };
    walkFolder(toUtf8(folder), recursive, [&](const std::string&, const std::vector<std::string>& files) {
        for (const std::string& path : files) {
            // Asked before each file, since a folder may hold many and each may cost a header
            // read.
            if (stopped()) {
                return false;
            }
            ++looked;
            // Only regular files are images; a FIFO would block whoever reads it.
            const wxFileName file(fromUtf8(path));
            if (isRegularFile(path) && acceptsFile(file)) {
                found.push_back(file);
            } else if (leftOut != nullptr && isRegularFile(path)) {
                const std::string format = unopenedFormatOf(file);
                if (!format.empty()) {
                    // Entries are added and earlier ones kept, so one LeftOutFiles can gather the
                    // results of several scans.
                    leftOut->files.emplace_back(file, format);
                }
            }
            const auto now = std::chrono::steady_clock::now();
            if (progress && now - lastTold >= std::chrono::milliseconds(100)) {
                lastTold = now;
                progress(looked, found.size());
            }
        }
        // Asked again after the last file, so that no further folder is opened once the flag is
        // set.
        return !stopped();
    });
    return found;
}
