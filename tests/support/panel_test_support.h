// SPDX-License-Identifier: GPL-3.0-or-later
// Settings maps for the tests of the settings panels.
#pragma once

#include <initializer_list>
#include <utility>

#include "gui/jobs/JobPanel.h"
#include "gui/documents/JobSettings.h"

inline JobSettings settingsOf(JobPanel* panel)
{
    JobSettings settings;
    panel->getSettings(settings);
    return settings;
}

inline JobSettings makeSettings(std::initializer_list<std::pair<const char*, wxString>> entries)
{
    JobSettings settings;
    for (const auto& entry : entries) {
        settings.add(entry.first, entry.second);
    }
    return settings;
}
