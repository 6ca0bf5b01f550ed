#include "gui/controls/Thumbviewer.h"

#include "gui/base/ThemeColours.h"
#include "gui/base/fonts.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include <wx/generic/statbmpg.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "main/image.h"
#include "main/platform.h"
#include "main/utils.h"

wxDEFINE_EVENT(EVT_THUMBVIEWER_THUMBNAIL, ThumbnailEvent);
wxDEFINE_EVENT(EVT_THUMBVIEWER_ITEM_RIGHT_CLICK, wxListEvent);

// One thumbnail cell: the picture and, optionally, the file name under it.
class ThumbviewerItem : public wxPanel
{
public:
    ThumbviewerItem(wxWindow* parent, long serial, const wxFileName& file, int width)
        : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(width, -1), wxTAB_TRAVERSAL | wxNO_BORDER),
          m_serial(serial), m_file(file)
    {
    }
    long m_serial;
    wxFileName m_file;
    wxGenericStaticBitmap* m_thumbnail = nullptr;
    bool m_hasThumbnail = false;
};

std::mutex Thumbviewer::s_thumbnailLock;
std::vector<long> Thumbviewer::s_liveWorkers;
long Thumbviewer::s_lastWorkerId = 0;
std::vector<std::shared_ptr<Thumbviewer::Queue>> Thumbviewer::s_queues;
WorkerCount Thumbviewer::s_workers;

Thumbviewer::Thumbviewer(wxWindow* parent, wxWindowID id, wxListCtrl* list, const wxPoint& position,
                         const wxSize& size, int thumbWidth, int thumbHeight, bool fixedCellHeight, long scrollStyle,
                         bool showLabels)
    : wxPanel(parent, id, position, size, wxTAB_TRAVERSAL | wxNO_BORDER),
      m_mirroredList(list),
      m_thumbWidth(thumbWidth),
      m_thumbHeight(thumbHeight),
      m_fixedCellHeight(fixedCellHeight),
      m_scrollStyle(scrollStyle),
      m_showLabels(showLabels),
      m_maxWorkers(maxWorkersFor(std::thread::hardware_concurrency())),
      m_link(this, &s_workers)
{
    const double scale = GetContentScaleFactor();
    m_queue = std::make_shared<Queue>(Queue{m_link.port(), static_cast<int>(std::floor(m_thumbWidth * scale)),
                                            static_cast<int>(std::floor(m_thumbHeight * scale)), {}, {}});

    m_scrolledWindow = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, m_scrollStyle);
    m_scrolledWindow->SetBackgroundColour(*colourBackgroundAlt);
    m_scrolledWindow->SetScrollRate(5, 5);
    // The sizer needs a column count; the viewer's count stays 0 until
    // updateColumns sets it, which makes every column of a grid growable.
    m_itemSizer = new wxFlexGridSizer(1, FromDIP(m_gap), FromDIP(m_gap));
    const bool strip = (m_scrollStyle & wxHSCROLL) != 0;
    if (strip) {
        m_itemSizer->SetFlexibleDirection(wxHORIZONTAL);
        m_scrolledWindow->EnableScrolling(true, false);
        m_scrolledWindow->ShowScrollbars(wxSHOW_SB_DEFAULT, wxSHOW_SB_NEVER);
        wxBoxSizer* box = new wxBoxSizer(wxHORIZONTAL);
        box->Add(m_itemSizer, 0, wxALIGN_CENTER | wxALL, FromDIP(m_border));
        m_scrolledWindow->SetSizer(box);
        m_scrolledWindow->Bind(wxEVT_SCROLLWIN_LINEUP, &Thumbviewer::onLineScroll, this);
        m_scrolledWindow->Bind(wxEVT_SCROLLWIN_LINEDOWN, &Thumbviewer::onLineScroll, this);
    } else {
        m_itemSizer->SetFlexibleDirection(wxVERTICAL);
        m_scrolledWindow->EnableScrolling(false, true);
        m_scrolledWindow->ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_DEFAULT);
        wxBoxSizer* box = new wxBoxSizer(wxVERTICAL);
        box->Add(m_itemSizer, 0, wxEXPAND | wxALL, FromDIP(m_border));
        m_scrolledWindow->SetSizer(box);
    }
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_scrolledWindow, 1, wxEXPAND);
    SetSizer(sizer);

    wxImage placeholder(fromUtf8(resourcePath("bitmaps/image-file-hidden-80@2x.png")), wxBITMAP_TYPE_PNG);
    if (placeholder.IsOk()) {
        const int side = FromDIP(std::min(m_thumbWidth, m_thumbHeight));
        m_placeholder = wxBitmap(placeholder.Scale(side, side, wxIMAGE_QUALITY_HIGH));
    }

    {
        std::lock_guard<std::mutex> lock(s_thumbnailLock);
        s_queues.push_back(m_queue);
    }

    updateColumns();
    for (int i = 0; i < m_mirroredList->GetItemCount(); ++i) {
        insertItem(i);
    }
    for (long i = m_mirroredList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i >= 0;
         i = m_mirroredList->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) {
        setItemSelected(static_cast<int>(i), true);
    }

    m_mirroredList->Bind(wxEVT_LIST_INSERT_ITEM, &Thumbviewer::onListInsert, this);
    m_mirroredList->Bind(wxEVT_LIST_DELETE_ITEM, &Thumbviewer::onListDelete, this);
    m_mirroredList->Bind(wxEVT_LIST_DELETE_ALL_ITEMS, &Thumbviewer::onListDeleteAll, this);
    m_mirroredList->Bind(wxEVT_LIST_ITEM_SELECTED, &Thumbviewer::onListSelected, this);
    m_mirroredList->Bind(wxEVT_LIST_ITEM_DESELECTED, &Thumbviewer::onListDeselected, this);
    Bind(wxEVT_SIZE, &Thumbviewer::onSize, this);
    m_scrolledWindow->Bind(wxEVT_LEFT_DOWN, &Thumbviewer::onBackgroundClick, this);
    Bind(EVT_THUMBVIEWER_THUMBNAIL, &Thumbviewer::onThumbnail, this);
}

