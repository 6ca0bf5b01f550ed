#include "gui/queue/InputPanel.h"

#include <wx/bmpbuttn.h>
#include <wx/filename.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "gui/controls/Headerbox.h"
#include "gui/documents/WorkspaceDocument.h"
#include "gui/queue/QueueOwner.h"
#include "gui/base/ThemeColours.h"
#include "gui/controls/Thumbviewer.h"
#include "gui/base/fonts.h"
#include "gui/base/formats.h"
#include "main/platform.h"
#include "gui/base/bitmaps.h"
#include "main/utils.h"

InputPanel::InputPanel(wxWindow* parent, QueueOwner* owner, wxWindowID id, long style)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel"), m_owner(owner), m_style(style)
{
    SetBackgroundColour(*colourBorder);
    buildEmptyArea();
    buildHeader();

    listCtrl = new wxListView(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_LIST | wxLC_SINGLE_SEL,
                              wxDefaultValidator, "listCtrl");
    listCtrl->Hide();

    int thumbHeight = 70;
    if ((m_style & wxHSCROLL) != 0) {
        thumbHeight -= ToDIP(wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, this));
    }
    m_thumbviewer = new Thumbviewer(this, wxID_ANY, listCtrl, wxDefaultPosition, wxDefaultSize, 80, thumbHeight,
                                    true, m_style, true);
    m_thumbviewer->Bind(EVT_THUMBVIEWER_ITEM_RIGHT_CLICK, &InputPanel::onContextMenu, this);
    m_thumbviewer->setRemoveUnreadable(true);
    m_thumbviewer->Hide();

    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_header, 0, wxEXPAND);
    sizer->AddSpacer(dipToPixels(1, this));
    sizer->Add(m_emptyArea, 1, wxEXPAND);
    sizer->Add(m_thumbviewer, 1, wxEXPAND);
    SetSizer(sizer);

    listCtrl->Bind(wxEVT_LIST_INSERT_ITEM, &InputPanel::onImageInserted, this);
    listCtrl->Bind(wxEVT_LIST_DELETE_ITEM, &InputPanel::OnListDelete, this);
    listCtrl->Bind(wxEVT_LIST_DELETE_ALL_ITEMS, &InputPanel::OnListDeleteAll, this);
    listCtrl->Bind(wxEVT_LIST_ITEM_SELECTED, &InputPanel::onImageSelected, this);
    listCtrl->Bind(wxEVT_LIST_ITEM_DESELECTED, &InputPanel::onImageDeselected, this);
    listCtrl->Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, &InputPanel::onContextMenu, this);

    updateHeader();
    updateSelectionInfo();
}

InputPanel::~InputPanel()
{
    // The list and the strip read the rows' file names while they go.
    DestroyChildren();
}

