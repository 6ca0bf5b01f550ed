// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/JobPage.h"

#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>

#include "gui/jobs/JobPanel.h"
#include "gui/jobs/JobsPanel.h"
#include "gui/base/ThemeColours.h"
#include "main/platform.h"
#include "main/processor.h"
#include "gui/base/bitmaps.h"
#include "gui/controls/OneWayScroll.h"
#include "main/utils.h"

// Holds one global settings panel for a job type and a slot for each row of the input list, which
// may carry a panel of that image's own. panelFor takes the image's panel while its override is on
// and the global one otherwise; refresh shows that choice for the selected row and sets the check
// boxes from it. The list's insert and delete events keep the slots in step with the rows, so that
// an index means the same image in both. Changes go out as pending events, and laying out waits
// until the page is visible.
wxDEFINE_EVENT(EVT_JOB_PAGE_CHANGED, wxCommandEvent);

namespace {

// A panel of the page's background holding one check box, centred.
wxCheckBox* addBoxPanel(wxWindow* parent, wxSizer* row, const wxString& label)
{
    wxPanel* panel = new wxPanel(parent);
    setFixedColours(panel, *colourBackgroundAlt);
    wxCheckBox* box = new wxCheckBox(panel, wxID_ANY, label);
    wxBoxSizer* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->AddStretchSpacer();
    sizer->Add(box, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, dipToPixels(10, parent));
    sizer->AddStretchSpacer();
    panel->SetSizer(sizer);
    // Both boxes' panels are added with the same proportion, so they share the width of the row
    // equally.
    row->Add(panel, 1, wxEXPAND);
    return box;
}

} // namespace

bool createJobPage(JobPage*& page, wxWindow* parent, JobsPanel* jobsPanel, const std::string& typeId)
{
    const JobTypeIndex type = findJobType(typeId);
    // For an unknown type id the caller's page pointer stays as it was.
    if (type < 0) {
        return false;
    }
    page = new JobPage(parent, jobsPanel, type);
    return true;
}

JobPage::JobPage(wxWindow* parent, JobsPanel* jobsPanel, JobTypeIndex typeIndex)
    : wxPanel(parent), m_jobsPanel(jobsPanel), m_inputList(jobsPanel->getInputListView()), m_typeIndex(typeIndex)
{
    // The book shows the page once selected; until then it is laid out
    // only when shown (layoutScrollArea).
    Hide();
    // Shows through the one-pixel gaps below as separator lines.
    setFixedColours(this, *colourBorder);

    wxPanel* content = new wxPanel(this);
    setFixedColours(content, *colourBackgroundAlt);
    m_scrollArea = new wxScrolledWindow(content, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL);
    // Vertical steps only: with a horizontal one the toolkit counts none of
    // the panels' width in the area's best width, and the job list is laid
    // out narrower than its panels, cutting their controls off.
    m_scrollArea->SetScrollRate(0, 5);
    scrollOneWay(m_scrollArea, wxVERTICAL);
    m_scrollArea->SetSizer(new wxBoxSizer(wxVERTICAL));
    wxBoxSizer* contentSizer = new wxBoxSizer(wxVERTICAL);
    contentSizer->Add(m_scrollArea, 1, wxEXPAND);
    content->SetSizer(contentSizer);

    wxBoxSizer* topRow = new wxBoxSizer(wxHORIZONTAL);
    topRow->SetMinSize(wxSize(-1, dipToPixels(32, this)));
    m_enabledBox = addBoxPanel(this, topRow, _("Enabled"));
    topRow->AddSpacer(dipToPixels(1, this));
    m_overrideBox = addBoxPanel(this, topRow, _("Override for image"));
    m_overrideBox->Disable();
    m_enabledBox->Bind(wxEVT_CHECKBOX, &JobPage::onEnabledBox, this);
    m_overrideBox->Bind(wxEVT_CHECKBOX, &JobPage::onOverrideBox, this);

    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(topRow, 0, wxEXPAND);
    sizer->AddSpacer(dipToPixels(1, this));
    sizer->Add(content, 1, wxEXPAND);
    SetSizer(sizer);

    // createPanel puts the panel into the scroll area and its sizer, so both must exist by now.
    // The slots are then sized to the rows already in the list before refresh looks one up.
    m_globalPanel = createPanel();
    m_imagePanels.assign(static_cast<size_t>(m_inputList->GetItemCount()), nullptr);
    refresh();

    Bind(wxEVT_SIZE, &JobPage::onSize, this);
    Bind(wxEVT_SHOW, &JobPage::onShow, this);
    // Several pages listen to the same list, so these handlers skip their events. Without that,
    // the page bound last would be the only one to follow the list.
    m_inputList->Bind(wxEVT_LIST_INSERT_ITEM, &JobPage::onItemInserted, this);
    m_inputList->Bind(wxEVT_LIST_DELETE_ITEM, &JobPage::onItemDeleted, this);
    m_inputList->Bind(wxEVT_LIST_DELETE_ALL_ITEMS, &JobPage::onAllItemsDeleted, this);
    m_inputList->Bind(wxEVT_LIST_ITEM_SELECTED, &JobPage::onItemSelectionChanged, this);
    m_inputList->Bind(wxEVT_LIST_ITEM_DESELECTED, &JobPage::onItemSelectionChanged, this);
}