Thumbviewer::~Thumbviewer()
{
    // Its workers give up their places at once and end after the image in
    // hand, which the link then drops.
    std::lock_guard<std::mutex> lock(s_thumbnailLock);
    for (long id : m_queue->workerIds) {
        s_liveWorkers.erase(std::remove(s_liveWorkers.begin(), s_liveWorkers.end(), id), s_liveWorkers.end());
    }
    m_queue->workerIds.clear();
    m_queue->requests.clear();
    s_queues.erase(std::remove(s_queues.begin(), s_queues.end(), m_queue), s_queues.end());
}

int Thumbviewer::maxWorkersFor(unsigned hardwareThreads)
{
    return std::max(1, std::min(4, static_cast<int>(hardwareThreads / 2)));
}

int Thumbviewer::registeredWorkers()
{
    std::lock_guard<std::mutex> lock(s_thumbnailLock);
    return static_cast<int>(s_liveWorkers.size());
}

wxSize Thumbviewer::DoGetBestSize() const
{
    const int width = FromDIP(m_thumbWidth + 50);
    if (!m_fixedCellHeight) {
        return wxSize(width, wxPanel::DoGetBestSize().y);
    }
    return wxSize(width, FromDIP(m_thumbHeight + (m_showLabels ? 30 : 10)));
}

wxWindow* Thumbviewer::getItemPanel(int index) const
{
    return index >= 0 && index < getItemCount() ? m_items[static_cast<size_t>(index)] : nullptr;
}

wxBitmap Thumbviewer::getThumbnail(int index) const
{
    const ThumbviewerItem* item = index >= 0 && index < getItemCount() ? m_items[static_cast<size_t>(index)] : nullptr;
    return item != nullptr && item->m_hasThumbnail ? item->m_thumbnail->GetBitmap() : wxBitmap();
}

