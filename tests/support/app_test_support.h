// SPDX-License-Identifier: GPL-3.0-or-later
// What the tests of the application object and its main windows share:
// main windows made by the application object and destroyed after the test,
// small input photos, the queue and job list as plain values, and a stand-in
// for the desktop's opener.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <wx/config.h>
#include <wx/filename.h>
#include <wx/listctrl.h>

#include "GuiApp.h"
#include "gui/base/CommandIds.h"
#include "gui/queue/InputPanel.h"
#include "gui/jobs/JobPage.h"
#include "gui/jobs/JobPanel.h"
#include "gui/shell/MainFrame.h"
#include "main/platform.h"
#include "support/fixtures.h"
#include "support/run_support.h"

// Destroys, when it goes, every main window the application object still lists.
class FramesCleanup
{
public:
    FramesCleanup()
    {
        wxConfigBase::Get()->DeleteEntry("/RecentWorkspaces");
        wxConfigBase::Get()->DeleteEntry("/RecentJobLists");
    }
    ~FramesCleanup()
    {
        for (MainFrame* frame : wxGetApp().getFrames()) {
            delete frame;
        }
        pumpFor(std::chrono::milliseconds(20));
    }
};

// A stand-in for the desktop's opener (xdg-open), first on the search path
// while it lives: it writes down what it was given.
class FakeOpener
{
public:
    explicit FakeOpener(const TempDir& dir) : m_opened(dir.file("opened")), m_oldPath(wxGetenv("PATH"))
    {
        const std::string bin = dir.file("bin");
        makeDirs(bin, 0755);
        writeTextFile(bin + "/xdg-open", "#!/bin/sh\necho \"$@\" > '" + m_opened + "'\n");
        chmod((bin + "/xdg-open").c_str(), 0755);
        wxSetEnv("PATH", fromUtf8(bin) + ":" + m_oldPath);
    }
    ~FakeOpener() { wxSetEnv("PATH", m_oldPath); }
    FakeOpener(const FakeOpener&) = delete;
    FakeOpener& operator=(const FakeOpener&) = delete;

    // What the next call is given, its line ended; empty when none came.
    std::string nextCall(const std::function<void()>& call)
    {
        std::remove(m_opened.c_str());
        call();
        if (!pumpUntil([this] { return fileExists(m_opened) && !readFile(m_opened).empty(); },
                       std::chrono::seconds(10))) {
            return std::string();
        }
        return readFile(m_opened);
    }

private:
    std::string m_opened;
    wxString m_oldPath;
};

inline std::string writePhoto(const TempDir& dir, const std::string& name, size_t width = 24, size_t height = 16)
{
    const std::string path = dir.file(name);
    gradientImage(width, height).write(path);
    setModificationAge(path, std::chrono::hours(1));
    return path;
}

inline std::vector<std::string> queuePaths(MainFrame* frame)
{
    std::vector<std::string> paths;
    InputPanel* queue = frame->getInputPanel();
    for (int row = 0; row < queue->getImageCount(); ++row) {
        paths.push_back(toUtf8(queue->getImageFile(row)->GetFullPath()));
    }
    return paths;
}

inline std::vector<std::string> jobTypes(MainFrame* frame)
{
    std::vector<std::string> types;
    for (const JobDescription& job : frame->getJobsPanel()->describeJobs()) {
        types.push_back(job.typeId);
    }
    return types;
}

inline void setJobSetting(JobPanel* panel, const std::string& key, const wxString& value)
{
    JobSettings settings;
    settings.add(key, value);
    panel->setSettings(settings);
}

inline wxString jobSetting(MainFrame* frame, int job, const std::string& key)
{
    const std::vector<JobDescription> jobs = frame->getJobsPanel()->describeJobs();
    const wxString* value = jobs.at(static_cast<size_t>(job)).settings.find(key);
    return value != nullptr ? *value : wxString();
}

inline wxArrayString pathArray(const std::vector<std::string>& paths)
{
    wxArrayString array;
    for (const std::string& path : paths) {
        array.Add(fromUtf8(path));
    }
    return array;
}
