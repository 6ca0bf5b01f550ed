// SPDX-License-Identifier: GPL-3.0-or-later
// Thumbnails of the rows of a list control, in the rows' order, as a
// horizontal strip or a vertical grid. The loader pool's workers, shared by
// all viewers and bounded in number, make the thumbnails; a placeholder
// shows meanwhile.
// The cells are drawn, not child windows: a queue of ten thousand images
// would otherwise need thirty thousand windows, which the toolkit adds and
// lays out in quadratic time.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <wx/bitmap.h>
#include <wx/event.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include "gui/base/LoaderPool.h"
#include "gui/base/ReadVerdict.h"
#include "main/platform.h"

class wxScrolledWindow;

struct ThumbnailResult
{
    // The item the thumbnail was requested for (items are never reused).
    long serial = 0;
    // Made on the worker; the GUI thread turns it into a bitmap.
    wxImage image;
    bool ok = false;
    // Why there is no thumbnail, as the user is told.
    std::string failure;
    // The file read, for a viewer whose reads are listened to.
    FileIdentity identity;
};

class ThumbnailEvent : public wxCommandEvent
{
public:
    ThumbnailEvent(wxEventType type, long serial) : wxCommandEvent(type, 0) { m_result.serial = serial; }
    wxEvent* Clone() const override { return new ThumbnailEvent(*this); }
    ThumbnailResult& result() { return m_result; }

private:
    ThumbnailResult m_result;
};

wxDECLARE_EVENT(EVT_THUMBVIEWER_THUMBNAIL, ThumbnailEvent);
wxDECLARE_EVENT(EVT_THUMBVIEWER_ITEM_RIGHT_CLICK, wxListEvent);

class Thumbviewer : public wxPanel
{
public:
    // Why the file of the row at the index is known not to read (empty when
    // it is not known so).
    using KnownRefusal = std::function<std::string(int index)>;
    // The list's rows carry pointers to the wxFileName of their image as
    // item data. Sizes are DIP; the scroll style is wxHSCROLL (a strip) or
    // wxVSCROLL (a grid). A row whose file is known not to read is not read
    // again: it keeps the placeholder.
    Thumbviewer(wxWindow* parent, wxWindowID id, wxListCtrl* list, const wxPoint& position, const wxSize& size,
                int thumbWidth, int thumbHeight, bool fixedCellHeight, long scrollStyle, bool showLabels,
                KnownRefusal knownRefusal = {});
    ~Thumbviewer() override;

    void setRemoveUnreadable(bool remove) { m_removeUnreadable = remove; }
    // Told of every row's thumbnail attempt, by the row's item data, with
    // the failure (empty when the thumbnail was made) and the identity of
    // the file read, content included (see fileIdentity); an unreadable row
    // is removed after its listener has heard of it.
    using ReadListener =
        std::function<void(wxUIntPtr rowData, const std::string& failure, const FileIdentity& identity)>;
    void setReadListener(ReadListener listener) { m_readListener = std::move(listener); }
    // While a run locks the queue, unreadable rows wait: they are removed
    // when the hold ends.
    void holdRemovals(bool hold);
    // How long unreadable rows wait to be removed together, in milliseconds.
    static const int removalDelayMilliseconds = 50;

    // Takes the row's file name again and makes a new thumbnail of it.
    // Without a read (the file has just left the name), the item waits for
    // its file's next reload, its verdict the file's absence.
    void reloadItem(int index, bool read = true);

    // What the read for the row's thumbnail found, given by its worker as
    // soon as the read ends (before the viewer hears of it); a read dropped
    // before it began gives "readable". Null outside the rows.
    std::shared_ptr<const ReadVerdict> getReadVerdict(int index) const;

    int getItemCount() const { return static_cast<int>(m_items.size()); }
    // The thumbnail shown for the row, invalid while the placeholder shows.
    wxBitmap getThumbnail(int index) const;
    // Where the row's cell shows, in the client coordinates of the scrolled
    // window; empty outside the rows. Valid once the pending layout has run.
    wxRect getItemRect(int index) const;
    // The row whose cell holds the point (client coordinates of the scrolled
    // window), else -1.
    int hitTest(const wxPoint& point) const;
    wxScrolledWindow* getScrolledWindow() const { return m_scrolledWindow; }
    // How often the cells were laid out.
    int getLayoutCount() const { return m_layoutCount; }

