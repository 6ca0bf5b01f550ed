// SPDX-License-Identifier: GPL-3.0-or-later
#include "main/run_reads.h"

#include <stdexcept>

#include "main/magick_setup.h"
#include "main/progress.h"

Magick::Image RunReads::shared(const std::string& key, const std::function<Magick::Image()>& make)
{
    std::shared_ptr<Entry> entry;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::shared_ptr<Entry>& slot = m_entries[key];
        if (!slot) {
            slot = std::make_shared<Entry>();
        }
        entry = slot;
    }
    std::lock_guard<std::mutex> lock(entry->mutex);
    if (!entry->made) {
        try {
            entry->image = make();
        } catch (const ProcessorAbortException&) {
            // Aborted, it was not read: the next asker tries again.
            throw;
        } catch (const std::exception& e) {
            entry->error = e.what();
            if (entry->error.empty()) {
                entry->error = "Unable to read image";
            }
        }
        entry->made = true;
        if (entry->error.empty()) {
            // Taken already, and shared by inputs that are admitted: held at
            // once, so that later admissions wait for it.
            entry->hold = MemoryBudget::instance().force(
                workingImageBytes(entry->image.columns(), entry->image.rows()));
        }
    }
    if (!entry->error.empty()) {
        throw std::runtime_error(entry->error);
    }
    return entry->image;
}
