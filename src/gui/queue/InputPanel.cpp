// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/queue/InputPanel.h"

#include <algorithm>
#include <chrono>

#include <sys/stat.h>
#include <wx/bmpbuttn.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/fswatcher.h>
#include <wx/listctrl.h>
#include <wx/log.h>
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
#include "gui/base/ModalDialogs.h"
#include "main/utils.h"

namespace {

// How long ago the file was last written; a long time for a file that is gone.
std::chrono::nanoseconds modifiedAge(const std::string& path)
{
    // The age is what onSettled compares with the settle time. A file that cannot be read here
    // counts as an hour old, so it settles at once and is then followed or removed.
    struct stat status;
    if (stat(path.c_str(), &status) != 0) {
        return std::chrono::hours(1);
    }
    // Seconds and nanoseconds are added up so that ages below a second still count. A time stamp
    // ahead of the system clock gives a negative age.
    const auto modified = std::chrono::seconds(status.st_mtim.tv_sec) + std::chrono::nanoseconds(status.st_mtim.tv_nsec);
    return std::chrono::system_clock::now().time_since_epoch() - modified;
}

} // namespace

// The hidden listCtrl is the queue itself: a row's item data points to the wxFileName that m_files
// owns, and the thumbnail strip shows the same rows. Adding or deleting a row raises list events,
// and their handlers do the folder watching, release the names and bring the header up to date.
// Code that changes the queue therefore goes through the list and leaves that bookkeeping to the
// handlers.
InputPanel::InputPanel(wxWindow* parent, QueueOwner* owner, wxWindowID id, long style)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel"), m_owner(owner), m_style(style),
      m_settleTimer(this)
{
    setFixedColours(this, *colourBorder);
    buildEmptyArea();
    buildHeader();

    // Report view, where the list view's list view measures the text of
    // every row at each deletion (quadratic for the unreadable files of a
    // large queue); its one column holds the rows' texts.
    listCtrl = new wxListView(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL, wxDefaultValidator, "listCtrl");
    listCtrl->InsertColumn(0, wxString());
    listCtrl->Hide();

    int thumbHeight = 70;
    // With a horizontal scroll bar the thumbnails give up its height. A bar of 15 units leaves 55
    // of the 70.
    if ((m_style & wxHSCROLL) != 0) {
        thumbHeight -= ToDIP(wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, this));
    }
    m_thumbviewer = new Thumbviewer(this, wxID_ANY, listCtrl, wxDefaultPosition, wxDefaultSize, 80, thumbHeight,
                                    true, m_style, true);
    m_thumbviewer->Bind(EVT_THUMBVIEWER_ITEM_RIGHT_CLICK, &InputPanel::onContextMenu, this);
    m_thumbviewer->setRemoveUnreadable(true);
    // The listener brings in the outcome of a thumbnail read, for which an addition waits before
    // its problems are told.
    m_thumbviewer->setReadListener([this](wxUIntPtr rowData, const std::string& failure, const FileIdentity& identity) {
        onThumbnailRead(rowData, failure, identity);
    });
    m_thumbviewer->Hide();

    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_header, 0, wxEXPAND);
    sizer->AddSpacer(dipToPixels(1, this));
    sizer->Add(m_emptyArea, 1, wxEXPAND);
    sizer->Add(m_thumbviewer, 1, wxEXPAND);
    SetSizer(sizer);

    // The handlers are bound before a row can exist, so no insertion escapes the folder counts.
    listCtrl->Bind(wxEVT_LIST_INSERT_ITEM, &InputPanel::onImageInserted, this);
    listCtrl->Bind(wxEVT_LIST_DELETE_ITEM, &InputPanel::OnListDelete, this);
    listCtrl->Bind(wxEVT_LIST_DELETE_ALL_ITEMS, &InputPanel::OnListDeleteAll, this);
    listCtrl->Bind(wxEVT_LIST_ITEM_SELECTED, &InputPanel::onImageSelected, this);
    listCtrl->Bind(wxEVT_LIST_ITEM_DESELECTED, &InputPanel::onImageDeselected, this);
    listCtrl->Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, &InputPanel::onContextMenu, this);
    Bind(wxEVT_TIMER, &InputPanel::onSettled, this, m_settleTimer.GetId());
    Bind(wxEVT_FSWATCHER, &InputPanel::OnFileWatch, this);

    updateHeader();
    updateSelectionInfo();
}

