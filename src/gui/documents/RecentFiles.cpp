// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/documents/RecentFiles.h"

#include <algorithm>

#include <wx/config.h>

#include "main/platform.h"

RecentFiles::RecentFiles(wxConfigBase& config, RecentList list) : m_config(config), m_list(list) {}

std::string RecentFiles::configKey(RecentList list)
{
    switch (list) {
    case RecentList::Workspaces:
        return "/RecentWorkspaces";
    case RecentList::JobLists:
        return "/RecentJobLists";
    }
    return std::string();
}

// A path may hold the separator itself: in the stored value a backslash keeps
// the character after it within the path (\; stands for a ";" of the path,
// \\ for a backslash). Paths without either are stored as they are, so a
// list stored before escapes existed reads as it always did.
std::vector<std::string> RecentFiles::read() const
{
    const std::string stored = toUtf8(m_config.Read(fromUtf8(configKey(m_list)), wxString()));
    std::vector<std::string> paths;
    std::string path;
    for (size_t i = 0; i < stored.size(); ++i) {
        const bool escaped = stored[i] == '\\' && i + 1 < stored.size() && (stored[i + 1] == ';' || stored[i + 1] == '\\');
        if (escaped) {
            path += stored[++i];
        } else if (stored[i] != ';') {
            path += stored[i];
        } else if (!path.empty()) {
            paths.push_back(path);
            path.clear();
        }
    }
    if (!path.empty()) {
        paths.push_back(path);
    }
    return paths;
}

void RecentFiles::add(const std::string& path)
{
    std::vector<std::string> paths = read();
    const auto found = std::find(paths.begin(), paths.end(), path);
    if (found != paths.end()) {
        paths.erase(found);
    }
    paths.insert(paths.begin(), path);
    if (paths.size() > maxRecentFiles) {
        paths.resize(maxRecentFiles);
    }
    std::string joined;
    for (const std::string& each : paths) {
        joined += joined.empty() ? "" : ";";
        for (char c : each) {
            if (c == ';' || c == '\\') {
                joined += '\\';
            }
            joined += c;
        }
    }
    m_config.Write(fromUtf8(configKey(m_list)), fromUtf8(joined));
}

void RecentFiles::clear()
{
    m_config.Write(fromUtf8(configKey(m_list)), wxString());
}
