// SPDX-License-Identifier: GPL-3.0-or-later
// The two lists of recently used files, kept in the configuration and shared
// by every window: the paths joined by ";" (a ";" or a backslash within a
// path kept whole by a backslash before it), newest first, each path once
// (compared exactly), at most maxRecentFiles of them.
#pragma once

#include <string>
#include <vector>

class wxConfigBase;

enum class RecentList
{
    Workspaces = 0,
    JobLists = 1
};

class RecentFiles
{
public:
    static constexpr size_t maxRecentFiles = 20;

    RecentFiles(wxConfigBase& config, RecentList list);

    // "/RecentWorkspaces" or "/RecentJobLists".
    static std::string configKey(RecentList list);

    // As stored, empty entries dropped.
    std::vector<std::string> read() const;
    // Moves the path to the front, adding it when it is not listed.
    void add(const std::string& path);
    void clear();

private:
    wxConfigBase& m_config;
    RecentList m_list;
};
