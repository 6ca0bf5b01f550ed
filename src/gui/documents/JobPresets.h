// SPDX-License-Identifier: GPL-3.0-or-later
// Presets: job lists kept under names of the user's choice, one job-list
// file per preset in "job-presets" under the user data folder; the name is
// the file's name without its extension.
#pragma once

#include <string>
#include <vector>

#include <wx/string.h>

// Not created by asking.
std::string presetFolderPath();
// Created with its missing parents, mode 0700; true when it exists afterwards.
bool ensurePresetFolder();

// Every job-list file of the folder, then, when recursive, those of each of
// its subfolders in turn, in name order; hidden files and folders are
// skipped, and a link is followed only to a folder inside the one given,
// once (walkFolder). A missing folder gives none.
std::vector<std::string> findJobListFiles(const std::string& folder, bool recursive);
// The preset folder and its subfolders.
std::vector<std::string> listPresetFiles();

// The file of a preset directly in the preset folder: each of * ? \ / : < > |
// and the double quote turned into a space, white space at both ends and
// dots in front removed (a file whose name begins with a dot is hidden, so
// never listed), then a dot and the job-list extension. Empty when nothing
// of the name is left.
std::string presetFile(const wxString& name);
// The file's name without folder and last extension.
wxString presetName(const std::string& path);
