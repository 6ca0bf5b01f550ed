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
    deleteSourceFile(image);
    stage.update(1.0);
}
