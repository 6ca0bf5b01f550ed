// SPDX-License-Identifier: GPL-3.0-or-later
// One job of the job list: the job's global settings panel and, for any
// queued image, a second panel of the same type whose settings replace the
// global ones for that image. The page keeps one slot per row of the input
// queue, in queue order, and shows the panel that applies to the image
// selected there.
#pragma once

#include <string>
#include <vector>

#include <wx/event.h>
#include <wx/panel.h>

#include "gui/documents/JobListFile.h"
#include "gui/jobs/JobRegistry.h"

class JobPanel;
class JobsPanel;
class Processor;
class wxCheckBox;
class wxListCtrl;
class wxListEvent;
class wxScrolledWindow;

// Posted (queued) by a page whose job changed: settings, enabled flag or an
// override. Id 0, the page as event object.
wxDECLARE_EVENT(EVT_JOB_PAGE_CHANGED, wxCommandEvent);

class JobPage : public wxPanel
{
public:
    JobPage(wxWindow* parent, JobsPanel* jobsPanel, JobTypeIndex typeIndex);

    JobTypeIndex getTypeIndex() const { return m_typeIndex; }
    std::string getTypeId() const;
    wxString getDisplayName() const;
    JobPanel* getShownPanel() const { return m_shownPanel; }
    bool hasGlobalPanel() const { return m_globalPanel != nullptr; }
    JobPanel* getGlobalPanel() const { return m_globalPanel; }
    // The panel of the image's slot, active or not; null for an empty slot.
    JobPanel* getImagePanel(int imageIndex) const;
    int getSlotCount() const { return static_cast<int>(m_imagePanels.size()); }

    // The image's own panel when its override is on, else the global one;
    // -1 is no image.
    JobPanel* panelFor(int imageIndex) const;
    // The processors of the panel that applies, named after the job; the
    // panel keeps owning them.
    std::vector<Processor*> getProcessors(int imageIndex);

    void setOverride(int imageIndex, bool on);
    void refresh();
    void updateCheckBoxes();
    // Default settings, no overrides.
    void reset();
    // A new page of the same type and parent with the same settings; an
    // inactive override stays inactive.
    JobPage* clone();

    // The job as the file layer stores it: global settings, every image's
    // panel (inactive ones marked so) and no selection mark.
    JobDescription describe();
    // The settings of a read job: the global ones to the global panel, each
    // override of an image in the queue to that image's slot.
    void apply(const JobDescription& job);

    // A new hidden panel of the page's type in its scrolled area, or null.
    JobPanel* createPanel();
    void notifyChanged();

private:
    // The first selected row of the queue, -1 for none.
    int getShownImage() const;
    void queueRefresh();
    JobPanel* fillSlot(int imageIndex);
    void destroySlotPanel(int imageIndex);
    void hideShownPanel();
    void showPanel(JobPanel* panel);
    void layoutScrollArea();

    void onSize(wxSizeEvent& event);
    void onShow(wxShowEvent& event);
    void onPanelChanged(wxCommandEvent& event);
    void onEnabledBox(wxCommandEvent& event);
    void onOverrideBox(wxCommandEvent& event);
    void onItemInserted(wxListEvent& event);
    void onItemDeleted(wxListEvent& event);
    void onAllItemsDeleted(wxListEvent& event);
    // A row selected or deselected.
    void onItemSelectionChanged(wxListEvent& event);

    JobsPanel* m_jobsPanel;
    wxListCtrl* m_inputList;
    JobPanel* m_globalPanel = nullptr;
    std::vector<JobPanel*> m_imagePanels;
    wxScrolledWindow* m_scrollArea = nullptr;
    wxCheckBox* m_overrideBox = nullptr;
    wxCheckBox* m_enabledBox = nullptr;
    JobPanel* m_shownPanel = nullptr;
    bool m_refreshQueued = false;
    // A layout asked for while the page was hidden, done when it is shown.
    bool m_layoutPending = false;
    JobTypeIndex m_typeIndex;
};

// A new page for a type id of the registry (exact match); false, with page
// untouched, for an unknown id.
bool createJobPage(JobPage*& page, wxWindow* parent, JobsPanel* jobsPanel, const std::string& typeId);
