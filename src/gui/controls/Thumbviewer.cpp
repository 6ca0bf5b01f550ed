// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/controls/Thumbviewer.h"

#include "gui/base/ThemeColours.h"
#include "gui/base/fonts.h"
#include "gui/controls/OneWayScroll.h"

#include <algorithm>
#include <cmath>

#include <wx/control.h>
#include <wx/dcbuffer.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>

#include "main/image.h"
#include "main/platform.h"
#include "main/utils.h"

// Shows the rows of a list control as a grid or a strip of thumbnails and keeps in step with it
// through the list's events. Each row becomes an item with its own serial number; a queued load
// reads the picture and posts an event, which finds its item by that serial, as indexes shift
// while loads run. Item order must match row order, since indexes are passed between the two
// unchanged. Clicks change only the list's selection, which comes back as an event. Changes of
// rows or size ask for one shared layout, run later from the event loop.
wxDEFINE_EVENT(EVT_THUMBVIEWER_THUMBNAIL, ThumbnailEvent);
wxDEFINE_EVENT(EVT_THUMBVIEWER_ITEM_RIGHT_CLICK, wxListEvent);

namespace {

// The room of a cell around its picture and its label.
const int cellPadding = 5;

// An alpha channel that hides nothing takes a quarter of a thumbnail's memory.
void dropOpaqueAlpha(wxImage& image)
{
    if (!image.HasAlpha()) {
        return;
    }
    const unsigned char* alpha = image.GetAlpha();
    const size_t count = static_cast<size_t>(image.GetWidth()) * static_cast<size_t>(image.GetHeight());
    // A single value below 255 keeps the channel.
    if (std::all_of(alpha, alpha + count, [](unsigned char value) { return value == 255; })) {
        image.ClearAlpha();
    }
}

// Why nothing can be read at the path, in the words the user is told;
// empty for a regular file.
std::string absenceReason(const std::string& path)
{
    // The order matters: a missing path is not a regular file either and would be reported as "Not
    // a file".
    if (!pathExists(path)) {
        return toUtf8(_("File not found"));
    }
    return isRegularFile(path) ? std::string() : toUtf8(_("Not a file"));
}

// Why a file gives no thumbnail, in the words the user is told: its
// absence, or what its read said.
std::string unreadableReason(const std::string& path, const std::string& readFailure)
{
    const std::string absence = absenceReason(path);
    if (!absence.empty()) {
        return absence;
    }
    // The generic text keeps the reason from being empty, because an empty string means success
    // both to the verdict and to the read listener.
    return readFailure.empty() ? toUtf8(_("Unable to read image")) : readFailure;
}

// A load dropped before it ran (its row went or was reloaded) leaves the
// file to whoever reads it next.
struct VerdictOfDroppedLoad
{
    std::shared_ptr<ReadVerdict> verdict;
    // Runs when the last copy of the load's closure goes, which is also the case after a load that
    // ran and gave its own verdict.
    ~VerdictOfDroppedLoad() { verdict->give(std::string()); }
};

} // namespace

