// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/JobsPanel.h"

#include <algorithm>

#include <wx/bmpbuttn.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/utils.h>
#include <wx/windowptr.h>
#include <wx/wupdlock.h>

#include "gui/controls/Headerbox.h"
#include "gui/documents/JobTypeIds.h"
#include "gui/jobs/JobPage.h"
#include "gui/jobs/JobPanel.h"
#include "gui/jobs/JobPresetManager.h"
#include "gui/controls/Listbook.h"
#include "gui/base/ThemeColours.h"
#include "main/platform.h"
#include "main/processor.h"
#include "main/processor_manager.h"
#include "gui/base/bitmaps.h"
#include "gui/base/ModalDialogs.h"
#include "main/utils.h"

// Shows the job list as a book of pages, one per job, and turns every change to it into queued
// events for the rest of the program. Movable jobs come first and pinned ones after them, so the
// number of movable jobs is also the index of the first pinned page; most index checks rest on
// this. Buttons, menu commands and file reads all add pages through one insertion routine, which
// keeps that order. The pages also yield the processing chain, headed by an initialization step
// the panel owns, and the descriptions from which job lists are written.
wxDEFINE_EVENT(EVT_JOB_ADDED, wxCommandEvent);
wxDEFINE_EVENT(EVT_JOB_REMOVED, wxCommandEvent);
wxDEFINE_EVENT(EVT_JOBS_CLEARED, wxCommandEvent);
wxDEFINE_EVENT(EVT_JOB_MOVED, wxCommandEvent);
wxDEFINE_EVENT(EVT_JOB_MOVED_UP, wxCommandEvent);
wxDEFINE_EVENT(EVT_JOB_MOVED_DOWN, wxCommandEvent);
wxDEFINE_EVENT(EVT_JOB_SELECTED, wxCommandEvent);
wxDEFINE_EVENT(EVT_JOB_CHANGED, wxCommandEvent);

JobsPanel::JobsPanel(wxWindow* parent, JobListHost* host, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER), m_host(host)
{
    // Owned by the panel and deleted in its destructor. It heads each chain from
    // collectProcessors, so such a chain must not be used after the panel is gone.
    m_initProcessor = new Processor();
    m_initProcessor->setName(toUtf8(_("Initialization")));
    setFixedColours(this, *colourBorder);

    // The book must exist before the placeholder and the add panel, which are children of its tab
    // list. updateHeader touches all four parts and therefore comes after them.
    createHeader();
    createJobBook();
    createPlaceholder();
    createAddPanel();

    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_header, 0, wxEXPAND);
    sizer->AddSpacer(dipToPixels(1, this));
    sizer->Add(m_book, 1, wxEXPAND);
    SetSizer(sizer);
    updateHeader();

    // The list belongs to the host, not to this panel. wxWidgets drops these bindings when the
    // panel is destroyed, since the receiving object is an event handler. Handlers bound later run
    // first, so binding here, before any page exists, places this panel's handlers after those of
    // the pages.
    wxListCtrl* list = getInputListView();
    list->Bind(wxEVT_LIST_ITEM_SELECTED, &JobsPanel::onInputSelectionChanged, this);
    list->Bind(wxEVT_LIST_ITEM_DESELECTED, &JobsPanel::onInputSelectionChanged, this);
    list->Bind(wxEVT_LIST_DELETE_ITEM, &JobsPanel::onInputRowsRemoved, this);
    list->Bind(wxEVT_LIST_DELETE_ALL_ITEMS, &JobsPanel::onInputRowsRemoved, this);
}

JobsPanel::~JobsPanel()
{
    delete m_initProcessor;
}

wxListCtrl* JobsPanel::getInputListView() const
{
    return m_host->getInputListView();
}