std::string JobPage::getTypeId() const
{
    return jobTypeId(m_typeIndex);
}

wxString JobPage::getDisplayName() const
{
    return jobTypeName(m_typeIndex);
}

JobPanel* JobPage::getImagePanel(int imageIndex) const
{
    if (imageIndex < 0 || imageIndex >= getSlotCount()) {
        return nullptr;
    }
    return m_imagePanels[imageIndex];
}

JobPanel* JobPage::panelFor(int imageIndex) const
{
    JobPanel* own = getImagePanel(imageIndex);
    // An index of -1, when no row is selected, finds no slot and so leads to the global panel. A
    // slot's panel with its override off is kept but not used. The result is null when the type
    // has no panel.
    return own != nullptr && own->isOverride() ? own : m_globalPanel;
}

std::vector<Processor*> JobPage::getProcessors(int imageIndex)
{
    JobPanel* panel = panelFor(imageIndex);
    if (panel == nullptr) {
        return {};
    }
    const std::string name = toUtf8(getDisplayName());
    // The display name is put on the processors each time they are fetched.
    for (Processor* processor : panel->getProcessors()) {
        processor->setName(name);
    }
    return panel->getProcessors();
}

// Switching on an empty slot makes a panel and copies the global settings into it, so the image
// starts from what applied to it before; a panel already in the slot keeps its own values.
// Switching off destroys the slot's panel together with its settings.
void JobPage::setOverride(int imageIndex, bool on)
{
    if (imageIndex < 0 || imageIndex >= getSlotCount() || m_globalPanel == nullptr) {
        return;
    }
    if (on) {
        JobPanel* panel = m_imagePanels[imageIndex];
        if (panel == nullptr) {
            panel = fillSlot(imageIndex);
            if (panel == nullptr) {
                return;
            }
            JobSettings settings;
            m_globalPanel->getSettings(settings);
            panel->setSettings(settings);
        }
        panel->setOverride(true);
        refresh();
        notifyChanged();
        return;
    }
    if (m_imagePanels[imageIndex] == nullptr) {
        return;
    }
    // With the flag cleared first, refresh moves the page to the global panel, and the slot's
    // panel is out of sight before it is destroyed.
    m_imagePanels[imageIndex]->setOverride(false);
    refresh();
    destroySlotPanel(imageIndex);
    notifyChanged();
}

void JobPage::refresh()
{
    showPanel(panelFor(getShownImage()));
    updateCheckBoxes();
}

void JobPage::updateCheckBoxes()
{
    JobPanel* panel = m_shownPanel;
    // With no row selected the override box is unchecked and disabled, since there is no image it
    // could apply to.
    const bool imageShown = getShownImage() >= 0 && panel != nullptr;
    m_overrideBox->Enable(imageShown);
    m_overrideBox->SetValue(imageShown && panel->isOverride());
    const bool switchable = panel != nullptr && panel->isSwitchable();
    m_enabledBox->Enable(switchable);
    m_enabledBox->SetValue(switchable && panel->isEnabled());
}

void JobPage::reset()
{
    if (m_globalPanel != nullptr) {
        // Done before Destroy, so that m_shownPanel does not go on pointing at the old panel.
        if (m_shownPanel == m_globalPanel) {
            hideShownPanel();
        }
        m_globalPanel->Destroy();
        m_globalPanel = createPanel();
        refresh();
        notifyChanged();
    }
    // This also removes panels whose override is off, because switching off destroys whatever the
    // slot holds. Empty slots return without a notification.
    for (int i = 0; i < getSlotCount(); ++i) {
        setOverride(i, false);
    }
}