// Copies the list's present rows and selection, lays them out, and only then binds to the list's
// events. From there on the handlers keep the items in step, so rows must be inserted and deleted
// through the list for both sides to agree.
Thumbviewer::Thumbviewer(wxWindow* parent, wxWindowID id, wxListCtrl* list, const wxPoint& position,
                         const wxSize& size, int thumbWidth, int thumbHeight, bool fixedCellHeight, long scrollStyle,
                         bool showLabels, KnownRefusal knownRefusal)
    : wxPanel(parent, id, position, size, wxTAB_TRAVERSAL | wxNO_BORDER),
      m_mirroredList(list),
      m_thumbWidth(thumbWidth),
      m_thumbHeight(thumbHeight),
      m_fixedCellHeight(fixedCellHeight),
      m_scrollStyle(scrollStyle),
      m_showLabels(showLabels),
      m_knownRefusal(std::move(knownRefusal)),
      m_removalTimer(this),
      m_pixelWidth(static_cast<int>(std::floor(thumbWidth * GetContentScaleFactor()))),
      m_pixelHeight(static_cast<int>(std::floor(thumbHeight * GetContentScaleFactor()))),
      m_loads(this)
{
    m_scrolledWindow = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, m_scrollStyle);
    setFixedColours(m_scrolledWindow, *colourBackgroundAlt);
    // wxAutoBufferedPaintDC in onPaint requires this style; onPaint clears the background itself.
    m_scrolledWindow->SetBackgroundStyle(wxBG_STYLE_PAINT);
    // The scroll position counts in steps of 5 pixels, which is why scrollIntoView has to round.
    m_scrolledWindow->SetScrollRate(5, 5);
    if (isStrip()) {
        m_scrolledWindow->EnableScrolling(true, false);
        m_scrolledWindow->ShowScrollbars(wxSHOW_SB_DEFAULT, wxSHOW_SB_NEVER);
    } else {
        m_scrolledWindow->EnableScrolling(false, true);
        m_scrolledWindow->ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_DEFAULT);
    }
    scrollOneWay(m_scrolledWindow, isStrip() ? wxHORIZONTAL : wxVERTICAL);
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_scrolledWindow, 1, wxEXPAND);
    SetSizer(sizer);

    wxImage placeholder(fromUtf8(resourcePath("bitmaps/image-file-hidden-80@2x.png")), wxBITMAP_TYPE_PNG);
    if (placeholder.IsOk()) {
        // The smaller side makes a square that fits the picture area both ways. If the file does
        // not load, m_placeholder stays invalid and onPaint draws no picture.
        const int side = FromDIP(std::min(m_thumbWidth, m_thumbHeight));
        m_placeholder = wxBitmap(placeholder.Scale(side, side, wxIMAGE_QUALITY_HIGH));
    }
    if (m_showLabels && fontSmall != nullptr) {
        wxClientDC dc(m_scrolledWindow);
        dc.SetFont(*fontSmall);
        m_labelHeight = dc.GetCharHeight();
    }

    for (int i = 0; i < m_mirroredList->GetItemCount(); ++i) {
        insertItem(i);
    }
    for (long i = m_mirroredList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i >= 0;
         i = m_mirroredList->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) {
        // With rows inserted above, a layout is pending, so this only notes the row to scroll to.
        // The last selected row overwrites the others, and the layout below brings it into view.
        setItemSelected(static_cast<int>(i), true);
    }
    layoutItems();

    m_mirroredList->Bind(wxEVT_LIST_INSERT_ITEM, &Thumbviewer::onListInsert, this);
    m_mirroredList->Bind(wxEVT_LIST_DELETE_ITEM, &Thumbviewer::onListDelete, this);
    m_mirroredList->Bind(wxEVT_LIST_DELETE_ALL_ITEMS, &Thumbviewer::onListDeleteAll, this);
    m_mirroredList->Bind(wxEVT_LIST_ITEM_SELECTED, &Thumbviewer::onListSelected, this);
    m_mirroredList->Bind(wxEVT_LIST_ITEM_DESELECTED, &Thumbviewer::onListDeselected, this);
    Bind(wxEVT_SIZE, &Thumbviewer::onSize, this);
    m_scrolledWindow->Bind(wxEVT_PAINT, &Thumbviewer::onPaint, this);
    m_scrolledWindow->Bind(wxEVT_LEFT_DOWN, &Thumbviewer::onLeftDown, this);
    m_scrolledWindow->Bind(wxEVT_RIGHT_DOWN, &Thumbviewer::onRightDown, this);
    m_scrolledWindow->Bind(wxEVT_MOTION, &Thumbviewer::onMotion, this);
    m_scrolledWindow->Bind(wxEVT_LEAVE_WINDOW, &Thumbviewer::onMotion, this);
    Bind(EVT_THUMBVIEWER_THUMBNAIL, &Thumbviewer::onThumbnail, this);
    Bind(
        wxEVT_TIMER,
        [this](wxTimerEvent&) {
            // A timer started before a hold may fire during it. The serials then stay collected
            // until holdRemovals(false) takes them.
            if (!m_removalsHeld) {
                removeUnreadableRows();
            }
        },
        m_removalTimer.GetId());
}