void Thumbviewer::updateColumns()
{
    const int width = GetClientSize().x;
    int columns = std::max(1, (width - 2 * FromDIP(m_border)) / FromDIP(m_thumbWidth + 15));
    const bool strip = (m_scrollStyle & wxHSCROLL) != 0;
    if (strip) {
        columns = std::max(columns, getItemCount());
    }
    if (columns == m_columns) {
        return;
    }
    if (!strip) {
        if (columns > m_columns) {
            m_itemSizer->SetCols(columns);
            for (int k = m_columns; k < columns; ++k) {
                m_itemSizer->AddGrowableCol(static_cast<size_t>(k), 1);
                m_itemSizer->AddStretchSpacer();
            }
        } else {
            for (int k = columns; k < m_columns; ++k) {
                m_itemSizer->RemoveGrowableCol(static_cast<size_t>(k));
                m_itemSizer->Remove(static_cast<int>(m_itemSizer->GetItemCount()) - 1);
            }
            m_itemSizer->SetCols(columns);
        }
    } else {
        m_itemSizer->SetCols(columns);
    }
    m_columns = columns;
    m_itemSizer->Layout();
}

void Thumbviewer::insertItem(int index)
{
    const wxFileName* file = reinterpret_cast<const wxFileName*>(m_mirroredList->GetItemData(index));
    const wxFileName name = file != nullptr ? *file : wxFileName();
    ThumbviewerItem* item = new ThumbviewerItem(m_scrolledWindow, ++m_lastSerial, name, FromDIP(m_thumbWidth + 10));
    item->m_thumbnail = new wxGenericStaticBitmap(item, wxID_ANY, m_placeholder, wxDefaultPosition, wxDefaultSize, 0,
                                                  "thumbnail");
    const wxString tooltip = name.GetFullPath();
    item->SetToolTip(tooltip);
    item->m_thumbnail->SetToolTip(tooltip);

    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    row->SetMinSize(FromDIP(m_thumbWidth), m_fixedCellHeight ? FromDIP(m_thumbHeight) : -1);
    row->Add(item->m_thumbnail, 0, wxALIGN_CENTER);
    column->Add(row, 1, wxALIGN_CENTER | wxTOP | wxBOTTOM, FromDIP(5));

    auto forward = [this, item](wxWindow* control) {
        control->Bind(wxEVT_LEFT_DOWN, [this, item](wxMouseEvent& event) { onItemLeftDown(item, event); });
        control->Bind(wxEVT_RIGHT_DOWN, [this, item](wxMouseEvent& event) { onItemRightDown(item, event); });
    };
    forward(item);
    forward(item->m_thumbnail);
    if (m_showLabels) {
        wxStaticText* label = new wxStaticText(item, wxID_ANY, name.GetFullName(), wxDefaultPosition, wxDefaultSize,
                                               wxALIGN_CENTRE_HORIZONTAL | wxST_ELLIPSIZE_END, "label");
        label->SetFont(*fontSmall);
        label->SetForegroundColour(*colourTextMuted);
        label->SetToolTip(tooltip);
        forward(label);
        column->Add(label, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(5));
    }
    item->SetSizer(column);

    const size_t at = std::min(static_cast<size_t>(std::max(0, index)), m_items.size());
    m_items.insert(m_items.begin() + static_cast<long>(at), item);
    m_itemSizer->Insert(at, item, 0, wxALIGN_CENTER);
    updateColumns();
    m_scrolledWindow->FitInside();
    Layout();
    requestThumbnail(item);
}

void Thumbviewer::removeItem(int index)
{
    if (index < 0 || index >= getItemCount()) {
        return;
    }
    ThumbviewerItem* item = m_items[static_cast<size_t>(index)];
    cancelRequest(item);
    m_items.erase(m_items.begin() + index);
    m_itemSizer->Detach(item);
    item->Destroy();
    updateColumns();
    m_scrolledWindow->FitInside();
    Layout();
}

void Thumbviewer::reloadItem(int index)
{
    if (index < 0 || index >= getItemCount()) {
        return;
    }
    removeItem(index);
    insertItem(index);
    if (m_mirroredList->GetItemState(index, wxLIST_STATE_SELECTED) != 0) {
        setItemSelected(index, true);
    }
}

void Thumbviewer::removeAllItems()
{
    {
        std::lock_guard<std::mutex> lock(s_thumbnailLock);
        m_queue->requests.clear();
    }
    for (ThumbviewerItem* item : m_items) {
        m_itemSizer->Detach(item);
        item->Destroy();
    }
    m_items.clear();
    m_heldRemovals.clear();
    updateColumns();
    m_scrolledWindow->FitInside();
    Layout();
}