JobPage* JobPage::clone()
{
    JobPage* copy = new JobPage(GetParent(), m_jobsPanel, m_typeIndex);
    JobSettings global;
    if (m_globalPanel != nullptr && copy->m_globalPanel != nullptr) {
        m_globalPanel->getSettings(global);
        copy->m_globalPanel->setSettings(global);
    }
    for (int i = 0; i < getSlotCount() && i < copy->getSlotCount(); ++i) {
        JobPanel* own = m_imagePanels[i];
        if (own == nullptr) {
            continue;
        }
        // setOverride fills the slot with the global settings, which the image's own replace
        // below. A panel with its override off goes through fillSlot instead, so the copy's flag
        // stays clear too.
        if (own->isOverride()) {
            copy->setOverride(i, true);
        } else {
            copy->fillSlot(i);
        }
        JobSettings settings;
        own->getSettings(settings);
        if (copy->m_imagePanels[i] != nullptr) {
            copy->m_imagePanels[i]->setSettings(settings);
        }
    }
    return copy;
}

JobDescription JobPage::describe()
{
    JobDescription job;
    job.typeId = getTypeId();
    if (m_globalPanel != nullptr) {
        m_globalPanel->getSettings(job.settings);
    }
    for (int i = 0; i < getSlotCount(); ++i) {
        JobPanel* own = m_imagePanels[i];
        // An empty slot gets no entry. A panel with its override off is described as well, marked
        // inactive, so that apply can bring its settings back.
        if (own != nullptr) {
            JobOverride& imageOverride = job.overrides[i];
            own->getSettings(imageOverride.settings);
            imageOverride.active = own->isOverride();
        }
    }
    return job;
}

// Works on top of what the page already holds: slots the job does not mention are left alone. A
// page without a global panel takes nothing.
void JobPage::apply(const JobDescription& job)
{
    if (m_globalPanel == nullptr) {
        return;
    }
    m_globalPanel->setSettings(job.settings);
    refresh();
    for (const auto& entry : job.overrides) {
        // With three slots the indices 0 to 2 pass and 3 is skipped.
        if (entry.first < 0 || entry.first >= getSlotCount()) {
            continue;
        }
        const int index = static_cast<int>(entry.first);
        JobPanel* panel = m_imagePanels[index] != nullptr ? m_imagePanels[index] : fillSlot(index);
        if (panel == nullptr) {
            continue;
        }
        // The settings go in before the override is switched on. setOverride then finds the slot
        // filled and does not copy the global settings into it.
        panel->setSettings(entry.second.settings);
        if (entry.second.active) {
            setOverride(index, true);
        }
    }
    updateCheckBoxes();
}

JobPanel* JobPage::createPanel()
{
    JobPanel* panel = createJobPanel(m_typeIndex, m_scrollArea, this);
    if (panel == nullptr) {
        return nullptr;
    }
    panel->Bind(EVT_JOB_PANEL_CHANGED, &JobPage::onPanelChanged, this);
    // All panels of the page share this one sizer. It gives hidden windows no room, so the single
    // visible panel gets the whole area.
    m_scrollArea->GetSizer()->Add(panel, 1, wxEXPAND | wxALL, dipToPixels(12, this));
    panel->Hide();
    return panel;
}

void JobPage::notifyChanged()
{
    wxCommandEvent event(EVT_JOB_PAGE_CHANGED, 0);
    event.SetEventObject(this);
    // Queued and not handled at once, so listeners run after the current change is complete, not
    // in the middle of it.
    GetEventHandler()->AddPendingEvent(event);
}