// The loader queue drops the waiting loads and frees its workers' places;
// a worker busy with a load ends after it, and its result is dropped.
Thumbviewer::~Thumbviewer() = default;

wxSize Thumbviewer::DoGetBestSize() const
{
    const int width = FromDIP(m_thumbWidth + 50);
    if (!m_fixedCellHeight) {
        return wxSize(width, wxPanel::DoGetBestSize().y);
    }
    // With a thumbnail of 80 by 80 this asks for 130 by 110 with labels and 130 by 90 without.
    return wxSize(width, FromDIP(m_thumbHeight + (m_showLabels ? 30 : 10)));
}

wxBitmap Thumbviewer::getThumbnail(int index) const
{
    // An index out of range and a picture not yet loaded both give an invalid bitmap, so callers
    // have to test IsOk().
    const Item* item = index >= 0 && index < getItemCount() ? m_items[static_cast<size_t>(index)].get() : nullptr;
    return item != nullptr && item->thumbnail.IsOk() ? bitmapOf(item->thumbnail) : wxBitmap();
}

wxBitmap Thumbviewer::bitmapOf(const wxImage& thumbnail) const
{
    // Thumbnails are requested in physical pixels. The scale factor brings them back to logical
    // size: at a factor of 2 an image 160 pixels wide is drawn 80 wide.
    return wxBitmap(thumbnail, -1, GetContentScaleFactor());
}

// All cells share this size. For a thumbnail of 80 by 80 with fixed height and a label 12 high, at
// one pixel per unit, it is 90 wide and 5 + 80 + 5 + 12 + 5 = 107 high. Without fixed height the
// tallest picture so far sets the height.
wxSize Thumbviewer::cellSize() const
{
    const int padding = FromDIP(cellPadding);
    const int picture = m_fixedCellHeight ? FromDIP(m_thumbHeight) : m_pictureHeight;
    const int label = m_showLabels ? m_labelHeight + padding : 0;
    return wxSize(FromDIP(m_thumbWidth + 10), padding + picture + padding + label);
}

// Gives the place in the whole scrolled area, not in the window; getItemRect converts it. hitTest
// and visibleRange repeat this arithmetic the other way round, so a change of spacing has to be
// made in all three.
wxRect Thumbviewer::cellRect(int index) const
{
    const wxSize cell = cellSize();
    const int border = FromDIP(m_border);
    const int gap = FromDIP(m_gap);
    if (isStrip()) {
        // One row, from the left, centred in the height.
        const int room = m_scrolledWindow->GetClientSize().y - 2 * border;
        // A cell taller than the room stays at the top border instead of moving above it.
        const int y = border + std::max(0, (room - cell.y) / 2);
        return wxRect(border + index * (cell.x + gap), y, cell.x, cell.y);
    }
    // Columns of equal width over the whole width, each cell centred in its column.
    const int width = m_scrolledWindow->GetClientSize().x - 2 * border;
    // Columns share out the spare width: 400 pixels, 4 columns and a gap of 5 give (400 - 15) / 4
    // = 96 each, and a cell 90 wide sits 3 pixels in. The maximum keeps a column from being
    // narrower than its cell in a very small window.
    const int column = std::max(cell.x, (width - (m_columns - 1) * gap) / m_columns);
    const int c = index % m_columns;
    const int r = index / m_columns;
    return wxRect(border + c * (column + gap) + (column - cell.x) / 2, border + r * (cell.y + gap), cell.x, cell.y);
}

wxRect Thumbviewer::getItemRect(int index) const
{
    if (index < 0 || index >= getItemCount()) {
        return wxRect();
    }
    wxRect rect = cellRect(index);
    rect.SetPosition(m_scrolledWindow->CalcScrolledPosition(rect.GetPosition()));
    return rect;
}