void JobsPanel::createHeader()
{
    // Kept without the count, so updateHeader can build "title (n)" afresh each time.
    m_title = _("Job List");
    m_header = new Headerbox(this, wxID_ANY, m_title);
    m_presetButton = new wxBitmapButton(m_header, wxID_ANY, loadResourceBitmap("bitmaps/job-preset-manager.png", this),
                                        wxDefaultPosition, FromDIP(wxSize(24, 24)), wxBORDER_NONE);
    m_presetButton->SetToolTip(_("Preset manager"));
    setFixedColours(m_presetButton, *colourBackgroundAlt);
    m_presetButton->Bind(wxEVT_BUTTON, &JobsPanel::onPresetManagerButton, this);

    // The title stays centred; the button sits at the right end.
    wxSizer* row = m_header->GetSizer();
    wxSizerItem* title = row->GetItem(m_header->getTitle());
    title->SetProportion(0);
    title->SetBorder(0);
    // The stretch on the left and the button group on the right both have proportion 1, with a gap
    // of 30 on either side of the title; they balance each other around it.
    row->InsertStretchSpacer(0);
    row->Insert(1, FromDIP(30), FromDIP(30));
    row->AddSpacer(FromDIP(30));
    wxBoxSizer* group = new wxBoxSizer(wxHORIZONTAL);
    group->AddStretchSpacer();
    group->Add(m_presetButton, 0, wxALIGN_CENTER_VERTICAL);
    row->Add(group, 1, wxEXPAND);
    row->AddSpacer(FromDIP(5));
}

void JobsPanel::createJobBook()
{
    m_book = new Listbook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBK_LEFT);
    const int size = dipToPixels(24, this);
    wxImageList* images = new wxImageList(size, size, false, 1);
    wxImageList* dimmed = new wxImageList(size, size, false, 1);
    // The icons arrive in type index order, and insertJobPage passes a page's type index as its
    // image number, so both image lists must be filled in this order.
    for (const std::string& path : jobTypeIcons24()) {
        const wxBitmap icon = loadBitmap(fromUtf8(path), wxBITMAP_TYPE_PNG, this);
        images->Add(icon);
        // An invalid bitmap is passed on as it is, since converting it to an image needs valid
        // data.
        dimmed->Add(icon.IsOk() ? wxBitmap(icon.ConvertToImage().ConvertToDisabled(255)) : icon);
    }
    // AssignImageList hands the list over to the book, which deletes it; with SetImageList it
    // would stay with the caller.
    m_book->AssignImageList(images);
    m_book->assignDimmedImageList(dimmed);

    m_book->Bind(EVT_LISTBOOK_PAGE_MOVED, &JobsPanel::onBookPageMoved, this);
    m_book->Bind(wxEVT_BOOKCTRL_PAGE_CHANGED, &JobsPanel::onBookPageChanged, this);
    m_book->Bind(EVT_LISTBOOK_TAB_RIGHT_CLICK, &JobsPanel::onJobContextMenu, this);
}