int JobPage::getShownImage() const
{
    // Gives the first selected row, so with rows 2 and 5 selected the page shows image 2, and -1
    // when none is selected.
    return static_cast<int>(m_inputList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
}

// Overwrites the slot without destroying what it held, so callers make sure that it is empty. The
// slot stays null when the type has no panel.
JobPanel* JobPage::fillSlot(int imageIndex)
{
    // A new panel keeps the defaults of its type and a clear override flag.
    m_imagePanels[imageIndex] = createPanel();
    return m_imagePanels[imageIndex];
}

void JobPage::destroySlotPanel(int imageIndex)
{
    JobPanel* panel = m_imagePanels[imageIndex];
    if (panel == nullptr) {
        return;
    }
    // The global panel takes the place of a visible one first, so the page does not keep a pointer
    // to a panel about to be destroyed.
    if (panel == m_shownPanel) {
        showPanel(m_globalPanel);
    }
    m_imagePanels[imageIndex] = nullptr;
    panel->Destroy();
}

void JobPage::hideShownPanel()
{
    if (m_shownPanel == nullptr) {
        return;
    }
    m_shownPanel->Hide();
    m_shownPanel = nullptr;
    layoutScrollArea();
}

void JobPage::showPanel(JobPanel* panel)
{
    // The old panel goes first, so that two are not laid out side by side. A null panel leaves the
    // area empty.
    hideShownPanel();
    if (panel == nullptr) {
        return;
    }
    panel->Show();
    m_shownPanel = panel;
    layoutScrollArea();
}

void JobPage::layoutScrollArea()
{
    // A job list read from a file builds hundreds of pages that nobody sees:
    // each is laid out once it is shown.
    if (!IsShown()) {
        m_layoutPending = true;
        return;
    }
    m_scrollArea->GetSizer()->Layout();
    // Takes the scrollable size from the sizer, so that the scroll range matches the panel now
    // shown and not the one before it.
    m_scrollArea->FitInside();
    m_scrollArea->Layout();
}

void JobPage::onSize(wxSizeEvent& event)
{
    // A hidden page just notes that its size changed; onShow catches up.
    if (!IsShown()) {
        m_layoutPending = true;
        return;
    }
    Layout();
    event.Skip();
}

void JobPage::onShow(wxShowEvent& event)
{
    if (event.IsShown() && m_layoutPending) {
        m_layoutPending = false;
        // The page is laid out first, because that gives the scroll area the size its own layout
        // has to work with.
        Layout();
        layoutScrollArea();
    }
    event.Skip();
}

void JobPage::onPanelChanged(wxCommandEvent& event)
{
    notifyChanged();
    event.Skip();
}

void JobPage::onEnabledBox(wxCommandEvent& event)
{
    // Acts on the panel in force for the selected row. Without an override that is the global
    // panel, so the switch then counts for every image that uses it.
    JobPanel* panel = panelFor(getShownImage());
    if (panel != nullptr) {
        panel->setEnabled(event.IsChecked());
    }
}

void JobPage::onOverrideBox(wxCommandEvent& event)
{
    const int image = getShownImage();
    if (image >= 0) {
        setOverride(image, event.IsChecked());
    }
}

void JobPage::onItemInserted(wxListEvent& event)
{
    const long index = event.GetIndex();
    // An index equal to the slot count is an append. With three slots, a row inserted at 1 moves
    // the old slots 1 and 2 to 2 and 3.
    if (index >= 0 && index <= getSlotCount()) {
        m_imagePanels.insert(m_imagePanels.begin() + index, nullptr);
    }
    event.Skip();
}

void JobPage::onItemDeleted(wxListEvent& event)
{
    const long index = event.GetIndex();
    if (index >= 0 && index < getSlotCount()) {
        // The panel must go while its slot still exists. Erasing then moves the later slots down:
        // of three, deleting 1 turns slot 2 into slot 1.
        destroySlotPanel(static_cast<int>(index));
        m_imagePanels.erase(m_imagePanels.begin() + index);
    }
    // The row is still in the list now, and deleting a selected row sends no
    // deselection: the page follows once the deletion is over.
    queueRefresh();
    event.Skip();
}

void JobPage::onAllItemsDeleted(wxListEvent& event)
{
    // Clearing the vector alone would leave the panels behind as children of the scroll area.
    for (int i = 0; i < getSlotCount(); ++i) {
        destroySlotPanel(i);
    }
    m_imagePanels.clear();
    queueRefresh();
    event.Skip();
}

void JobPage::queueRefresh()
{
    // Many rows can go at once (the unreadable files of a large queue): one
    // refresh follows them all.
    if (!m_refreshQueued) {
        m_refreshQueued = true;
        CallAfter([this] {
            // Cleared before the refresh, so that a deletion from here on queues a new one.
            m_refreshQueued = false;
            refresh();
        });
    }
}

void JobPage::onItemSelectionChanged(wxListEvent& event)
{
    refresh();
    event.Skip();
}