int Thumbviewer::hitTest(const wxPoint& point) const
{
    const wxPoint at = m_scrolledWindow->CalcUnscrolledPosition(point);
    const wxSize cell = cellSize();
    const int border = FromDIP(m_border);
    const int gap = FromDIP(m_gap);
    int index = -1;
    if (isStrip()) {
        // The test for the border comes first because integer division truncates towards zero: a
        // point 3 pixels before the first cell would otherwise count as index 0.
        index = at.x < border ? -1 : (at.x - border) / (cell.x + gap);
    } else {
        const int row = at.y < border ? -1 : (at.y - border) / (cell.y + gap);
        const int width = m_scrolledWindow->GetClientSize().x - 2 * border;
        const int column = std::max(cell.x, (width - (m_columns - 1) * gap) / m_columns);
        // Pixels left over by the division lie right of the last column; the minimum keeps them
        // from counting as the first cell of the next row.
        const int c = at.x < border ? -1 : std::min(m_columns - 1, (at.x - border) / (column + gap));
        index = row < 0 || c < 0 ? -1 : row * m_columns + c;
    }
    // The division above finds only the slot, which includes gaps and margins. The cell's own
    // rectangle decides.
    if (index < 0 || index >= getItemCount() || !cellRect(index).Contains(at)) {
        return -1;
    }
    return index;
}

// Returns a half-open range, the second index being one past the last. Cells cut by an edge are
// included: without a border, a strip with a pitch of 95, scrolled by 200 in a window 300 wide,
// gives 2 to 6, that is cells 2 to 5.
std::pair<int, int> Thumbviewer::visibleRange() const
{
    const wxSize client = m_scrolledWindow->GetClientSize();
    const wxPoint from = m_scrolledWindow->CalcUnscrolledPosition(wxPoint(0, 0));
    const wxSize cell = cellSize();
    const int border = FromDIP(m_border);
    const int gap = FromDIP(m_gap);
    int first = 0, last = 0;
    if (isStrip()) {
        first = std::max(0, (from.x - border) / (cell.x + gap));
        last = (from.x + client.x - border) / (cell.x + gap) + 1;
    } else {
        first = std::max(0, (from.y - border) / (cell.y + gap)) * m_columns;
        last = ((from.y + client.y - border) / (cell.y + gap) + 1) * m_columns;
    }
    // Both ends are capped, as the scroll position may still belong to a longer list while a
    // layout is pending. An empty list gives an empty range.
    return {std::min(first, getItemCount()), std::min(last, getItemCount())};
}

void Thumbviewer::updateColumns()
{
    if (isStrip()) {
        // At least 1, here and below: cellRect divides by the number of columns.
        m_columns = std::max(1, getItemCount());
        return;
    }
    const int width = m_scrolledWindow->GetClientSize().x;
    m_columns = std::max(1, (width - 2 * FromDIP(m_border)) / FromDIP(m_thumbWidth + 15));
}

// Many changes in one turn of the event loop, such as a list being filled, lead to one layout.
// Until it runs, columns and virtual size are those of the old state.
void Thumbviewer::scheduleLayout()
{
    if (!m_layoutPending) {
        m_layoutPending = true;
        CallAfter(&Thumbviewer::layoutItems);
    }
}

// Keeps an order: the columns determine the rows, the virtual size must be set before scrolling
// because it limits how far the view can go, and the tooltip is updated last, when the cells have
// their final places under the pointer.
void Thumbviewer::layoutItems()
{
    m_layoutPending = false;
    ++m_layoutCount;
    updateColumns();
    const int border = FromDIP(m_border);
    const wxSize cell = cellSize();
    const int count = getItemCount();
    const int gap = FromDIP(m_gap);
    if (isStrip()) {
        const int width = count == 0 ? 0 : 2 * border + count * cell.x + (count - 1) * gap;
        m_scrolledWindow->SetVirtualSize(width, 2 * border + cell.y);
    } else {
        // Rounds up: 10 items in 4 columns give 13 / 4 = 3 rows.
        const int rows = (count + m_columns - 1) / m_columns;
        const int height = rows == 0 ? 0 : 2 * border + rows * cell.y + (rows - 1) * gap;
        m_scrolledWindow->SetVirtualSize(m_scrolledWindow->GetClientSize().x, height);
    }
    if (m_scrollTarget >= 0) {
        scrollIntoView(m_scrollTarget);
        m_scrollTarget = -1;
    }
    followPointer();
    m_scrolledWindow->Refresh();
}