InputPanel::~InputPanel()
{
    // The timer and the watcher go first, while the members their handlers use still exist. The
    // list handlers test m_watcher for null, so rows may go after it.
    m_settleTimer.Stop();
    m_watcher.reset();
    // The list and the strip read the rows' file names while they go.
    DestroyChildren();
}

void InputPanel::buildEmptyArea()
{
    m_emptyArea = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
    setFixedColours(m_emptyArea, *colourBackgroundAlt);
    // The horizontal strip is low and takes the smaller picture.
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
    // Mouse clicks do not travel from a child window to its parent, so the picture and the text
    // need the handler as well as the panel around them.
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
    // An arrow starts disabled and stays so until updateSelectionInfo finds a neighbour for the
    // selected row.
    auto arrow = [this](const char* picture) {
        wxBitmapButton* button = new wxBitmapButton(m_header, wxID_ANY, loadResourceBitmap(picture, this),
                                                    wxDefaultPosition, FromDIP(wxSize(24, 24)), wxBORDER_NONE);
        setFixedColours(button, *colourBackgroundAlt);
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
    // The title gives up its stretch while the parts left and right of it take a proportion of 1
    // each. They share the width evenly, which keeps the title in the middle whatever the file
    // names need.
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

// The pointer is the row's item data and belongs to m_files. A deleted row's object lasts until
// the next refresh, so callers should not keep the pointer. A row out of range, -1 included, gives
// null.
const wxFileName* InputPanel::getImageFile(long row) const
{
    if (row < 0 || row >= listCtrl->GetItemCount()) {
        return nullptr;
    }
    return reinterpret_cast<const wxFileName*>(listCtrl->GetItemData(row));
}

long InputPanel::getSelectedImage() const
{
    // Looking for a selected row walks the list: a queue without one says so at once.
    return listCtrl->GetSelectedItemCount() > 0 ? listCtrl->GetFirstSelected() : -1;
}

// The verdicts come in row order, one entry for a row. An entry can be null, so test it before use
// as isRefused does.
std::vector<std::shared_ptr<const ReadVerdict>> InputPanel::readVerdicts() const
{
    std::vector<std::shared_ptr<const ReadVerdict>> verdicts;
    for (int row = 0; row < m_thumbviewer->getItemCount(); ++row) {
        verdicts.push_back(m_thumbviewer->getReadVerdict(row));
    }
    return verdicts;
}

// A row without a verdict is not refused, and neither is one whose verdict has an empty refusal
// text.
bool InputPanel::isRefused(long row) const
{
    const std::shared_ptr<const ReadVerdict> verdict = m_thumbviewer->getReadVerdict(static_cast<int>(row));
    return verdict && !verdict->refusal().empty();
}

// The path by which the queue tells files apart. When realPath gives nothing, as for the old name
// in a rename, the normalized path stands in, so a file that has gone can still be matched to its
// row.
std::string InputPanel::queuePath(const wxFileName& file)
{
    const std::string path = toUtf8(file.GetFullPath());
    const std::string resolved = realPath(path);
    return resolved.empty() ? normalizePath(path) : resolved;
}

// An empty path gives an empty name, whose key is empty too. AddImage and renameImage test for
// that.
wxFileName InputPanel::storedFile(const wxFileName& file)
{
    const std::string path = queuePath(file);
    return path.empty() ? wxFileName() : wxFileName(fromUtf8(path));
}

// Expects a name that storedFile has already made. The result is the key shared by m_files,
// m_identities and m_changed, and a name taken straight from outside could miss its entry.
std::string InputPanel::rowKey(const wxFileName& stored)
{
    return toUtf8(stored.GetFullPath());
}

// Goes from the key to the name object and from its address to the row. Row numbers shift with
// insertions and deletions while the address stays, which is why no row number is stored. An
// unknown key gives -1.
long InputPanel::rowOfKey(const std::string& key) const
{
    const auto found = m_files.find(key);
    if (found == m_files.end()) {
        return -1;
    }
    return listCtrl->FindItem(-1, reinterpret_cast<wxUIntPtr>(found->second.get()));
}

// A key is queued at most once, so there is one candidate row and start merely filters it. With
// the file in row 4, a start of 3 gives 4 and a start of 4 gives -1.
long InputPanel::findImage(long start, const wxFileName& file) const
{
    const long row = rowOfKey(rowKey(storedFile(file)));
    return row > start ? row : -1;
}

// Returns true for a refused or already queued file as well, so the result does not tell whether a
// row was added. A duplicate is passed over silently, while an empty path goes to refuse.
bool InputPanel::AddImage(const wxFileName& file, long position)
{
    const wxFileName stored = storedFile(file);
    const std::string key = rowKey(stored);
    if (key.empty()) {
        refuse(file.GetFullPath(), _("File not found"));
        return true;
    }
    if (m_files.count(key) != 0) {
        return true;
    }
    // The entry and its name object must exist before the row goes in, because InsertItem raises
    // the event whose handler reads the name through the row's data.
    std::unique_ptr<wxFileName>& data = m_files[key];
    data.reset(new wxFileName(stored));
    // The content, where the identity needs it, is read with the thumbnail.
    m_identities[key] = fileIdentity(key, false);
    // During an addition the row is marked as unread. The report of problems waits until the
    // thumbnail read or the row's deletion takes the mark away.
    if (m_additionDepth > 0) {
        m_additionRows.insert(data.get());
    }
    const long count = listCtrl->GetItemCount();
    wxListItem item;
    // A negative position or one past the end appends. With 5 rows, positions -1 and 9 both become
    // 5.
    item.SetId(position < 0 || position > count ? count : position);
    item.SetMask(wxLIST_MASK_DATA);
    item.SetData(data.get());
    const long inserted = listCtrl->InsertItem(item);
    if (inserted >= 0) {
        listCtrl->SetItemText(inserted, data->GetName());
    }
    // One deferred selection serves a whole batch of additions.
    if (!m_selectLastPending) {
        m_selectLastPending = true;
        CallAfter(&InputPanel::selectLastIfNone);
    }
    return true;
}

bool InputPanel::addImagePath(const wxString& path, long position)
{
    return AddImage(wxFileName(path), position);
}

void InputPanel::selectLastIfNone()
{
    // The flag is cleared first, so that an addition after this one can schedule a selection
    // again. A selection made in the meantime is left alone.
    m_selectLastPending = false;
    const int count = listCtrl->GetItemCount();
    if (count > 0 && getSelectedImage() == -1 && !m_processing) {
        listCtrl->Select(count - 1);
    }
}

// OnListDelete does the bookkeeping for the rows deleted here. The new selection is deferred until
// the list is done with the deletions.
void InputPanel::Delete()
{
    if (m_processing) {
        return;
    }
    long last = -1;
    long selected = getSelectedImage();
    while (selected != -1) {
        listCtrl->DeleteItem(selected);
        last = selected;
        // The search starts after the given index. Once row 3 is deleted the old row 4 is the new
        // row 3, so searching from 2 looks at it next and skips nothing.
        selected = listCtrl->GetNextItem(selected - 1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    }
    CallAfter(&InputPanel::selectAfterRemoval, last);
}

// Selects the row that moved into the place of the removed one. If the last of 5 rows went, index
// 4 is past the end of the remaining 4 and row 3 is taken instead. An index of -1 also means the
// last row.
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

// Leaves the selection to the list and does nothing during a run or for a file that is not queued.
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

// Gives a queued row another file without deleting and adding it again. A run in progress or an
// old name that is not queued ends it at once. With the same name twice it acts as a reload: the
// key stays, while the identity and the thumbnail are read anew.
void InputPanel::renameImage(const wxFileName& oldFile, const wxFileName& newFile)
{
    if (m_processing) {
        return;
    }
    const std::string oldKey = rowKey(storedFile(oldFile));
    const long row = rowOfKey(oldKey);
    if (row == -1) {
        return;
    }
    const wxFileName stored = storedFile(newFile);
    const std::string newKey = rowKey(stored);
    if (newKey.empty() || (newKey != oldKey && m_files.count(newKey) != 0)) {
        // The new file is queued in another row already: this one goes.
        listCtrl->DeleteItem(row);
        return;
    }
    // The row stays, so the overrides the job list holds for it stay too;
    // its file name object takes the new name in place.
    wxFileName* data = m_files[oldKey].get();
    // The old folder is let go while the object still holds the old path, since watchFolder takes
    // the folder from it. The map node is moved to the new key as a whole, so the object keeps its
    // address and the row's item data stays valid.
    if (newKey != oldKey) {
        watchFolder(*data, false);
        auto node = m_files.extract(oldKey);
        node.key() = newKey;
        m_files.insert(std::move(node));
        *data = stored;
        watchFolder(*data, true);
        listCtrl->SetItemText(row, data->GetName());
    }
    // A file renamed is still the file the row knew (whose content may have
    // been read), also when it has been renamed on again since; a save
    // through a temporary file gives the name another file.
    const FileIdentity known = m_identities[oldKey];
    // The identity is taken without reading content. An empty one under a new name means that the
    // file has moved on once more, and the known identity is kept so that followMovedFile can
    // still recognize it.
    FileIdentity identity = fileIdentity(newKey, false);
    const bool movedOn = identity.empty() && newKey != oldKey;
    if (movedOn || (newKey != oldKey && identity.sameStatus(known))) {
        identity = known;
    }
    // The erase comes before the store because both keys are the same in a reload. The other way
    // round would throw away the identity just set.
    m_identities.erase(oldKey);
    m_identities[newKey] = identity;
    // The reload below already covers a change that was waiting under this name.
    m_changed.erase(newKey);
    // A read of a name already left would fail and take the row away before
    // it finds its file.
    m_thumbviewer->reloadItem(static_cast<int>(row), !movedOn);
    // The owner is told the new name for the same row number.
    m_owner->replaceProcessorManager(static_cast<int>(row), *data);
    updateSelectionInfo();
}

// Renaming a file to itself skips the steps for a new key and leaves the fresh identity, the new
// thumbnail read and the owner's update.
void InputPanel::reloadImage(const wxFileName& file)
{
    renameImage(file, file);
}

// The list sends one event for the whole clearing, and OnListDeleteAll empties the tables in
// answer to it.
void InputPanel::clearImages()
{
    Freeze();
    listCtrl->DeleteAllItems();
    Thaw();
}

void InputPanel::setProcessing(bool processing)
{
    // The flag has to fall before the held renames are applied, because renameImage returns at
    // once while it is set.
    m_processing = processing;
    m_thumbviewer->holdRemovals(processing);
    if (!processing) {
        // A name a held rename gives may have gone on to another since.
        std::vector<std::string> departures = applyHeldRenames();
        // The departures that were held join the new names from the renames. Those whose file is
        // no longer there are then looked for among the arrivals.
        departures.insert(departures.end(), m_heldDepartures.begin(), m_heldDepartures.end());
        m_heldDepartures.clear();
        for (const std::string& key : departures) {
            if (!isRegularFile(key)) {
                followMovedFile(key);
            }
        }
        // Arrivals are kept while changes are waiting, since onSettled may need them to follow a
        // file. The timer is started again because onSettled does nothing during a run and leaves
        // no further shot behind.
        if (m_changed.empty()) {
            m_arrivals.clear();
        } else {
            m_settleTimer.StartOnce(settleMilliseconds);
        }
    }
}

// Without a watcher the list is empty, even when folders are already counted. Sorting makes the
// result independent of the order of the table.
std::vector<std::string> InputPanel::watchedFolders() const
{
    std::vector<std::string> folders;
    if (m_watcher) {
        for (const auto& entry : m_folderRegistrations) {
            folders.push_back(entry.first);
        }
        std::sort(folders.begin(), folders.end());
    }
    return folders;
}

void InputPanel::ensureWatcher()
{
    // The watcher needs a running event loop, so a call before that leaves it for a later
    // insertion. The folder counts are kept meanwhile and are the source for catching up.
    const wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (m_watcher || loop == nullptr || !loop->IsRunning()) {
        return;
    }
    m_watcher.reset(new wxFileSystemWatcher);
    m_watcher->SetOwner(this);
    // The rows queued before a loop ran are watched from now on.
    wxLogNull quiet;
    for (const auto& entry : m_folderRegistrations) {
        m_watcher->Add(wxFileName::DirName(fromUtf8(entry.first)),
                       wxFSW_EVENT_DELETE | wxFSW_EVENT_RENAME | wxFSW_EVENT_MODIFY);
    }
}

// Counts the rows in a folder and tells the watcher about the first and the last. Three files from
// one folder give one Add, and the third removal gives one Remove. A removal must pass the same
// path as its addition, or the counts drift apart.
void InputPanel::watchFolder(const wxFileName& file, bool add)
{
    const std::string folder = toUtf8(file.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR));
    // The toolkit counts registrations too, but a count of our own spares it
    // one call per row.
    wxLogNull quiet;
    if (add) {
        if (++m_folderRegistrations[folder] == 1 && m_watcher) {
            m_watcher->Add(wxFileName::DirName(fromUtf8(folder)),
                           wxFSW_EVENT_DELETE | wxFSW_EVENT_RENAME | wxFSW_EVENT_MODIFY);
        }
        return;
    }
    // A folder that is not counted is ignored, as after a clearing of the whole queue.
    const auto found = m_folderRegistrations.find(folder);
    if (found != m_folderRegistrations.end() && --found->second == 0) {
        m_folderRegistrations.erase(found);
        if (m_watcher) {
            m_watcher->Remove(wxFileName::DirName(fromUtf8(folder)));
        }
    }
}

void InputPanel::OnFileWatch(wxFileSystemWatcherEvent& event)
{
    // Here a file event is sorted by type, by whether its names are queued and by whether a run is
    // going on. Outside a run a true rename is applied at once, while other changes wait for the
    // file to settle.
    const wxFileName path = event.GetPath();
    const wxFileName newPath = event.GetNewPath();
    const int type = event.GetChangeType();
    // A move into a watched folder and a move out of one both come as a
    // rename to the same name: the disk tells them apart once the file settles.
    const bool renamed = type == wxFSW_EVENT_RENAME && path.GetFullPath() != newPath.GetFullPath();
    const bool queued = findImage(-1, path) != -1;
    // The new name is remembered for a true rename, and for a rename to the same name when that
    // name is not queued, which may be a file moving in. A queued name of that kind may be one
    // moving out.
    if (type == wxFSW_EVENT_RENAME && (renamed || !queued)) {
        noteArrival(newPath);
    }
    if (m_processing) {
        // The run's dialog brings the queue up to date when it closes; only
        // what it cannot see, the new names, is kept for then.
        if (renamed) {
            m_heldRenames.emplace_back(path, newPath);
        } else if (type == wxFSW_EVENT_RENAME && queued) {
            m_heldDepartures.push_back(rowKey(storedFile(path)));
        }
    } else if (renamed) {
        // This has to be asked before the rename, which may itself put the new name into the
        // queue. If a save renames a.tmp onto the queued a.png, renameImage finds no row for
        // a.tmp, and the row of a.png is noted as changed.
        const bool ontoQueued = findImage(-1, newPath) != -1;
        renameImage(path, newPath);
        // A file renamed onto a queued one (a save through a temporary file)
        // gives that row new content.
        if (ontoQueued) {
            noteChanged(newPath.GetFullPath());
        }
    } else if (type == wxFSW_EVENT_RENAME || type == wxFSW_EVENT_MODIFY || type == wxFSW_EVENT_DELETE) {
        noteChanged(path.GetFullPath());
    }
    event.Skip();
}

void InputPanel::noteArrival(const wxFileName& file)
{
    // The half of a rename that tells the new name comes after the half
    // that tells the old one went: only then can it be wanted.
    if (!m_processing && m_changed.empty() && m_heldDepartures.empty()) {
        return;
    }
    // A folder busy with other files keeps the list short.
    const size_t kept = 256;
    // At 256 names the oldest makes room, so the list does not grow past that.
    if (m_arrivals.size() >= kept) {
        m_arrivals.erase(m_arrivals.begin());
    }
    // New names go to the end. followMovedFile relies on this order when it searches from the
    // back.
    m_arrivals.push_back(rowKey(storedFile(file)));
}

// Looks for the file that used to be at the key under one of the names that arrived, and renames
// its row if found. Without a known identity there is nothing to compare, and false tells the
// caller that the row was not followed.
bool InputPanel::followMovedFile(const std::string& key)
{
    const auto known = m_identities.find(key);
    if (known == m_identities.end() || known->second.empty()) {
        return false;
    }
    const FileIdentity identity = known->second;
    // The latest name is the file's name now; a name taken since by another
    // file no longer holds it.
    for (auto arrival = m_arrivals.rbegin(); arrival != m_arrivals.rend(); ++arrival) {
        // A name already queued belongs to another row and is passed over, since a rename onto it
        // would delete this row.
        if (m_files.count(*arrival) == 0 && isFileOf(*arrival, identity)) {
            renameImage(wxFileName(fromUtf8(key)), wxFileName(fromUtf8(*arrival)));
            return true;
        }
    }
    return false;
}

void InputPanel::noteChanged(const wxString& path)
{
    const std::string key = rowKey(storedFile(wxFileName(path)));
    if (m_files.count(key) == 0) {
        return;
    }
    // An entry that exists keeps its first time, because emplace does not overwrite it. The
    // longest wait in onSettled thus counts from the first change, however many follow.
    m_changed.emplace(key, std::chrono::steady_clock::now());
    // A running timer is left alone, so a steady stream of changes cannot push the check off.
    if (!m_settleTimer.IsRunning()) {
        m_settleTimer.StartOnce(settleMilliseconds);
    }
}

void InputPanel::onSettled(wxTimerEvent&)
{
    if (m_processing) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    const std::chrono::milliseconds settle(settleMilliseconds);
    // The keys are gathered first because the work on them changes m_changed, which must not
    // happen while it is being walked.
    std::vector<std::string> settled;
    for (const auto& entry : m_changed) {
        // A file still being written waits for the end of the write, but not
        // for ever: a clock ahead of ours stamps times to come.
        if (modifiedAge(entry.first) >= settle || now - entry.second >= 8 * settle) {
            settled.push_back(entry.first);
        }
    }
    for (const std::string& key : settled) {
        m_changed.erase(key);
        const wxFileName file(fromUtf8(key));
        // The disk decides what the event meant. A file that is there is read again, one that is
        // gone is sought under a new name, and failing that its row is removed.
        if (isRegularFile(key)) {
            reloadImage(file);
        } else if (!followMovedFile(key)) {
            removeImage(file);
        }
    }
    // Files still being written get another round. With none left, no change is waiting for an
    // arrival and the names can go.
    if (!m_changed.empty()) {
        m_settleTimer.StartOnce(settleMilliseconds);
    } else {
        m_arrivals.clear();
    }
}

std::vector<std::string> InputPanel::applyHeldRenames()
{
    // The renames are applied in the order they came, so a chain works: after a to b and b to c
    // the row has gone from a over b to c. Both b and c are returned, and b then finds no identity
    // and is passed over.
    const std::vector<std::pair<wxFileName, wxFileName>> renames = std::move(m_heldRenames);
    m_heldRenames.clear();
    std::vector<std::string> names;
    for (const auto& rename : renames) {
        renameImage(rename.first, rename.second);
        names.push_back(rowKey(storedFile(rename.second)));
    }
    return names;
}

void InputPanel::beginAddition()
{
    // Additions may nest. Problems and rows gather in one set until the outermost endAddition.
    ++m_additionDepth;
}

void InputPanel::refuse(const wxString& path, const wxString& reason)
{
    // Outside an addition there is no report to join, and the reason is dropped.
    if (m_additionDepth > 0) {
        m_additionProblems.push_back(QueueProblem{path, reason});
    }
}

void InputPanel::endAddition()
{
    // An end without a beginning is ignored, and an inner end merely lowers the depth. The
    // outermost one hands over the problems and unread rows as one pending addition, which is told
    // at once if no row is unread.
    if (m_additionDepth == 0 || --m_additionDepth > 0) {
        return;
    }
    PendingAddition addition{std::move(m_additionProblems), std::move(m_additionRows)};
    m_additionProblems.clear();
    m_additionRows.clear();
    m_pendingAdditions.push_back(std::move(addition));
    finishAddition();
}

void InputPanel::onThumbnailRead(wxUIntPtr rowData, const std::string& failure, const FileIdentity& identity)
{
    const wxFileName* file = reinterpret_cast<const wxFileName*>(rowData);
    // Only the read's identity holds the content that tells this file from
    // a newcomer on its inode.
    if (!identity.empty()) {
        m_identities[rowKey(*file)] = identity;
    }
    rowResolved(file, failure.empty() ? wxString() : fromUtf8(failure));
}

void InputPanel::rowResolved(const wxFileName* file, const wxString& failure)
{
    // Takes the row out of the given set and says whether it was there. An empty failure settles
    // the row without a problem, which is also how a deleted row stops holding up its addition.
    auto resolve = [&](std::unordered_set<const wxFileName*>& rows, std::vector<QueueProblem>& problems) {
        if (rows.erase(file) == 0) {
            return false;
        }
        if (!failure.empty()) {
            problems.push_back(QueueProblem{file->GetFullPath(), failure});
        }
        return true;
    };
    // The addition still open is told nothing here, because its own end will call finishAddition.
    if (resolve(m_additionRows, m_additionProblems)) {
        return;
    }
    for (PendingAddition& addition : m_pendingAdditions) {
        if (resolve(addition.rows, addition.problems)) {
            // The loop has to end here: finishAddition may erase from the vector being walked.
            finishAddition();
            return;
        }
    }
}

void InputPanel::finishAddition()
{
    // Rows deleted while the panel goes away also settle, but must not lead to a report then.
    if (IsBeingDeleted()) {
        return;
    }
    // Additions are told in the order their commands ended.
    while (!m_pendingAdditions.empty() && m_pendingAdditions.front().rows.empty()) {
        // The entry is taken out before the owner is called, so a call that leads back here does
        // not meet it again. An addition that is complete still waits for earlier ones: the second
        // is not told while the first has unread rows.
        const std::vector<QueueProblem> problems = std::move(m_pendingAdditions.front().problems);
        m_pendingAdditions.erase(m_pendingAdditions.begin());
        if (!problems.empty()) {
            m_owner->reportProblems(problems);
        }
    }
}

void InputPanel::openImage(long row)
{
    // A row that has gone in the meantime gives no file, and nothing is launched.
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
        // Appending at -1 keeps the order of the list that was read, behind any rows already
        // queued.
        addImagePath(fromUtf8(image.path), -1);
        if (image.selected) {
            last = listCtrl->GetItemCount() - 1;
        }
    }
    // The last image marked as selected wins. Selecting it here comes before the deferred
    // selectLastIfNone, which then finds a selection and leaves it.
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
    // An empty queue shows the bare title, and 12 images add " (12)" to it.
    if (count > 0) {
        text += wxString::Format(" (%ld)", static_cast<long>(count));
    }
    m_header->SetLabel(text);
    // The panel's layout changes only between empty and not.
    if (m_thumbviewer->IsShown() != (count > 0) || m_emptyArea->IsShown() != (count == 0)) {
        m_emptyArea->Show(count == 0);
        m_thumbviewer->Show(count > 0);
        Layout();
    }
}

void InputPanel::updateSelectionInfo()
{
    const long selected = getSelectedImage();
    const long count = listCtrl->GetItemCount();
    const wxFileName* file = selected != -1 && count > 0 ? getImageFile(selected) : nullptr;
    if (file != nullptr) {
        // With 3 rows, row 0 leaves just the next arrow enabled, row 2 just the previous one, and
        // row 1 both.
        m_previousButton->Enable(selected > 0);
        m_nextButton->Enable(selected < count - 1);
        m_folderLabel->SetLabel(file->GetPathWithSep());
        m_nameLabel->SetLabel(file->GetFullName());
        for (wxStaticText* label : {m_folderLabel, m_nameLabel}) {
            // The old minimum is dropped first and the new one taken from the text just set, so
            // that the layout below works with the present name.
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
    const long selected = getSelectedImage();
    // The old row is deselected explicitly before its neighbour is selected. At the first row,
    // without a selection or during a run nothing moves.
    if (!m_processing && selected > 0) {
        listCtrl->Select(selected, false);
        listCtrl->Select(selected - 1);
    }
    event.Skip();
}

void InputPanel::onNextImage(wxCommandEvent& event)
{
    const long selected = getSelectedImage();
    if (!m_processing && selected != -1 && selected < listCtrl->GetItemCount() - 1) {
        listCtrl->Select(selected, false);
        listCtrl->Select(selected + 1);
    }
    event.Skip();
}

void InputPanel::onContextMenu(wxListEvent& event)
{
    if (event.GetIndex() < 0 || event.GetIndex() >= listCtrl->GetItemCount()) {
        return;
    }
    // The menu is about the clicked image, not its place: rows come and go
    // while it is open (a watched file went), the commands act on the
    // image's row wherever it is by then, and the menu goes with the row.
    const wxUIntPtr subject = listCtrl->GetItemData(event.GetIndex());
    // The menu lives on the stack. Its pointer and subject are kept in members while it is open so
    // that OnListDelete can close it, and the pointer is cleared before the menu goes out of
    // scope.
    wxMenu menu;
    menu.Append(ID_REMOVE_FROM_QUEUE, _("Remove from queue"));
    menu.AppendSeparator();
    menu.Append(ID_OPEN_FOLDER, _("Open containing folder"));
    menu.Append(ID_OPEN_IMAGE, _("Open image"));
    // The row is looked up when the command runs. If the image has gone the lookup gives -1, which
    // runContextCommand lets pass without effect.
    menu.Bind(wxEVT_MENU, [this, subject](wxCommandEvent& command) {
        runContextCommand(listCtrl->FindItem(-1, subject), command.GetId());
    });
    m_contextMenu = &menu;
    m_contextSubject = subject;
    ModalDialogs::popUpMenu(this, &menu);
    m_contextMenu = nullptr;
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
        // Removal is barred during a run, while opening the image or its folder is not.
        if (!m_processing && row >= 0 && row < listCtrl->GetItemCount()) {
            listCtrl->DeleteItem(row);
        }
        break;
    default:
        break;
    }
}

void InputPanel::scheduleRefresh()
{
    // Many list events in a row share one refresh: adding 500 files updates the header once they
    // are in, not 500 times.
    if (!m_refreshPending) {
        m_refreshPending = true;
        CallAfter(&InputPanel::refresh);
    }
}

void InputPanel::refresh()
{
    // This runs after the list events have ended, so the names of deleted rows are no longer in
    // use and can be freed.
    m_refreshPending = false;
    m_released.clear();
    updateHeader();
    updateSelectionInfo();
}

void InputPanel::onImageInserted(wxListEvent& event)
{
    const wxFileName* file = getImageFile(event.GetIndex());
    if (file != nullptr) {
        // The watcher is made before the folder is counted. In the other order a new folder would
        // be added twice, by the catching up and by its count of 1.
        ensureWatcher();
        watchFolder(*file, true);
    }
    scheduleRefresh();
    event.Skip();
}

void InputPanel::OnListDelete(wxListEvent& event)
{
    const wxFileName* file = getImageFile(event.GetIndex());
    // A menu about the row being deleted is closed with it.
    if (m_contextMenu != nullptr && reinterpret_cast<wxUIntPtr>(file) == m_contextSubject) {
        ModalDialogs::closeMenu(m_contextMenu);
    }
    if (file != nullptr) {
        // These steps still read the name, so they come before its object leaves m_files.
        watchFolder(*file, false);
        rowResolved(file, wxString());
        const std::string key = rowKey(*file);
        const auto found = m_files.find(key);
        if (found != m_files.end()) {
            // The object moves to m_released instead of being freed, because the row and its item
            // data still exist during the event. The next refresh frees it.
            m_released.push_back(std::move(found->second));
            m_files.erase(found);
        }
        m_identities.erase(key);
    }
    // During the event the row still counts: the title follows afterwards.
    scheduleRefresh();
    event.Skip();
}

void InputPanel::OnListDeleteAll(wxListEvent& event)
{
    ModalDialogs::closeMenu(m_contextMenu);
    // The rows are settled without a failure, so additions that waited for their reads can finish.
    // Their names outlive the event in m_released, as with a single deletion.
    for (auto& entry : m_files) {
        rowResolved(entry.second.get(), wxString());
        m_released.push_back(std::move(entry.second));
    }
    m_files.clear();
    m_identities.clear();
    m_changed.clear();
    m_arrivals.clear();
    m_heldDepartures.clear();
    // The counts go as a whole and the watcher drops its folders with them, which keeps both in
    // step without a removal for each row.
    m_folderRegistrations.clear();
    if (m_watcher) {
        m_watcher->RemoveAll();
    }
    scheduleRefresh();
    event.Skip();
}

void InputPanel::onImageSelected(wxListEvent& event)
{
    updateSelectionInfo();
    event.Skip();
}

void InputPanel::onImageDeselected(wxListEvent& event)
{
    // When no row stays selected this empties the labels and disables the arrows.
    updateSelectionInfo();
    event.Skip();
}
