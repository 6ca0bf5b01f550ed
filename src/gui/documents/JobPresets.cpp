// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/documents/JobPresets.h"

#include "gui/documents/Product.h"
#include "main/platform.h"
#include "main/utils.h"

// Turns preset names into file paths and back, and finds the files that make up the preset list.
// Saving goes from a typed name through presetFile, which only builds a path, so
// ensurePresetFolder has to run before the file is written. Listing walks the folder for files
// with the job-list extension, and presetName gives the text to show for each.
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
    std::vector<std::string> found;
    // The dot belongs to the ending, so a file called "listqrj" does not match.
    const std::string ending = "." + jobListExtension();
    walkFolder(folder, recursive, [&](const std::string&, const std::vector<std::string>& files) {
        // A name that is the ending alone is hidden, so never listed.
        for (const std::string& path : files) {
            // The ending alone is not enough: a folder may be called "old.qrj" too.
            if (endsWith(path, ending) && isRegularFile(path)) {
                found.push_back(path);
            }
        }
        return true;
    });
    return found;
}

std::vector<std::string> listPresetFiles()
{
    return findJobListFiles(presetFolderPath(), true);
}

std::string presetFile(const wxString& name)
{
    wxString file = name;
    // Slashes go as well, so a name cannot lead into another folder. Different names can meet in
    // one file: "a:b" and "a?b" both become "a b".
    for (wxUniChar forbidden : wxString("*?\\/:<>|\"")) {
        file.Replace(wxString(forbidden), " ");
    }
    file.Trim(true).Trim(false);
    // White space is cut again after each dot, since it may hide another: ". .x" becomes ".x",
    // then "x".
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
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is taken as the
    // name.
    const std::string name = path.substr(path.rfind('/') + 1);
    // Only the last dot counts: "scan.v2.qrj" gives "scan.v2". With no dot the name stays whole.
    return fromUtf8(name.substr(0, name.rfind('.')));
}
