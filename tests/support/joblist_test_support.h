// A shown workspace stand-in for the job list: a plain list view as the
// input queue, a job list beside it, and a count of every job-list event
// that reaches the window.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

#include "gui/jobs/JobPage.h"
#include "gui/jobs/JobPanel.h"
#include "gui/jobs/JobsPanel.h"
#include "gui/controls/Listbook.h"
#include "support/control_test_support.h"
#include "support/panel_test_support.h"

const JobTypeIndex outputType = 41;
const JobTypeIndex brightnessType = 23;
const JobTypeIndex resizeType = 10;
// A type whose settings panel is still the interim one ("negate").
const JobTypeIndex interimType = 17;

class JobListFrame : public wxFrame, public JobListHost
{
public:
    JobListFrame() : wxFrame(nullptr, wxID_ANY, "job list under test", wxPoint(0, 0), wxSize(900, 700))
    {
        m_list = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxSize(200, -1), wxLC_REPORT | wxLC_SINGLE_SEL);
        m_list->AppendColumn("Input filename");
        m_jobs = new JobsPanel(this, this);
        wxBoxSizer* sizer = new wxBoxSizer(wxHORIZONTAL);
        sizer->Add(m_list, 0, wxEXPAND);
        sizer->Add(m_jobs, 1, wxEXPAND);
        SetSizer(sizer);
        for (const wxEventTypeTag<wxCommandEvent>& type : {EVT_JOB_ADDED, EVT_JOB_REMOVED, EVT_JOBS_CLEARED, EVT_JOB_MOVED, EVT_JOB_MOVED_UP,
                                 EVT_JOB_MOVED_DOWN, EVT_JOB_SELECTED, EVT_JOB_CHANGED, EVT_JOB_PAGE_CHANGED}) {
            Bind(type, [this](wxCommandEvent& event) {
                ++m_events[event.GetEventType()];
                event.Skip();
            });
        }
    }

    wxListCtrl* getInputListView() const override { return m_list; }

    int addJobs(int index, bool select) override
    {
        m_addCalls.push_back({index, select});
        return m_jobs->insertNewJobs(index, m_typesToAdd, select);
    }

    JobsPanel* jobs() const { return m_jobs; }
    wxListCtrl* list() const { return m_list; }

    void addImages(int count)
    {
        for (int i = 0; i < count; ++i) {
            m_list->InsertItem(m_list->GetItemCount(), wxString::Format("image%d.jpg", m_list->GetItemCount()));
        }
    }

    void selectImage(long row) { m_list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED); }
    void deselectImage(long row) { m_list->SetItemState(row, 0, wxLIST_STATE_SELECTED); }

    // The events seen since the last call, pending ones delivered first.
    std::map<wxEventType, int> takeEvents()
    {
        pumpEvents();
        std::map<wxEventType, int> events;
        events.swap(m_events);
        return events;
    }

    std::vector<JobTypeIndex> m_typesToAdd;
    std::vector<std::pair<int, bool>> m_addCalls;

private:
    wxListCtrl* m_list;
    JobsPanel* m_jobs;
    std::map<wxEventType, int> m_events;
};

class JobListTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = new JobListFrame;
        m_frame->Show();
        m_jobs = m_frame->jobs();
        pumpEvents();
    }

    void TearDown() override
    {
        m_frame->Destroy();
        pumpEvents(10);
    }

    // The job types of the pages, pinned ones included, in page order.
    std::vector<JobTypeIndex> types() const
    {
        std::vector<JobTypeIndex> result;
        for (int i = 0; i < m_jobs->getPageCount(); ++i) {
            result.push_back(m_jobs->getJobType(i));
        }
        return result;
    }

    // A workspace as it starts: the output job pinned, nothing else.
    void startWorkspace()
    {
        m_jobs->setNotificationsEnabled(false);
        m_jobs->ensurePinnedJob(outputType);
        m_jobs->setNotificationsEnabled(true);
        m_frame->takeEvents();
    }

    JobListFrame* m_frame = nullptr;
    JobsPanel* m_jobs = nullptr;
};