// Moves the view only if the cell is partly outside it, and then only as far as needed. The other
// direction keeps the position read from GetViewStart.
void Thumbviewer::scrollIntoView(int index)
{
    if (index < 0 || index >= getItemCount()) {
        return;
    }
    const wxRect cell = getItemRect(index);
    const wxSize client = m_scrolledWindow->GetClientSize();
    int unitX = 1, unitY = 1;
    m_scrolledWindow->GetScrollPixelsPerUnit(&unitX, &unitY);
    int x = 0, y = 0;
    m_scrolledWindow->GetViewStart(&x, &y);
    const wxPoint at = m_scrolledWindow->CalcUnscrolledPosition(cell.GetPosition());
    if (isStrip() && unitX > 0 && (cell.x < 0 || cell.GetRight() >= client.x)) {
        // Rounded down towards the start and up towards the end, so that the cell's edge is not
        // cut. With steps of 5, a cell 90 wide at 283 in a window of 300 needs 73 pixels: (73 + 4)
        // / 5 = 15 steps, or 75 pixels.
        x = cell.x < 0 ? at.x / unitX : (at.x + cell.width - client.x + unitX - 1) / unitX;
    }
    if (!isStrip() && unitY > 0 && (cell.y < 0 || cell.GetBottom() >= client.y)) {
        y = cell.y < 0 ? at.y / unitY : (at.y + cell.height - client.y + unitY - 1) / unitY;
    }
    m_scrolledWindow->Scroll(std::max(0, x), std::max(0, y));
}

void Thumbviewer::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(m_scrolledWindow);
    dc.SetBackground(wxBrush(*colourBackgroundAlt));
    dc.Clear();
    if (fontSmall != nullptr) {
        dc.SetFont(*fontSmall);
    }
    dc.SetTextForeground(*colourTextMuted);
    const int padding = FromDIP(cellPadding);
    const std::pair<int, int> range = visibleRange();
    for (int i = range.first; i < range.second; ++i) {
        const Item& item = *m_items[static_cast<size_t>(i)];
        const wxRect cell = getItemRect(i);
        if (item.selected) {
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(*colourGrey230));
            dc.DrawRectangle(cell);
        }
        // The placeholder stands for a picture still loading as well as for one that could not be
        // read. The bitmap is made anew at each paint, for visible cells only.
        const wxBitmap picture = item.thumbnail.IsOk() ? bitmapOf(item.thumbnail) : m_placeholder;
        const int pictureHeight = m_fixedCellHeight ? FromDIP(m_thumbHeight) : m_pictureHeight;
        if (picture.IsOk()) {
            const wxSize size = picture.GetLogicalSize();
            dc.DrawBitmap(picture, cell.x + (cell.width - size.x) / 2,
                          cell.y + padding + (pictureHeight - size.y) / 2, true);
        }
        if (m_showLabels) {
            const int width = cell.width - 2 * padding;
            // Measured with the font selected into the dc, so the font has to be set before the
            // loop.
            const wxString text = wxControl::Ellipsize(item.label, dc, wxELLIPSIZE_END, width);
            const int textWidth = dc.GetTextExtent(text).GetWidth();
            dc.DrawText(text, cell.x + padding + (width - textWidth) / 2, cell.y + padding + pictureHeight + padding);
        }
    }
}

