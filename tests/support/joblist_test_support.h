// SPDX-License-Identifier: GPL-3.0-or-later
// A shown workspace stand-in for the job list: a plain list view as the
// input queue, a job list beside it, and a count of every job-list event
// that reaches the window.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/xml/xml.h>

#include "gui/jobs/JobPage.h"
#include "gui/jobs/JobPanel.h"
#include "gui/jobs/JobRegistry.h"
#include "gui/jobs/JobsPanel.h"
#include "gui/controls/Listbook.h"
#include "support/control_test_support.h"
#include "support/fixtures.h"
#include "support/panel_test_support.h"

// A job type id and settings for its job.
typedef std::pair<const char*, std::vector<std::pair<const char*, wxString>>> JobSettingsRow;

const JobTypeIndex outputType = 41;
const JobTypeIndex brightnessType = 23;
const JobTypeIndex resizeType = 10;
const JobTypeIndex negateType = 17;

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

    bool saveJobListFile(const std::string& path, bool addToRecent) override
    {
        m_jobListFiles.push_back({path, addToRecent});
        return m_jobs->writeJobListFile(path, -1);
    }
    bool loadJobListFile(const std::string& path, bool addToRecent) override
    {
        m_jobListFiles.push_back({path, addToRecent});
        // As the window's import: the list replaced, the output job pinned again.
        const bool read = m_jobs->readJobListFile(path, true);
        if (read) {
            m_jobs->ensurePinnedJob(outputType);
        }
        return read;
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
    // Each job-list file saved or loaded, with its add-to-recent flag.
    std::vector<std::pair<std::string, bool>> m_jobListFiles;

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

    // Appends a job of each row's type with the row's settings to a started
    // workspace, then checks that a job-list file and a workspace's jobs
    // element of the list read back as the same jobs with the same settings.
    void expectJobsToRoundTrip(const std::vector<JobSettingsRow>& jobs)
    {
        startWorkspace();
        for (const auto& job : jobs) {
            ASSERT_TRUE(m_jobs->appendNewJob(findJobType(job.first), false)) << job.first;
            JobPanel* panel = m_jobs->getJobPage(m_jobs->getPageCount() - 2)->getGlobalPanel();
            JobSettings settings;
            for (const auto& entry : job.second) {
                settings.add(entry.first, entry.second);
            }
            panel->setSettings(settings);
            for (const auto& entry : settings) {
                EXPECT_EQ(*settingsOf(panel).find(entry.first), entry.second) << job.first << " " << entry.first;
            }
        }
        pumpEvents();
        const std::vector<JobDescription> before = m_jobs->describeJobs();
        ASSERT_EQ(before.size(), jobs.size() + 1);

        TempDir folder;
        const std::string path = folder.file("jobs.qrj");
        ASSERT_TRUE(m_jobs->writeJobListFile(path, -1));
        wxXmlNode element(wxXML_ELEMENT_NODE, "jobs");
        m_jobs->writeJobsXml(&element);

        JobListFrame* fromFile = new JobListFrame;
        JobListFrame* fromWorkspace = new JobListFrame;
        for (JobListFrame* frame : {fromFile, fromWorkspace}) {
            frame->Show();
            frame->jobs()->setNotificationsEnabled(false);
            frame->jobs()->ensurePinnedJob(outputType);
            frame->jobs()->setNotificationsEnabled(true);
        }
        pumpEvents();
        ASSERT_TRUE(fromFile->jobs()->readJobListFile(path));
        ASSERT_TRUE(fromWorkspace->jobs()->readJobsXml(&element));
        for (JobListFrame* frame : {fromFile, fromWorkspace}) {
            frame->jobs()->ensurePinnedJob(outputType);
            const std::vector<JobDescription> after = frame->jobs()->describeJobs();
            ASSERT_EQ(after.size(), before.size());
            for (size_t i = 0; i < before.size(); ++i) {
                EXPECT_EQ(after[i].typeId, before[i].typeId) << i;
                EXPECT_EQ(after[i].settings, before[i].settings) << before[i].typeId;
            }
            frame->Destroy();
        }
    }

    JobListFrame* m_frame = nullptr;
    JobsPanel* m_jobs = nullptr;
};
