// Thumbnails of the rows of a list control, in the rows' order, as a
// horizontal strip or a vertical grid. The loader pool's workers, shared by
// all viewers and bounded in number, make the thumbnails; a placeholder
// shows meanwhile.
#pragma once

#include <string>
#include <vector>

#include <wx/event.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/panel.h>

#include "gui/base/LoaderPool.h"

class ThumbviewerItem;
class wxFlexGridSizer;
class wxScrolledWindow;

struct ThumbnailResult
{
    // The item the thumbnail was requested for (items are never reused).
    long serial = 0;
    // Made on the worker; the GUI thread turns it into a bitmap.
    wxImage image;
    bool ok = false;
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
    // The list's rows carry pointers to the wxFileName of their image as
    // item data. Sizes are DIP; the scroll style is wxHSCROLL (a strip) or
    // wxVSCROLL (a grid).
    Thumbviewer(wxWindow* parent, wxWindowID id, wxListCtrl* list, const wxPoint& position, const wxSize& size,
                int thumbWidth, int thumbHeight, bool fixedCellHeight, long scrollStyle, bool showLabels);

    void setRemoveUnreadable(bool remove) { m_removeUnreadable = remove; }
    // While a run locks the queue, unreadable rows wait: they are removed
    // when the hold ends.
    void holdRemovals(bool hold);

    // Builds the row's item again from the row's file name: a new thumbnail.
    void reloadItem(int index);

    int getItemCount() const { return static_cast<int>(m_items.size()); }
    wxWindow* getItemPanel(int index) const;
    // The thumbnail shown for the row, invalid while the placeholder shows.
    wxBitmap getThumbnail(int index) const;
    wxScrolledWindow* getScrolledWindow() const { return m_scrolledWindow; }

    // Half the hardware threads, at least 1 and at most 4.
    static int maxWorkersFor(unsigned hardwareThreads) { return LoaderQueue::maxWorkersFor(hardwareThreads); }
    // Workers registered over all viewers (and the other loaders of the
    // pool), and worker threads not yet ended.
    static int registeredWorkers() { return LoaderQueue::registeredWorkers(); }
    static int runningWorkers() { return LoaderQueue::runningWorkers(); }

protected:
    wxSize DoGetBestSize() const override;

private:
    void updateColumns();
    void insertItem(int index);
    void removeItem(int index);
    void removeAllItems();
    void setItemSelected(int index, bool selected);
    void requestThumbnail(ThumbviewerItem* item);
    int indexOfSerial(long serial) const;
    void deleteRowOf(long serial);
    static ThumbnailEvent* makeThumbnail(long serial, const std::string& path, int width, int height);

    void onListInsert(wxListEvent& event);
    void onListDelete(wxListEvent& event);
    void onListDeleteAll(wxListEvent& event);
    void onListSelected(wxListEvent& event);
    void onListDeselected(wxListEvent& event);
    void onSize(wxSizeEvent& event);
    void onBackgroundClick(wxMouseEvent& event);
    void onLineScroll(wxScrollWinEvent& event);
    void onItemLeftDown(ThumbviewerItem* item, wxMouseEvent& event);
    void onItemRightDown(ThumbviewerItem* item, wxMouseEvent& event);
    void onThumbnail(ThumbnailEvent& event);

    wxListCtrl* m_mirroredList;
    wxScrolledWindow* m_scrolledWindow = nullptr;
    wxFlexGridSizer* m_itemSizer = nullptr;
    int m_border = 5;
    int m_gap = 5;
    int m_thumbWidth;
    int m_thumbHeight;
    bool m_fixedCellHeight;
    long m_scrollStyle;
    bool m_showLabels;
    bool m_removeUnreadable = false;
    bool m_removalsHeld = false;
    wxBitmap m_placeholder;
    // The item panels, at their rows' indexes (the first cells of the grid).
    std::vector<ThumbviewerItem*> m_items;
    std::vector<long> m_heldRemovals;
    long m_lastSerial = 0;
    int m_columns = 0;
    // The thumbnails' pixel size, fixed at construction.
    int m_pixelWidth;
    int m_pixelHeight;
    // The requests, oldest first, keyed by their items' serials.
    LoaderQueue m_loads;
};
