// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed catalogue of the job types: ids, translated names, icons,
// categories and the panel factory. Every call builds its container anew and
// translates at the call, so a language change shows at the next call.
#pragma once

#include <string>
#include <vector>

#include <wx/string.h>

#include "gui/documents/JobTypeIds.h"

class JobPage;
class JobPanel;
class wxWindow;

std::vector<std::string> jobTypeIds();
std::vector<wxString> jobTypeNames();
// One entry of the list, without building it; empty for an index outside
// the registry.
wxString jobTypeName(JobTypeIndex index);
// Full paths of the icon files; a missing file is logged as "Invalid
// resource" and its path returned all the same.
std::vector<std::string> jobTypeIcons24();
std::vector<std::string> jobTypeIcons32();

std::vector<wxString> jobCategoryNames();
// Per category, its job types in display order.
std::vector<std::vector<JobTypeIndex>> jobCategoryTypes();
// The categories of the add-job dialog's two columns.
std::vector<std::vector<int>> jobCategoryColumns();

// A new, complete panel of the type (controls built, processors created,
// first values given); null for an id or index the registry does not know.
JobPanel* createJobPanel(const std::string& typeId, wxWindow* parent, JobPage* page);
JobPanel* createJobPanel(JobTypeIndex index, wxWindow* parent, JobPage* page);