void Thumbviewer::insertItem(int index, bool read)
{
    const wxUIntPtr data = m_mirroredList->GetItemData(index);
    // The row's item data has to be null or point to a wxFileName. Path and name are copied here,
    // so later painting and loading do not go back to the pointer.
    const wxFileName* file = reinterpret_cast<const wxFileName*>(data);
    // A fresh serial for each item, also for a reloaded row, keeps a late result of an earlier
    // load from landing in it.
    std::unique_ptr<Item> item(new Item{++m_lastSerial, data, file != nullptr ? file->GetFullPath() : wxString(),
                                        file != nullptr ? file->GetFullName() : wxString(), wxImage()});
    const size_t at = std::min(static_cast<size_t>(std::max(0, index)), m_items.size());
    // A run may wait for the verdict of any row: one not read is given at
    // once what is known of its file, or what the disk tells unless its
    // file is back.
    std::string refusal = m_knownRefusal ? m_knownRefusal(index) : std::string();
    if (refusal.empty() && !read) {
        refusal = absenceReason(toUtf8(item->path));
    }
    if (refusal.empty()) {
        requestThumbnail(*item);
    } else {
        // No load is queued for a refused row, so it keeps the placeholder and onThumbnail does
        // not hear of it.
        item->verdict->give(refusal);
    }
    // The map holds a plain pointer to an item owned by m_items. Inserting into the vector moves
    // the owners but not the items, so the pointer holds until the item is erased; both containers
    // must drop it together.
    m_itemsBySerial[item->serial] = item.get();
    m_items.insert(m_items.begin() + static_cast<long>(at), std::move(item));
    scheduleLayout();
}

void Thumbviewer::removeItem(int index)
{
    if (index < 0 || index >= getItemCount()) {
        return;
    }
    const long serial = m_items[static_cast<size_t>(index)]->serial;
    // A load already running may still post its result. onThumbnail drops it, because the serial
    // is gone from the map.
    m_loads.cancel(serial);
    m_itemsBySerial.erase(serial);
    m_items.erase(m_items.begin() + index);
    scheduleLayout();
}

// Removes and inserts the item while the list's row stays, so path, serial, verdict and load are
// all new. The selection is put back directly, without the scrolling that setItemSelected would
// do.
void Thumbviewer::reloadItem(int index, bool read)
{
    if (index < 0 || index >= getItemCount()) {
        return;
    }
    const bool selected = m_items[static_cast<size_t>(index)]->selected;
    removeItem(index);
    insertItem(index, read);
    m_items[static_cast<size_t>(index)]->selected = selected;
}

void Thumbviewer::removeAllItems()
{
    m_loads.clear();
    m_items.clear();
    m_itemsBySerial.clear();
    // removeItem leaves such serials behind, which is harmless to the lookup: indexOfSerial gives
    // -1 for them and the removal skips them.
    m_unreadable.clear();
    scheduleLayout();
}

void Thumbviewer::setItemSelected(int index, bool selected)
{
    if (index < 0 || index >= getItemCount()) {
        return;
    }
    m_items[static_cast<size_t>(index)]->selected = selected;
    if (selected) {
        // Cell positions are out of date until the pending layout has run, so the scrolling is
        // left to it.
        if (m_layoutPending) {
            m_scrollTarget = index;
        } else {
            scrollIntoView(index);
        }
    }
    m_scrolledWindow->Refresh();
}

