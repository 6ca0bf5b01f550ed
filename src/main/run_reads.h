// SPDX-License-Identifier: GPL-3.0-or-later
// The images a run's jobs read besides its inputs (an overlay), each read
// and prepared once for the whole run and shared by its inputs, whichever
// worker they run on: read per input, a large overlay was read again by
// every worker at once, beside the inputs the budget admitted.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <Magick++.h>

#include "main/memory_budget.h"

class RunReads
{
public:
    // The image prepared under the key: made by make for the first input
    // that asks, while the others that ask meanwhile wait for it, and then
    // held in the memory budget until the run ends. What make threw is
    // thrown again to every later asker: a file the run cannot read is
    // read once.
    Magick::Image shared(const std::string& key, const std::function<Magick::Image()>& make);

private:
    struct Entry
    {
        std::mutex mutex;
        bool made = false;
        Magick::Image image;
        std::string error;
        MemoryBudget::Hold hold;
    };

    std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<Entry>> m_entries;
};
