// Thumbnails of the rows of a list control, in the rows' order, as a
// horizontal strip or a vertical grid. Worker threads, shared by all viewers
// and bounded in number, make the thumbnails; a placeholder shows meanwhile.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <wx/event.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/panel.h>

#include "gui/base/WorkerLink.h"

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
    ~Thumbviewer() override;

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
    static int maxWorkersFor(unsigned hardwareThreads);
    // Workers registered over all viewers, and worker threads not yet ended.
    static int registeredWorkers();
    static int runningWorkers() { return s_workers.running(); }

protected:
    wxSize DoGetBestSize() const override;

private:
    struct Request
    {
        long serial;
        std::string path;
    };
    using Link = WorkerLink<Thumbviewer>;
    // What the workers serving a viewer share with it: the port through
    // which the thumbnails reach it while it lives, the thumbnails' pixel
    // size (fixed at construction) and, guarded by s_thumbnailLock, its
    // requests, oldest first, and the workers that serve it.
    struct Queue
    {
        Link::Port port;
        int pixelWidth;
        int pixelHeight;
        std::vector<Request> requests;
        std::vector<long> workerIds;
    };

    void updateColumns();
    void insertItem(int index);
    void removeItem(int index);
    void removeAllItems();
    void setItemSelected(int index, bool selected);
    void requestThumbnail(ThumbviewerItem* item);
    void cancelRequest(ThumbviewerItem* item);
    int indexOfSerial(long serial) const;
    void deleteRowOf(long serial);
    static void thumbnailWorker(std::shared_ptr<Queue> queue, long id);
    static ThumbnailEvent* makeThumbnail(long serial, const std::string& path, int width, int height);
    static bool isRegistered(long id);
    static void unregisterWorker(long id);
    static std::shared_ptr<Queue> queueWaitingForWorker(const std::shared_ptr<Queue>& except);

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
    int m_maxWorkers;
    Link m_link;
    std::shared_ptr<Queue> m_queue;

    // Guards the queues of all viewers and the statics below.
    static std::mutex s_thumbnailLock;
    static std::vector<long> s_liveWorkers;
    static long s_lastWorkerId;
    static std::vector<std::shared_ptr<Queue>> s_queues;
    static WorkerCount s_workers;
};