// Searches in order, since the map leads to the item but not to its current place in the list.
int Thumbviewer::indexOfSerial(long serial) const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i]->serial == serial) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The load works on copies and does not touch the item, which may be removed while it runs. The
// shared verdict is the one thing both hold, and it outlives the row for whoever waits on it.
void Thumbviewer::requestThumbnail(const Item& item)
{
    const long serial = item.serial;
    const std::string path = toUtf8(item.path);
    const int width = m_pixelWidth;
    const int height = m_pixelHeight;
    // Decided when the load is requested: loads queued before a read listener is set report an
    // empty identity.
    const bool identify = static_cast<bool>(m_readListener);
    const std::shared_ptr<VerdictOfDroppedLoad> dropped(new VerdictOfDroppedLoad{item.verdict});
    m_loads.add(serial, [serial, path, width, height, identify, dropped](const LoaderQueue::Port& port) {
        // Taken before the read: a file written after it is told of, and
        // read again.
        const FileIdentity identity = identify ? fileIdentity(path) : FileIdentity();
        ThumbnailEvent* made = makeThumbnail(serial, path, width, height);
        made->result().identity = identity;
        if (!made->result().ok) {
            made->result().failure = unreadableReason(path, made->result().failure);
        }
        // Given before the event is posted, so whoever waits for the verdict does not depend on
        // the event loop getting round to onThumbnail.
        dropped->verdict->give(made->result().ok ? std::string() : made->result().failure);
        port.post(made);
    });
}

std::shared_ptr<const ReadVerdict> Thumbviewer::getReadVerdict(int index) const
{
    if (index < 0 || index >= getItemCount()) {
        return nullptr;
    }
    return m_items[static_cast<size_t>(index)]->verdict;
}

// Turns every exception into a failed result, so the load goes on to give its verdict and post the
// event. The caller owns the event until it hands it to the port.
ThumbnailEvent* Thumbviewer::makeThumbnail(long serial, const std::string& path, int width, int height)
{
    ThumbnailEvent* event = new ThumbnailEvent(EVT_THUMBVIEWER_THUMBNAIL, serial);
    try {
        // Declared before the image and therefore destroyed after it.
        const MagickWork work;
        Image image(path, thumbnailReduction(width, height));
        if (image.isLoaded() && width > 0 && height > 0) {
            event->result().image = image.toWxImage();
            event->result().ok = event->result().image.IsOk() && event->result().image.GetWidth() > 0;
        } else {
            event->result().failure = image.readFailureText();
        }
    } catch (...) {
        // An exception may come after the image was stored; a failed result carries none. The
        // failure text can be empty here, and unreadableReason fills it in.
        event->result().image = wxImage();
        event->result().ok = false;
    }
    return event;
}

void Thumbviewer::onThumbnail(ThumbnailEvent& event)
{
    ThumbnailResult& result = event.result();
    const auto found = m_itemsBySerial.find(result.serial);
    // The row was removed or reloaded while its picture was being read.
    if (found == m_itemsBySerial.end()) {
        return;
    }
    Item& item = *found->second;
    // Copied before the listener is called, which gets the row's data and not its index.
    const wxUIntPtr data = item.data;
    if (!result.ok && m_removeUnreadable) {
        // The rows go together, a moment later: the list's listeners follow
        // a batch of deletions once, not once for every unreadable file. The
        // removal is due before the listener hears, whose report may wait
        // for the user.
        m_unreadable.push_back(result.serial);
        // The first failure starts the timer and later ones join the batch without putting it off.
        // During a hold nothing is started; the end of the hold removes the rows.
        if (!m_removalsHeld && !m_removalTimer.IsRunning()) {
            m_removalTimer.StartOnce(removalDelayMilliseconds);
        }
    }
    if (m_readListener) {
        m_readListener(data, result.ok ? std::string() : result.failure, result.identity);
    }
    // The listener may have let the event loop run, and the row go with it.
    if (m_itemsBySerial.count(result.serial) == 0) {
        return;
    }
    if (result.ok) {
        item.thumbnail = std::move(result.image);
        dropOpaqueAlpha(item.thumbnail);
        // From physical pixels to logical units: 160 at a scale factor of 2 gives 80.
        const int height = static_cast<int>(item.thumbnail.GetHeight() / GetContentScaleFactor());
        // The shared picture height only grows. Each growth changes all the cells and so needs a
        // new layout; removing the tallest picture does not shrink them.
        if (!m_fixedCellHeight && height > m_pictureHeight) {
            m_pictureHeight = height;
            scheduleLayout();
        }
        m_scrolledWindow->Refresh();
    }
}