void Thumbviewer::setItemSelected(int index, bool selected)
{
    wxWindow* item = getItemPanel(index);
    if (item == nullptr) {
        return;
    }
    if (selected) {
        item->SetBackgroundColour(*colourGrey230);
        if (item->IsShown()) {
            // The scrolled window brings a child that takes the focus into view.
            item->SetFocus();
        }
    } else {
        item->SetBackgroundColour(wxNullColour);
    }
    item->Refresh();
}

int Thumbviewer::indexOfSerial(long serial) const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i]->m_serial == serial) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void Thumbviewer::requestThumbnail(ThumbviewerItem* item)
{
    long id = 0;
    {
        std::lock_guard<std::mutex> lock(s_thumbnailLock);
        m_queue->requests.push_back({item->m_serial, toUtf8(item->m_file.GetFullPath())});
        if (static_cast<int>(s_liveWorkers.size()) >= m_maxWorkers) {
            return;
        }
        id = ++s_lastWorkerId;
        s_liveWorkers.push_back(id);
        m_queue->workerIds.push_back(id);
    }
    const std::shared_ptr<Queue> queue = m_queue;
    if (!m_link.start([queue, id](const Link::Port&) { thumbnailWorker(queue, id); })) {
        // The place goes back; the request waits for the next worker.
        std::lock_guard<std::mutex> lock(s_thumbnailLock);
        unregisterWorker(id);
    }
}

void Thumbviewer::cancelRequest(ThumbviewerItem* item)
{
    std::lock_guard<std::mutex> lock(s_thumbnailLock);
    std::vector<Request>& requests = m_queue->requests;
    requests.erase(std::remove_if(requests.begin(), requests.end(),
                                  [item](const Request& r) { return r.serial == item->m_serial; }),
                   requests.end());
}

bool Thumbviewer::isRegistered(long id)
{
    return std::find(s_liveWorkers.begin(), s_liveWorkers.end(), id) != s_liveWorkers.end();
}

void Thumbviewer::unregisterWorker(long id)
{
    s_liveWorkers.erase(std::remove(s_liveWorkers.begin(), s_liveWorkers.end(), id), s_liveWorkers.end());
    for (const std::shared_ptr<Queue>& queue : s_queues) {
        std::vector<long>& ids = queue->workerIds;
        ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
    }
}

std::shared_ptr<Thumbviewer::Queue> Thumbviewer::queueWaitingForWorker(const std::shared_ptr<Queue>& except)
{
    for (const std::shared_ptr<Queue>& queue : s_queues) {
        if (queue != except && !queue->requests.empty() && queue->workerIds.empty()) {
            return queue;
        }
    }
    return nullptr;
}

void Thumbviewer::thumbnailWorker(std::shared_ptr<Queue> queue, long id)
{
    std::unique_lock<std::mutex> lock(s_thumbnailLock);
    while (isRegistered(id)) {
        if (queue->requests.empty()) {
            // A viewer whose requests came while every place was taken gets
            // this worker instead of waiting for a request of its own.
            const std::shared_ptr<Queue> waiting = queueWaitingForWorker(queue);
            if (waiting == nullptr) {
                unregisterWorker(id);
                break;
            }
            std::vector<long>& ids = queue->workerIds;
            ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
            queue = waiting;
            queue->workerIds.push_back(id);
            continue;
        }
        const Request request = queue->requests.front();
        queue->requests.erase(queue->requests.begin());
        lock.unlock();
        queue->port.post(makeThumbnail(request.serial, request.path, queue->pixelWidth, queue->pixelHeight));
        lock.lock();
    }
}

