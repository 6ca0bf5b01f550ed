#include "processors/delete.h"

void DeleteProcessor::process(Image* image)
{
    if (isPreview()) {
        return;
    }
    ProgressStage stage(m_progress, 1.0, "Deleting original image");
    deleteSourceFile(image);
    stage.update(1.0);
}
