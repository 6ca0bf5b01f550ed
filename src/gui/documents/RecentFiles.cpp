#include "gui/documents/RecentFiles.h"

#include <algorithm>

#include <wx/config.h>

#include "main/platform.h"
#include "main/utils.h"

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

std::vector<std::string> RecentFiles::read() const
{
    return split(toUtf8(m_config.Read(fromUtf8(configKey(m_list)), wxString())), ';');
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
        joined += (joined.empty() ? "" : ";") + each;
    }
    m_config.Write(fromUtf8(configKey(m_list)), fromUtf8(joined));
}

void RecentFiles::clear()
{
    m_config.Write(fromUtf8(configKey(m_list)), wxString());
}
