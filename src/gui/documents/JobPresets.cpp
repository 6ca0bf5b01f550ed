#include "gui/documents/JobPresets.h"

#include <dirent.h>
#include <sys/stat.h>

#include "gui/documents/Product.h"
#include "main/platform.h"

std::string presetFolderPath()
{
    return userDataDir() + "/job-presets";
}

bool ensurePresetFolder()
{
    return makeDirs(presetFolderPath(), 0700);
}

std::vector<std::string> findJobListFiles(const std::string& folder, bool recursive)
{
    std::vector<std::string> files;
    std::vector<std::string> folders;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return files;
    }
    const std::string ending = "." + jobListExtension();
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name[0] == '.') {
            continue;
        }
        const std::string path = folder + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) {
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            folders.push_back(path);
        } else if (name.size() > ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0 &&
                   isRegularFile(path)) {
            files.push_back(path);
        }
    }
    closedir(dir);
    if (recursive) {
        for (const std::string& sub : folders) {
            const std::vector<std::string> found = findJobListFiles(sub, true);
            files.insert(files.end(), found.begin(), found.end());
        }
    }
    return files;
}

std::vector<std::string> listPresetFiles()
{
    return findJobListFiles(presetFolderPath(), true);
}

std::string presetFile(const wxString& name)
{
    wxString file = name;
    for (wxUniChar forbidden : wxString("*?\\/:<>|\"")) {
        file.Replace(wxString(forbidden), " ");
    }
    file.Trim(true).Trim(false);
    while (file.StartsWith(".")) {
        file = file.Mid(1).Trim(false);
    }
    if (file.empty()) {
        return std::string();
    }
    return presetFolderPath() + "/" + toUtf8(file) + "." + jobListExtension();
}

wxString presetName(const std::string& path)
{
    const std::string name = path.substr(path.rfind('/') + 1);
    return fromUtf8(name.substr(0, name.rfind('.')));
}