void InputPanel::buildEmptyArea()
{
    m_emptyArea = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
    m_emptyArea->SetBackgroundColour(*colourBackgroundAlt);
    const char* picture = (m_style & wxHSCROLL) != 0 ? "bitmaps/empty-input-small.png" : "bitmaps/empty-input.png";
    wxStaticBitmap* bitmap = new wxStaticBitmap(m_emptyArea, wxID_ANY, loadResourceBitmap(picture, this));
    wxStaticText* text = new wxStaticText(m_emptyArea, wxID_ANY, _("Drag and Drop Images"), wxDefaultPosition,
                                          wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
    wxFont font = fontNormal != nullptr ? *fontNormal : GetFont();
    font.MakeBold();
    font.SetPointSize(11);
    text->SetFont(font);
    text->SetForegroundColour(wxColour(215, 215, 215));

    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    column->Add(bitmap, 0, wxALIGN_CENTER);
    column->Add(text, 0, wxEXPAND | wxTOP, FromDIP(7));
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(column, 1, wxALIGN_CENTER);
    m_emptyArea->SetSizer(row);
    for (wxWindow* window : {static_cast<wxWindow*>(m_emptyArea), static_cast<wxWindow*>(bitmap),
                             static_cast<wxWindow*>(text)}) {
        window->Bind(wxEVT_LEFT_DOWN, &InputPanel::onEmptyAreaClicked, this);
    }
}

void InputPanel::buildHeader()
{
    m_title = _("Image Queue");
    m_header = new Headerbox(this, wxID_ANY, m_title);
    m_folderLabel = new wxStaticText(m_header, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                     wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
    m_folderLabel->SetForegroundColour(*colourTextDimmed);
    m_nameLabel = new wxStaticText(m_header, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                   wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_MIDDLE);
    auto arrow = [this](const char* picture) {
        wxBitmapButton* button = new wxBitmapButton(m_header, wxID_ANY, loadResourceBitmap(picture, this),
                                                    wxDefaultPosition, FromDIP(wxSize(24, 24)), wxBORDER_NONE);
        button->SetBackgroundColour(*colourBackgroundAlt);
        button->Disable();
        return button;
    };
    m_previousButton = arrow("bitmaps/arrow-left.png");
    m_nextButton = arrow("bitmaps/arrow-right.png");
    m_previousButton->Bind(wxEVT_BUTTON, &InputPanel::onPreviousImage, this);
    m_nextButton->Bind(wxEVT_BUTTON, &InputPanel::onNextImage, this);

    wxBoxSizer* left = new wxBoxSizer(wxHORIZONTAL);
    left->AddSpacer(FromDIP(10));
    left->Add(m_folderLabel, 1, wxALIGN_CENTER_VERTICAL);
    left->Add(m_nameLabel, 1, wxALIGN_CENTER_VERTICAL);
    wxBoxSizer* right = new wxBoxSizer(wxHORIZONTAL);
    right->AddStretchSpacer(1);
    right->Add(m_previousButton, 0, wxALIGN_CENTER_VERTICAL);
    right->Add(m_nextButton, 0, wxALIGN_CENTER_VERTICAL);
    right->AddSpacer(FromDIP(5));

    wxSizer* bar = m_header->GetSizer();
    bar->GetItem(m_header->getTitle())->SetProportion(0);
    bar->Insert(0, left, 1, wxEXPAND);
    bar->Insert(1, FromDIP(30), FromDIP(30));
    bar->AddSpacer(FromDIP(30));
    bar->Add(right, 1, wxEXPAND);
    m_header->Layout();
}

int InputPanel::getImageCount() const
{
    return listCtrl->GetItemCount();
}

const wxFileName* InputPanel::getImageFile(long row) const
{
    if (row < 0 || row >= listCtrl->GetItemCount()) {
        return nullptr;
    }
    return reinterpret_cast<const wxFileName*>(listCtrl->GetItemData(row));
}

long InputPanel::getSelectedImage() const
{
    return listCtrl->GetFirstSelected();
}

std::string InputPanel::queuePath(const wxFileName& file)
{
    const std::string path = toUtf8(file.GetFullPath());
    const std::string resolved = realPath(path);
    return resolved.empty() ? normalizePath(path) : resolved;
}

long InputPanel::findImage(long start, const wxFileName& file) const
{
    return findQueuePath(start, fromUtf8(queuePath(file)));
}

long InputPanel::findQueuePath(long start, const wxString& path) const
{
    // Rows hold their queue paths already.
    for (long row = start + 1; row < listCtrl->GetItemCount(); ++row) {
        const wxFileName* queued = getImageFile(row);
        if (queued != nullptr && queued->GetFullPath() == path) {
            return row;
        }
    }
    return -1;
}

bool InputPanel::AddImage(const wxFileName& file, long position)
{
    const std::string path = queuePath(file);
    if (path.empty()) {
        return true;
    }
    std::unique_ptr<wxFileName> stored(new wxFileName(fromUtf8(path)));
    if (findQueuePath(-1, stored->GetFullPath()) != -1) {
        return true;
    }
    const long count = listCtrl->GetItemCount();
    const long row = position < 0 || position > count ? count : position;
    wxListItem item;
    item.SetId(row);
    item.SetMask(wxLIST_MASK_DATA);
    item.SetData(stored.get());
    const wxFileName* data = stored.get();
    m_files[data] = std::move(stored);
    const long inserted = listCtrl->InsertItem(item);
    if (inserted >= 0) {
        listCtrl->SetItemText(inserted, data->GetName());
    }
    CallAfter(&InputPanel::selectLastIfNone);
    return true;
}

bool InputPanel::addImagePath(const wxString& path, long position)
{
    return AddImage(wxFileName(path), position);
}

void InputPanel::selectLastIfNone()
{
    const int count = listCtrl->GetItemCount();
    if (count > 0 && listCtrl->GetFirstSelected() == -1 && !m_processing) {
        listCtrl->Select(count - 1);
    }
}

void InputPanel::Delete()
{
    if (m_processing) {
        return;
    }
    long last = -1;
    long selected = listCtrl->GetFirstSelected();
    while (selected != -1) {
        listCtrl->DeleteItem(selected);
        last = selected;
        selected = listCtrl->GetNextItem(selected - 1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    }
    CallAfter(&InputPanel::selectAfterRemoval, last);
}

void InputPanel::selectAfterRemoval(long index)
{
    const long count = listCtrl->GetItemCount();
    if (count == 0 || m_processing) {
        return;
    }
    if (index == -1 || index >= count) {
        index = count - 1;
    }
    listCtrl->Select(index);
}

void InputPanel::removeImage(const wxFileName& file)
{
    if (m_processing) {
        return;
    }
    const long row = findImage(-1, file);
    if (row != -1) {
        listCtrl->DeleteItem(row);
    }
}

void InputPanel::renameImage(const wxFileName& oldFile, const wxFileName& newFile)
{
    if (m_processing) {
        return;
    }
    const long row = findImage(-1, oldFile);
    if (row == -1) {
        return;
    }
    const std::string path = queuePath(newFile);
    const long other = findQueuePath(-1, fromUtf8(path));
    if (path.empty() || (other != -1 && other != row)) {
        // The new file is queued in another row already: this one goes.
        listCtrl->DeleteItem(row);
        return;
    }
    // The row stays, so the overrides the job list holds for it stay too.
    std::unique_ptr<wxFileName> stored(new wxFileName(fromUtf8(path)));
    const wxFileName* data = stored.get();
    m_files.erase(getImageFile(row));
    m_files[data] = std::move(stored);
    listCtrl->SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(data));
    listCtrl->SetItemText(row, data->GetName());
    m_thumbviewer->reloadItem(static_cast<int>(row));
    m_owner->replaceProcessorManager(static_cast<int>(row), *data);
    updateSelectionInfo();
}

void InputPanel::reloadImage(const wxFileName& file)
{
    renameImage(file, file);
}

void InputPanel::clearImages()
{
    Freeze();
    listCtrl->DeleteAllItems();
    Thaw();
}

void InputPanel::setProcessing(bool processing)
{
    m_processing = processing;
    m_thumbviewer->holdRemovals(processing);
}

void InputPanel::openImage(long row)
{
    if (const wxFileName* file = getImageFile(row)) {
        wxLaunchDefaultApplication(file->GetFullPath());
    }
}

void InputPanel::openContainingFolder(long row)
{
    if (const wxFileName* file = getImageFile(row)) {
        wxLaunchDefaultApplication(file->GetPath(wxPATH_GET_VOLUME));
    }
}

std::vector<WorkspaceImage> InputPanel::describeImages() const
{
    std::vector<WorkspaceImage> images;
    for (long row = 0; row < listCtrl->GetItemCount(); ++row) {
        const wxFileName* file = getImageFile(row);
        images.push_back(
            WorkspaceImage{file != nullptr ? toUtf8(file->GetFullPath()) : std::string(), listCtrl->IsSelected(row)});
    }
    return images;
}

void InputPanel::applyReadImages(const std::vector<WorkspaceImage>& images)
{
    Freeze();
    wxBeginBusyCursor();
    long last = -1;
    for (const WorkspaceImage& image : images) {
        addImagePath(fromUtf8(image.path), -1);
        if (image.selected) {
            last = listCtrl->GetItemCount() - 1;
        }
    }
    if (last != -1 && !m_processing) {
        listCtrl->Select(last);
    }
    wxEndBusyCursor();
    Thaw();
}

void InputPanel::writeXml(wxXmlNode* images)
{
    writeImagesElement(images, describeImages());
}

void InputPanel::readXml(const wxXmlNode* images)
{
    applyReadImages(readImagesElement(images));
}

std::vector<std::vector<std::string>> InputPanel::getFormatExtensions()
{
    return inputFormatExtensions();
}

std::vector<wxString> InputPanel::getFormatNames()
{
    return inputFormatNames();
}

std::string InputPanel::dialogPatterns(const std::string& extension)
{
    return fileDialogPatterns(extension);
}

std::string InputPanel::getOpenFileWildcard(bool withSummaries)
{
    return openImageFileWildcard(withSummaries);
}

void InputPanel::updateHeader()
{
    const int count = listCtrl->GetItemCount();
    wxString text = m_title;
    if (count > 0) {
        text += wxString::Format(" (%ld)", static_cast<long>(count));
    }
    m_emptyArea->Show(count == 0);
    m_thumbviewer->Show(count > 0);
    m_header->SetLabel(text);
    Layout();
}

void InputPanel::updateSelectionInfo()
{
    const long selected = listCtrl->GetFirstSelected();
    const long count = listCtrl->GetItemCount();
    const wxFileName* file = selected != -1 && count > 0 ? getImageFile(selected) : nullptr;
    if (file != nullptr) {
        m_previousButton->Enable(selected > 0);
        m_nextButton->Enable(selected < count - 1);
        m_folderLabel->SetLabel(file->GetPathWithSep());
        m_nameLabel->SetLabel(file->GetFullName());
        for (wxStaticText* label : {m_folderLabel, m_nameLabel}) {
            label->SetMinSize(wxDefaultSize);
            label->SetMinSize(label->GetBestSize());
            label->SetToolTip(file->GetFullPath());
        }
    } else {
        m_previousButton->Disable();
        m_nextButton->Disable();
        for (wxStaticText* label : {m_folderLabel, m_nameLabel}) {
            label->SetLabel(wxString());
            label->UnsetToolTip();
        }
    }
    m_header->Layout();
}

void InputPanel::onEmptyAreaClicked(wxMouseEvent&)
{
    m_owner->showAddImagesDialog();
}

void InputPanel::onPreviousImage(wxCommandEvent& event)
{
    const long selected = listCtrl->GetFirstSelected();
    if (!m_processing && selected > 0) {
        listCtrl->Select(selected, false);
        listCtrl->Select(selected - 1);
    }
    event.Skip();
}

void InputPanel::onNextImage(wxCommandEvent& event)
{
    const long selected = listCtrl->GetFirstSelected();
    if (!m_processing && selected != -1 && selected < listCtrl->GetItemCount() - 1) {
        listCtrl->Select(selected, false);
        listCtrl->Select(selected + 1);
    }
    event.Skip();
}

void InputPanel::onContextMenu(wxListEvent& event)
{
    const long row = event.GetIndex();
    wxMenu menu;
    menu.Append(ID_REMOVE_FROM_QUEUE, _("Remove from queue"));
    menu.AppendSeparator();
    menu.Append(ID_OPEN_FOLDER, _("Open containing folder"));
    menu.Append(ID_OPEN_IMAGE, _("Open image"));
    menu.Bind(wxEVT_MENU, [this, row](wxCommandEvent& command) { runContextCommand(row, command.GetId()); });
    PopupMenu(&menu);
}

void InputPanel::runContextCommand(long row, int id)
{
    switch (id) {
    case ID_OPEN_IMAGE:
        openImage(row);
        break;
    case ID_OPEN_FOLDER:
        openContainingFolder(row);
        break;
    case ID_REMOVE_FROM_QUEUE:
        if (!m_processing && row >= 0 && row < listCtrl->GetItemCount()) {
            listCtrl->DeleteItem(row);
        }
        break;
    default:
        break;
    }
}

void InputPanel::onImageInserted(wxListEvent& event)
{
    updateHeader();
    updateSelectionInfo();
    event.Skip();
}

void InputPanel::afterRowsRemoved()
{
    m_released.clear();
    updateHeader();
    updateSelectionInfo();
}

void InputPanel::OnListDelete(wxListEvent& event)
{
    const auto found = m_files.find(getImageFile(event.GetIndex()));
    if (found != m_files.end()) {
        m_released.push_back(std::move(found->second));
        m_files.erase(found);
    }
    CallAfter(&InputPanel::afterRowsRemoved);
    event.Skip();
}

void InputPanel::OnListDeleteAll(wxListEvent& event)
{
    for (auto& entry : m_files) {
        m_released.push_back(std::move(entry.second));
    }
    m_files.clear();
    CallAfter(&InputPanel::afterRowsRemoved);
    event.Skip();
}

void InputPanel::onImageSelected(wxListEvent& event)
{
    updateSelectionInfo();
    event.Skip();
}

void InputPanel::onImageDeselected(wxListEvent& event)
{
    updateSelectionInfo();
    event.Skip();
}