void JobsPanel::createPlaceholder()
{
    wxWindow* tabList = m_book->getTabList();
    m_placeholder = new wxPanel(tabList);
    wxStaticBitmap* picture =
        new wxStaticBitmap(m_placeholder, wxID_ANY, loadResourceBitmap("bitmaps/empty-jobs.png", this));
    wxStaticText* text = new wxStaticText(m_placeholder, wxID_ANY, _("Add Jobs"), wxDefaultPosition,
                                          wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
    wxFont font = text->GetFont().Bold();
    font.SetPointSize(11);
    text->SetFont(font);
    text->SetForegroundColour(wxColour(215, 215, 215));

    wxBoxSizer* group = new wxBoxSizer(wxVERTICAL);
    group->Add(picture, 0, wxALIGN_CENTER_HORIZONTAL);
    group->Add(text, 0, wxEXPAND | wxTOP, dipToPixels(10, this));
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->AddStretchSpacer();
    sizer->Add(group, 0, wxALIGN_CENTER_HORIZONTAL);
    sizer->AddStretchSpacer();
    m_placeholder->SetSizer(sizer);
    // Proportion 1 lets the placeholder fill the empty tab list, while the add panel, with 0,
    // takes only the height of its picture.
    tabList->GetSizer()->Add(m_placeholder, 1, wxEXPAND);

    // Mouse events do not travel up to the parent window, so the picture and the text need the
    // handler as well as the panel around them. The casts give the braced list a single element
    // type.
    for (wxWindow* window : {m_placeholder, static_cast<wxWindow*>(picture), static_cast<wxWindow*>(text)}) {
        window->Bind(wxEVT_LEFT_DOWN, &JobsPanel::onAddJobsClicked, this);
    }
}

void JobsPanel::createAddPanel()
{
    wxWindow* tabList = m_book->getTabList();
    m_addPanel = new wxPanel(tabList);
    wxStaticBitmap* picture =
        new wxStaticBitmap(m_addPanel, wxID_ANY, loadResourceBitmap("bitmaps/empty-add.png", this));
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(picture, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, dipToPixels(10, this));
    m_addPanel->SetSizer(sizer);
    tabList->GetSizer()->Add(m_addPanel, 0, wxEXPAND);

    for (wxWindow* window : {m_addPanel, static_cast<wxWindow*>(picture)}) {
        window->Bind(wxEVT_LEFT_DOWN, &JobsPanel::onAddJobsClicked, this);
    }
}

void JobsPanel::openPresetManager()
{
    wxWindowPtr<JobPresetManager> manager(new JobPresetManager(this));
    // The handler holds the only other reference: the dialog goes once it has closed.
    manager->ShowWindowModalThenDo([manager](int) {});
}

void JobsPanel::onPresetManagerButton(wxCommandEvent&)
{
    openPresetManager();
}

// The flag keeps notify from queuing events, and the two disabled handlers keep the panel's and
// the book's own handlers from reacting. It is a plain switch without a count: after two calls
// with false, a single call with true turns everything on again.
void JobsPanel::setNotificationsEnabled(bool enabled)
{
    m_notify = enabled;
    SetEvtHandlerEnabled(enabled);
    m_book->SetEvtHandlerEnabled(enabled);
}

int JobsPanel::getPageCount() const
{
    return static_cast<int>(m_book->GetPageCount());
}

// Counts movable jobs only. With three movable jobs and a pinned one, this gives 3 while
// getPageCount gives 4, and 3 is the index of the pinned page.
int JobsPanel::getJobCount() const
{
    return m_book->getUnpinnedPageCount();
}

// Does not check the range, so callers rule out wxNOT_FOUND first.
bool JobsPanel::isJobMovable(int index) const
{
    return !m_book->isPinnedPage(static_cast<size_t>(index));
}

bool JobsPanel::isSelectedJobPinned() const
{
    const int selection = getSelectedJob();
    return selection != wxNOT_FOUND && !isJobMovable(selection);
}

bool JobsPanel::canMoveSelectedJobUp() const
{
    const int selection = getSelectedJob();
    return selection != wxNOT_FOUND && selection != 0 && isJobMovable(selection);
}

bool JobsPanel::canMoveSelectedJobDown() const
{
    const int selection = getSelectedJob();
    // Needs no separate test for a pinned job, whose index is at least getJobCount. With three
    // movable jobs and one pinned, 0 and 1 can move down, 2 and 3 cannot.
    return selection != wxNOT_FOUND && selection < getJobCount() - 1;
}

JobTypeIndex JobsPanel::getJobType(int index) const
{
    const JobPage* page = getJobPage(index);
    // -1 lies outside the registry, so it matches no real type in the comparisons made with it.
    return page != nullptr ? page->getTypeIndex() : -1;
}

bool JobsPanel::hasJobType(JobTypeIndex type) const
{
    for (int i = 0; i < getPageCount(); ++i) {
        if (getJobType(i) == type) {
            return true;
        }
    }
    return false;
}

int JobsPanel::getSelectedJob() const
{
    return m_book->GetSelection();
}

JobPage* JobsPanel::getJobPage(int index) const
{
    if (index < 0 || index >= getPageCount()) {
        return nullptr;
    }
    // The cast holds because insertJobPage, the one place that adds pages to the book here,
    // accepts nothing but a JobPage.
    return static_cast<JobPage*>(m_book->GetPage(static_cast<size_t>(index)));
}

void JobsPanel::selectJob(int index)
{
    m_book->SetSelection(static_cast<size_t>(index));
}

bool JobsPanel::isFull() const
{
    return getPageCount() >= static_cast<int>(maxJobsInFile);
}

// Tells whether the list would still fit the limit after the read, without changing anything.
// Replacing drops the movable jobs from the sum but keeps the pinned ones, just as removeAllJobs
// does.
bool JobsPanel::canRead(const std::vector<JobDescription>& jobs, bool replace) const
{
    const int pinned = m_book->getPinnedPageCount();
    const int movable = (replace ? 0 : getJobCount()) + static_cast<int>(jobs.size());
    // A read list that ends with a job of the pinned type takes its place.
    const bool takesPinnedPlace =
        pinned > 0 && !jobs.empty() && jobs.back().typeId == jobTypeId(getJobType(getJobCount()));
    // With one pinned job and replace set, five read jobs count as 0 + 5 + 1 = 6, or as 5 when the
    // last of them has the pinned job's type.
    return movable + pinned - (takesPinnedPlace ? 1 : 0) <= static_cast<int>(maxJobsInFile);
}

wxString JobsPanel::fullListText()
{
    return documentErrorText(DocumentError::tooManyJobs, wxString());
}

// Returns true when the addition is refused, after telling the user. Pinned pages count towards
// the limit, and exactly reaching it is allowed.
bool JobsPanel::refuseWhenFull(int adding)
{
    if (getPageCount() + adding <= static_cast<int>(maxJobsInFile)) {
        return false;
    }
    wxMessageBox(fullListText(), _("Error"), wxOK | wxICON_ERROR | wxCENTRE, this);
    return true;
}

// The single way into the book for new, cloned and read jobs. On false the page has not been taken
// over and the caller must destroy it; on true it belongs to the book.
bool JobsPanel::insertJobPage(int index, JobPage* page, const wxString& text, bool select)
{
    // The pinned output job stays last whatever the caller asks.
    const int at = std::max(0, std::min(index, getJobCount()));
    // Read before the insertion, because the book shifts its selection while inserting.
    const int selection = getSelectedJob();
    if (!m_book->InsertPage(static_cast<size_t>(at), page, text, select, page->getTypeIndex())) {
        return false;
    }
    page->Bind(EVT_JOB_PAGE_CHANGED, &JobsPanel::onJobPageChanged, this);
    // With page 2 selected, inserting at 1 makes the same page number 3, and inserting at 2 does
    // so too, hence the "at or before" comparison.
    if (!select && selection != wxNOT_FOUND && at <= selection) {
        // The book has moved its selection along with the selected page,
        // silently; the index the job list reports has changed all the same.
        notify(EVT_JOB_SELECTED);
    }
    // While a read adds its jobs, the panel is laid out once at the end.
    if (!m_book->isLayoutDeferred()) {
        Layout();
        updateHeader();
    }
    notify(EVT_JOB_ADDED);
    return true;
}

bool JobsPanel::insertNewJob(int index, JobTypeIndex type, bool select)
{
    // Tested before the page is built, so a refusal leaves nothing to clean up. An invalid type is
    // refused without a message; a full list shows one.
    if (type < 0 || type >= jobTypeCount || refuseWhenFull(1)) {
        return false;
    }
    JobPage* page = new JobPage(m_book->getPageArea(), this, type);
    // A page that got no global panel is destroyed before it can reach the book.
    if (!page->hasGlobalPanel()) {
        page->Destroy();
        return false;
    }
    if (!insertJobPage(index, page, page->getDisplayName(), select)) {
        page->Destroy();
        return false;
    }
    return true;
}

// Checks the room for the whole batch first, so a list that cannot hold all of it gets none. After
// that, a type that fails is passed over and the rest still go in; the result is the number really
// added.
int JobsPanel::insertNewJobs(int index, const std::vector<JobTypeIndex>& types, bool select)
{
    if (refuseWhenFull(static_cast<int>(types.size()))) {
        return 0;
    }
    int added = 0;
    int last = wxNOT_FOUND;
    for (JobTypeIndex type : types) {
        // Only successes advance the position, so the given order is kept without gaps. Starting
        // at 1 with three types, they land at 1, 2 and 3; if the second fails, the third lands at
        // 2.
        const int at = std::min(index + added, getJobCount());
        // Added unselected, so that the selection changes once at the end, to the last job added,
        // and not at every step.
        if (insertNewJob(at, type, false)) {
            last = at;
            ++added;
        }
    }
    if (select && last != wxNOT_FOUND) {
        selectJob(last);
    }
    return added;
}

bool JobsPanel::appendNewJob(JobTypeIndex type, bool select)
{
    return insertNewJob(getJobCount(), type, select);
}

bool JobsPanel::appendJobPage(JobPage* page, const wxString& text, bool select)
{
    // The end here is the end of the movable jobs, which lies in front of a pinned one.
    return insertJobPage(getJobCount(), page, text, select);
}

bool JobsPanel::cloneJob(int index, bool select)
{
    JobPage* page = getJobPage(index);
    // The page is looked up before the limit is checked, so a bad index fails without a message
    // about a full list.
    if (page == nullptr || refuseWhenFull(1)) {
        return false;
    }
    JobPage* copy = page->clone();
    // A clone of the pinned job goes in front of it (insertJobPage keeps it out of the pinned area).
    if (!insertJobPage(index + 1, copy, page->getDisplayName(), select)) {
        copy->Destroy();
        return false;
    }
    return true;
}

bool JobsPanel::cloneSelectedJob(bool select)
{
    const int selection = getSelectedJob();
    return selection != wxNOT_FOUND && cloneJob(selection, select);
}

bool JobsPanel::moveJobUp(int index)
{
    // Job 0 has nowhere to go, and a pinned job must not pass into the movable ones.
    if (index <= 0 || index >= getPageCount() || !isJobMovable(index)) {
        return false;
    }
    m_book->movePage(static_cast<size_t>(index), static_cast<size_t>(index - 1));
    notify(EVT_JOB_MOVED_UP);
    return true;
}

bool JobsPanel::moveJobDown(int index)
{
    // The last movable job stops here too, since moving it down would carry it past the pinned
    // one.
    if (index < 0 || index >= getJobCount() - 1) {
        return false;
    }
    m_book->movePage(static_cast<size_t>(index), static_cast<size_t>(index + 1));
    notify(EVT_JOB_MOVED_DOWN);
    return true;
}

bool JobsPanel::moveSelectedJobUp()
{
    const int selection = getSelectedJob();
    return selection != wxNOT_FOUND && moveJobUp(selection);
}

bool JobsPanel::moveSelectedJobDown()
{
    const int selection = getSelectedJob();
    return selection != wxNOT_FOUND && moveJobDown(selection);
}

void JobsPanel::resetJob(int index)
{
    JobPage* page = getJobPage(index);
    // An index without a page is ignored, which lets resetSelectedJob pass wxNOT_FOUND straight
    // through.
    if (page != nullptr) {
        page->reset();
    }
}

void JobsPanel::resetSelectedJob()
{
    resetJob(getSelectedJob());
}

void JobsPanel::resetAllJobs()
{
    // Goes by the page count, so pinned jobs are reset as well.
    for (int i = 0; i < getPageCount(); ++i) {
        resetJob(i);
    }
}

bool JobsPanel::removeJob(int index)
{
    // Compared with the page count, so a pinned job can be removed through here; ensurePinnedJob
    // relies on that.
    if (index < 0 || index >= getPageCount()) {
        return false;
    }
    const bool removed = m_book->DeletePage(static_cast<size_t>(index));
    // Once no movable job is left, updateHeader hides the tab panel, so the selection is given up
    // as well, even if a pinned page remains.
    if (getJobCount() == 0) {
        m_book->SetSelection(static_cast<size_t>(wxNOT_FOUND));
    }
    updateHeader();
    notify(EVT_JOB_REMOVED);
    return removed;
}

bool JobsPanel::removeSelectedJob()
{
    const int selection = getSelectedJob();
    return selection != wxNOT_FOUND && removeJob(selection);
}

bool JobsPanel::removeAllJobs()
{
    // Pinned jobs stay, so the book may still hold a page after this.
    const bool removed = m_book->deleteUnpinnedPages();
    updateHeader();
    notify(EVT_JOBS_CLEARED);
    return removed;
}

// Makes sure the list ends with a pinned job. If the last movable job already has the type, it is
// pinned in place of the old pinned one and so keeps its settings; otherwise a new job is appended
// and pinned, but only when none is pinned yet. A pinned job is left alone when the last movable
// job is of another type.
void JobsPanel::ensurePinnedJob(JobTypeIndex type)
{
    const int movable = getJobCount();
    const int pinned = m_book->getPinnedPageCount();
    if (movable > 0 && getJobType(movable - 1) == type) {
        if (pinned > 0) {
            // Removes the last page before the new one is pinned. With three movable jobs and one
            // pinned, page 3 goes and page 2 becomes the pinned job.
            removeJob(movable + pinned - 1);
        }
        m_book->setPagePinned(static_cast<size_t>(movable - 1), true);
        updateHeader();
        return;
    }
    if (pinned == 0) {
        if (appendNewJob(type, false)) {
            // With nothing pinned, the appended page sits at the old count of movable jobs, so
            // that number is its index.
            m_book->setPagePinned(static_cast<size_t>(movable), true);
        }
        updateHeader();
    }
}

// Brings everything that depends on the number of movable jobs up to date; whatever adds, removes
// or pins a job must end with it. The placeholder and the add panel take turns: the first shows
// for an empty list, the second otherwise. Three movable jobs and a pinned one are shown as "(3)".
void JobsPanel::updateHeader()
{
    const int jobs = getJobCount();
    m_header->SetLabel(jobs == 0 ? m_title : m_title + wxString::Format(" (%d)", jobs));
    m_placeholder->Show(jobs == 0);
    m_addPanel->Show(jobs > 0);
    m_book->getTabPanel()->Show(jobs > 0);
    // Showing and hiding children does not move the others, so the tab list's virtual size and the
    // layouts are worked out again here.
    m_book->getTabList()->FitInside();
    m_book->getTabList()->Layout();
    Layout();
}

void JobsPanel::updateTabStates()
{
    for (int i = 0; i < getPageCount(); ++i) {
        dimTab(i);
    }
}

void JobsPanel::dimTab(int index)
{
    const JobPanel* shown = getJobPage(index)->getShownPanel();
    // A page that shows no panel is not dimmed; only a shown panel that is disabled dims its tab.
    m_book->setTabDimmed(static_cast<size_t>(index), shown != nullptr && !shown->isEnabled());
}

std::vector<Processor*> JobsPanel::collectProcessors(int imageIndex)
{
    // The initialization step takes position 0 and the pages follow in list order, pinned ones
    // included. getSelectedJobStart counts on this arrangement.
    std::vector<Processor*> chain = {m_initProcessor};
    const int count = getPageCount();
    for (int k = 0; k < count; ++k) {
        const std::string prefix = toUtf8(wxString::Format(_("Job %d/%d"), k + 1, count));
        for (Processor* processor : getJobPage(k)->getProcessors(imageIndex)) {
            processor->setName(prefix + ": " + processor->name());
            chain.push_back(processor);
        }
    }
    return chain;
}

void JobsPanel::fillProcessorManager(ProcessorManager* manager, int imageIndex)
{
    // Emptied first, so that filling the manager again does not append a second chain to the old
    // one.
    manager->clearProcessors();
    for (Processor* processor : collectProcessors(imageIndex)) {
        manager->addProcessor(processor);
    }
}

int JobsPanel::getSelectedJobStart()
{
    const int selection = getSelectedJob();
    if (selection == wxNOT_FOUND) {
        return 0;
    }
    // Starts at 1 to step over the initialization processor. If the jobs before the selected one
    // have one and two processors, the selected job starts at 1 + 1 + 2 = 4.
    int start = 1;
    for (int i = 0; i < selection; ++i) {
        start += static_cast<int>(getJobPage(i)->getProcessors(-1).size());
    }
    return start;
}

int JobsPanel::getSelectedJobProcessorCount()
{
    const int selection = getSelectedJob();
    return selection == wxNOT_FOUND ? 0 : static_cast<int>(getJobPage(selection)->getProcessors(-1).size());
}

std::vector<JobDescription> JobsPanel::describeJobs()
{
    std::vector<JobDescription> jobs;
    const int selection = getSelectedJob();
    for (int i = 0; i < getPageCount(); ++i) {
        jobs.push_back(getJobPage(i)->describe());
        // With nothing selected the selection is -1, so no description is marked.
        jobs.back().selected = i == selection;
    }
    return jobs;
}

bool JobsPanel::writeJobList(wxOutputStream& out, int imageIndex)
{
    wxBusyCursor busy;
    // The leading colons pick the free function; without them the name would mean this member,
    // which takes other arguments.
    return ::writeJobList(out, describeJobs(), imageIndex);
}

bool JobsPanel::writeJobListFile(const std::string& path, int imageIndex, std::string* error)
{
    wxBusyCursor busy;
    return saveJobListFile(path, describeJobs(), imageIndex, error);
}

bool JobsPanel::readJobList(wxInputStream& in, bool replace)
{
    wxBusyCursor busy;
    wxLogNull quiet;
    std::vector<JobDescription> jobs;
    // False both when the text cannot be read and when no job came out of it. The selection stored
    // in the list is not restored here, as the last argument shows. Log messages raised meanwhile
    // are dropped by wxLogNull.
    return ::readJobList(in, jobs) && applyReadJobs(jobs, replace, false) > 0;
}

bool JobsPanel::readJobListFile(const std::string& path, bool replace)
{
    wxBusyCursor busy;
    wxLogNull quiet;
    std::vector<JobDescription> jobs;
    return loadJobListFile(path, jobs) && applyReadJobs(jobs, replace, false) > 0;
}

void JobsPanel::writeJobsXml(wxXmlNode* jobsElement)
{
    writeJobsElement(jobsElement, describeJobs());
}

bool JobsPanel::readJobsXml(const wxXmlNode* jobsElement)
{
    wxBusyCursor busy;
    wxLogNull quiet;
    std::vector<JobDescription> jobs;
    const size_t imageCount = static_cast<size_t>(getInputListView()->GetItemCount());
    // canRead is asked here as well as in applyReadJobs, whose 0 could mean either "too many" or
    // "none added". This way a list that does not fit is reported as a failure, while an element
    // without jobs counts as read.
    if (!readJobsElement(jobsElement, imageCount, jobs) || !canRead(jobs, false)) {
        return false;
    }
    // Added to the jobs already present, with the stored selection restored, unlike the other two
    // readers.
    applyReadJobs(jobs, false, true);
    return true;
}

int JobsPanel::applyReadJobs(const std::vector<JobDescription>& jobs, bool replace, bool restoreSelection)
{
    // Decided before anything is removed, so a list that is too long leaves the present jobs in
    // place even when replacing.
    if (!canRead(jobs, replace)) {
        return 0;
    }
    // Holds back repainting until the function returns, so the user does not see the list emptied
    // and refilled job by job.
    wxWindowUpdateLocker frozen(this);
    if (replace) {
        removeAllJobs();
    }
    int added = 0;
    int selected = wxNOT_FOUND;
    {
        // The extra braces end the deferral before the final Layout and updateHeader. While it
        // lasts, insertJobPage leaves both out, which saves a full layout for every job.
        const Listbook::DeferredLayout tabs(m_book);
        for (const JobDescription& job : jobs) {
            JobPage* page = nullptr;
            // A job whose page cannot be created is passed over and the others are still read.
            if (!createJobPage(page, m_book->getPageArea(), this, job.typeId)) {
                continue;
            }
            // Done before the page joins the book, so getDisplayName is asked of a page that
            // already holds the job's values.
            page->apply(job);
            if (!appendJobPage(page, page->getDisplayName(), false)) {
                page->Destroy();
                continue;
            }
            ++added;
            if (job.selected) {
                // The job just appended is the last movable one. Using its real position allows
                // for jobs passed over: if the second of three fails in an empty list, the third
                // is selected as 1.
                selected = getJobCount() - 1;
            }
        }
    }
    Layout();
    updateHeader();
    if (restoreSelection && selected != wxNOT_FOUND) {
        selectJob(selected);
    }
    return added;
}

std::unique_ptr<wxMenu> JobsPanel::createContextMenu(int tab)
{
    std::unique_ptr<wxMenu> menu(new wxMenu);
    menu->Append(ID_ADD_JOBS_ABOVE, _("Add job(s) above"));
    menu->Append(ID_ADD_JOBS_BELOW, _("Add job(s) below"));
    menu->Append(ID_CLONE_JOB, _("Clone job"));
    menu->AppendSeparator();
    menu->Append(ID_MOVE_UP_JOB, _("Move up job"));
    menu->Append(ID_MOVE_DOWN_JOB, _("Move down job"));
    menu->AppendSeparator();
    menu->Append(ID_RESET_JOB, _("Reset job"));
    menu->Append(ID_REMOVE_JOB, _("Remove job"));
    // The same limits that moveJobUp and moveJobDown enforce, shown as greyed entries. The
    // remaining commands stay available for a pinned job too.
    menu->Enable(ID_MOVE_UP_JOB, tab != 0 && isJobMovable(tab));
    menu->Enable(ID_MOVE_DOWN_JOB, tab < getJobCount() - 1);
    return menu;
}

void JobsPanel::runContextCommand(int tab, int id)
{
    // Read before the command runs, since the command may change the selection. Added or cloned
    // jobs are selected only when the clicked tab was the selected one, so working on another tab
    // leaves the user's page in view.
    const bool wasSelected = tab == getSelectedJob();
    // Jobs added at the pinned tab go in front of it, so it stays last.
    const int below = isJobMovable(tab) ? tab + 1 : tab;
    switch (id) {
    case ID_REMOVE_JOB:
        removeJob(tab);
        break;
    case ID_RESET_JOB:
        resetJob(tab);
        break;
    case ID_CLONE_JOB:
        cloneJob(tab, wasSelected);
        break;
    case ID_MOVE_UP_JOB:
        moveJobUp(tab);
        break;
    case ID_MOVE_DOWN_JOB:
        moveJobDown(tab);
        break;
    case ID_ADD_JOBS_ABOVE:
        // Inserting at the clicked tab's own index pushes that tab down, which puts the new jobs
        // above it.
        m_host->addJobs(tab, wasSelected);
        break;
    case ID_ADD_JOBS_BELOW:
        m_host->addJobs(below, wasSelected);
        break;
    default:
        break;
    }
}

void JobsPanel::notify(wxEventType type)
{
    if (!m_notify) {
        return;
    }
    wxCommandEvent event(type, GetId());
    event.SetEventObject(this);
    // Queued rather than handled at once, so receivers run after the current change is complete
    // and see the final list. The event carries no index; they have to ask the panel for the
    // present state.
    GetEventHandler()->AddPendingEvent(event);
}

void JobsPanel::onBookPageChanged(wxBookCtrlEvent& event)
{
    notify(EVT_JOB_SELECTED);
    // Skipping lets other handlers of the book's event still receive it.
    event.Skip();
}

void JobsPanel::onBookPageMoved(wxBookCtrlEvent& event)
{
    notify(EVT_JOB_MOVED);
    event.Skip();
}

void JobsPanel::onJobContextMenu(wxBookCtrlEvent& event)
{
    const int tab = event.GetSelection();
    std::unique_ptr<wxMenu> menu = createContextMenu(tab);
    // The handler remembers the tab's index, not its page. It is bound to the menu itself, so it
    // disappears together with the menu.
    menu->Bind(wxEVT_MENU, [this, tab](wxCommandEvent& command) { runContextCommand(tab, command.GetId()); });
    ModalDialogs::popUpMenu(this, menu.get());
}

void JobsPanel::onJobPageChanged(wxCommandEvent& event)
{
    notify(EVT_JOB_CHANGED);
    // The event names the page, not its position, which may have changed since the page was added.
    // A page that is no longer in the book is not found and has no tab to dim.
    const int index = m_book->FindPage(dynamic_cast<wxWindow*>(event.GetEventObject()));
    if (index != wxNOT_FOUND) {
        dimTab(index);
    }
    event.Skip();
}

void JobsPanel::onInputSelectionChanged(wxListEvent& event)
{
    // The pages bound the same event later, so their handlers have run:
    // each shows the panel of the new image already.
    updateTabStates();
    event.Skip();
}

void JobsPanel::onInputRowsRemoved(wxListEvent& event)
{
    // The pages follow a removed row once the removal is over; so do the tabs.
    CallAfter(&JobsPanel::updateTabStates);
    event.Skip();
}

void JobsPanel::onAddJobsClicked(wxMouseEvent&)
{
    // Clicking the empty list or the add picture adds after the last movable job, in front of a
    // pinned one.
    m_host->addJobs(getJobCount(), true);
}
