// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/delete.h"

#include "main/processor_manager.h"

void DeleteProcessor::onRunStart()
{
    if (enabled && manager() != nullptr) {
        manager()->willDeleteOriginal();
    }
}

void DeleteProcessor::process(Image* image)
{
    if (isPreview()) {
        return;
    }
    ProgressStage stage(m_progress, 1.0, "Deleting original image");
    // In a run the manager deletes at the end and tells a failure itself.
    std::string error;
    if (!deleteSourceFile(image, &error)) {
        const std::string reason = deleteFailedReason + (": " + error);
        if (manager() != nullptr) {
            manager()->outputSkipped(reason);
        }
        m_progress->update(1.0, "Unable to delete original image: " + error);
        return;
    }
    stage.update(1.0);
}