void Thumbviewer::removeUnreadableRows()
{
    // Taken into a local first: each deletion sends list events, and their handlers may change
    // m_unreadable during the loop.
    const std::vector<long> serials = std::move(m_unreadable);
    m_unreadable.clear();
    for (long serial : serials) {
        // Looked up anew for each serial, because every deletion shifts the rows behind it.
        // Deleting from the list is enough: its event brings onListDelete to remove the item.
        const int index = indexOfSerial(serial);
        if (index >= 0) {
            m_mirroredList->DeleteItem(index);
        }
    }
}

// Unreadable rows are still collected during a hold, and its end removes them at once, without the
// timer's delay.
void Thumbviewer::holdRemovals(bool hold)
{
    m_removalsHeld = hold;
    if (!hold) {
        removeUnreadableRows();
    }
}

void Thumbviewer::onListInsert(wxListEvent& event)
{
    insertItem(static_cast<int>(event.GetIndex()));
    event.Skip();
}

void Thumbviewer::onListDelete(wxListEvent& event)
{
    // The list may still report deletions while this panel is being torn down; the items are then
    // left to the destructor. The event is passed on in either case for the list's other
    // listeners.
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
    // The parents' layouts send sizes that did not change.
    if (event.GetSize() != m_laidOutSize) {
        m_laidOutSize = event.GetSize();
        scheduleLayout();
    }
    event.Skip();
}

void Thumbviewer::onLeftDown(wxMouseEvent& event)
{
    const int index = hitTest(event.GetPosition());
    if (index >= 0) {
        // Sets the state on the list and not on the item: the list's event then reaches
        // setItemSelected, so a click here and one in the list take the same path. Other rows are
        // not deselected by this call.
        m_mirroredList->SetItemState(index, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    } else {
        // A click on the background deselects every row.
        for (int i = 0; i < m_mirroredList->GetItemCount(); ++i) {
            m_mirroredList->SetItemState(i, 0, wxLIST_STATE_SELECTED);
        }
    }
    event.Skip();
}

void Thumbviewer::onRightDown(wxMouseEvent& event)
{
    const int index = hitTest(event.GetPosition());
    // A press on the background sends no event, so listeners get a valid row index. The selection
    // stays as it was.
    if (index >= 0) {
        // Handled within the press, not after it: a menu popped up then knows
        // the press that opened it, where a later one took the release of
        // the same click for a click beside it and closed at once.
        wxListEvent click(EVT_THUMBVIEWER_ITEM_RIGHT_CLICK, GetId());
        click.SetEventObject(this);
        click.m_itemIndex = index;
        ProcessWindowEvent(click);
    }
    event.Skip();
}

void Thumbviewer::onMotion(wxMouseEvent& event)
{
    // Leaving the window counts as pointing at no cell, which clears the tooltip.
    showTooltipFor(event.Leaving() ? -1 : hitTest(event.GetPosition()));
    event.Skip();
}

// Called for every mouse movement, so it touches the tooltip only when the text differs from the
// one shown.
void Thumbviewer::showTooltipFor(int index)
{
    const wxString tip = index >= 0 && index < getItemCount() ? m_items[static_cast<size_t>(index)]->path : wxString();
    if (tip.empty()) {
        if (!m_scrolledWindow->GetToolTipText().empty()) {
            m_scrolledWindow->UnsetToolTip();
        }
    } else if (tip != m_scrolledWindow->GetToolTipText()) {
        m_scrolledWindow->SetToolTip(tip);
    }
}

// Cells can move under a resting pointer, which sends no motion event; a layout therefore looks up
// the pointer itself.
void Thumbviewer::followPointer()
{
    if (!m_scrolledWindow->IsShownOnScreen()) {
        showTooltipFor(-1);
        return;
    }
    const wxPoint at = m_scrolledWindow->ScreenToClient(wxGetMousePosition());
    // The pointer may be anywhere on the screen, and hitTest alone would also find cells scrolled
    // out of the window.
    showTooltipFor(wxRect(m_scrolledWindow->GetClientSize()).Contains(at) ? hitTest(at) : -1);
}