    // Half the hardware threads, at least 1 and at most 4.
    static int maxWorkersFor(unsigned hardwareThreads) { return LoaderQueue::maxWorkersFor(hardwareThreads); }
    // Workers registered over all viewers (and the other loaders of the
    // pool), and worker threads not yet ended.
    static int registeredWorkers() { return LoaderQueue::registeredWorkers(); }
    static int runningWorkers() { return LoaderQueue::runningWorkers(); }

protected:
    wxSize DoGetBestSize() const override;

private:
    // One row's cell: its file, its thumbnail once made, and its highlight.
    struct Item
    {
        // Never reused: a late thumbnail finds the item it was made for, or none.
        long serial;
        wxUIntPtr data;
        wxString path;
        wxString label;
        // Kept as pixels, a third less than a bitmap takes; only the cells in
        // view are made into bitmaps, when they are drawn.
        wxImage thumbnail;
        bool selected = false;
        std::shared_ptr<ReadVerdict> verdict = std::make_shared<ReadVerdict>();
    };
    bool isStrip() const { return (m_scrollStyle & wxHSCROLL) != 0; }
    wxBitmap bitmapOf(const wxImage& thumbnail) const;
    // The cells are laid out once per batch of changes, after the current event.
    void scheduleLayout();
    void layoutItems();
    void updateColumns();
    wxSize cellSize() const;
    // The cell's place in the whole strip or grid, before scrolling.
    wxRect cellRect(int index) const;
    // The rows whose cells the visible part shows, first and past-the-end.
    std::pair<int, int> visibleRange() const;
    void scrollIntoView(int index);
    void insertItem(int index, bool read = true);
    void removeItem(int index);
    void removeAllItems();
    void setItemSelected(int index, bool selected);
    void requestThumbnail(const Item& item);
    int indexOfSerial(long serial) const;
    void removeUnreadableRows();
    static ThumbnailEvent* makeThumbnail(long serial, const std::string& path, int width, int height);

    void onListInsert(wxListEvent& event);
    void onListDelete(wxListEvent& event);
    void onListDeleteAll(wxListEvent& event);
    void onListSelected(wxListEvent& event);
    void onListDeselected(wxListEvent& event);
    void onSize(wxSizeEvent& event);
    void onPaint(wxPaintEvent& event);
    void onLeftDown(wxMouseEvent& event);
    void onRightDown(wxMouseEvent& event);
    void onMotion(wxMouseEvent& event);
    // The tooltip is the path of the image under the pointer, and none over
    // no image: it follows the pointer and, once the items have changed, the
    // item that is now there (a removed one's path never stays on screen).
    void showTooltipFor(int index);
    void followPointer();
    void onThumbnail(ThumbnailEvent& event);

    wxListCtrl* m_mirroredList;
    wxScrolledWindow* m_scrolledWindow = nullptr;
    int m_border = 5;
    int m_gap = 5;
    int m_thumbWidth;
    int m_thumbHeight;
    bool m_fixedCellHeight;
    long m_scrollStyle;
    bool m_showLabels;
    bool m_removeUnreadable = false;
    ReadListener m_readListener;
    KnownRefusal m_knownRefusal;
    bool m_removalsHeld = false;
    wxBitmap m_placeholder;
    // The cells, at their rows' indexes, and the same items by serial.
    std::vector<std::unique_ptr<Item>> m_items;
    std::unordered_map<long, Item*> m_itemsBySerial;
    // Rows found unreadable, by serial, waiting to be removed together.
    std::vector<long> m_unreadable;
    wxTimer m_removalTimer;
    long m_lastSerial = 0;
    int m_columns = 1;
    // Without a fixed cell height, the cells take the tallest picture shown.
    int m_pictureHeight = 0;
    int m_labelHeight = 0;
    bool m_layoutPending = false;
    int m_layoutCount = 0;
    wxSize m_laidOutSize;
    // The row to bring into view once the pending layout has placed it.
    int m_scrollTarget = -1;
    // The thumbnails' pixel size, fixed at construction.
    int m_pixelWidth;
    int m_pixelHeight;
    // The requests, oldest first, keyed by their items' serials.
    LoaderQueue m_loads;
};