ThumbnailEvent* Thumbviewer::makeThumbnail(long serial, const std::string& path, int width, int height)
{
    ThumbnailEvent* event = new ThumbnailEvent(EVT_THUMBVIEWER_THUMBNAIL, serial);
    try {
        const MagickWork work;
        // Decoded reduced where the reader can, to twice the box at least, and
        // fitted by the size the whole image would give: the thumbnail looks
        // and measures as if made from the whole image.
        Image image(path, 2 * static_cast<std::uint64_t>(std::max(width, 0)),
                    2 * static_cast<std::uint64_t>(std::max(height, 0)));
        if (image.isLoaded() && width > 0 && height > 0) {
            const std::string box = std::to_string(width) + "x" + std::to_string(height);
            Magick::Image thumbnail = image.magick();
            thumbnail.thumbnail(scaledSize(image.fileColumns(), image.fileRows(), box));
            event->result().image = magickToWxImage(thumbnail);
            event->result().ok = event->result().image.IsOk() && event->result().image.GetWidth() > 0;
        }
    } catch (...) {
        event->result().image = wxImage();
        event->result().ok = false;
    }
    return event;
}

void Thumbviewer::onThumbnail(ThumbnailEvent& event)
{
    ThumbnailResult& result = event.result();
    const int index = indexOfSerial(result.serial);
    if (index < 0) {
        return;
    }
    if (result.ok) {
        ThumbviewerItem* item = m_items[static_cast<size_t>(index)];
        item->m_thumbnail->SetBitmap(wxBitmap(result.image, -1, GetContentScaleFactor()));
        item->m_hasThumbnail = true;
        item->Layout();
        m_scrolledWindow->FitInside();
        Layout();
    } else if (m_removeUnreadable) {
        if (m_removalsHeld) {
            m_heldRemovals.push_back(result.serial);
        } else {
            deleteRowOf(result.serial);
        }
    }
}

void Thumbviewer::deleteRowOf(long serial)
{
    const int index = indexOfSerial(serial);
    if (index >= 0) {
        m_mirroredList->DeleteItem(index);
    }
}

void Thumbviewer::holdRemovals(bool hold)
{
    m_removalsHeld = hold;
    if (hold) {
        return;
    }
    const std::vector<long> held = m_heldRemovals;
    m_heldRemovals.clear();
    for (long serial : held) {
        deleteRowOf(serial);
    }
}

void Thumbviewer::onListInsert(wxListEvent& event)
{
    insertItem(static_cast<int>(event.GetIndex()));
    event.Skip();
}

void Thumbviewer::onListDelete(wxListEvent& event)
{
    if (!IsBeingDeleted()) {
        removeItem(static_cast<int>(event.GetIndex()));
    }
    event.Skip();
}

void Thumbviewer::onListDeleteAll(wxListEvent& event)
{
    if (!IsBeingDeleted()) {
        removeAllItems();
    }
    event.Skip();
}

void Thumbviewer::onListSelected(wxListEvent& event)
{
    setItemSelected(static_cast<int>(event.GetIndex()), true);
    event.Skip();
}

void Thumbviewer::onListDeselected(wxListEvent& event)
{
    setItemSelected(static_cast<int>(event.GetIndex()), false);
    event.Skip();
}

void Thumbviewer::onSize(wxSizeEvent& event)
{
    updateColumns();
    Layout();
    event.Skip();
}

void Thumbviewer::onBackgroundClick(wxMouseEvent& event)
{
    for (int i = 0; i < m_mirroredList->GetItemCount(); ++i) {
        m_mirroredList->SetItemState(i, 0, wxLIST_STATE_SELECTED);
    }
    event.Skip();
}

void Thumbviewer::onLineScroll(wxScrollWinEvent& event)
{
    int x = 0, y = 0;
    m_scrolledWindow->GetViewStart(&x, &y);
    const bool back = event.GetEventType() == wxEVT_SCROLLWIN_LINEUP;
    m_scrolledWindow->Scroll(std::max(0, back ? x - 1 : x + 1), y);
}

void Thumbviewer::onItemLeftDown(ThumbviewerItem* item, wxMouseEvent& event)
{
    const int index = indexOfSerial(item->m_serial);
    if (index >= 0) {
        m_mirroredList->SetItemState(index, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    event.Skip();
}

void Thumbviewer::onItemRightDown(ThumbviewerItem* item, wxMouseEvent& event)
{
    const int index = indexOfSerial(item->m_serial);
    if (index >= 0) {
        wxListEvent* click = new wxListEvent(EVT_THUMBVIEWER_ITEM_RIGHT_CLICK, GetId());
        click->SetEventObject(this);
        click->m_itemIndex = index;
        QueueEvent(click);
    }
    event.Skip();
}
