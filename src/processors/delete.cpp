#include "processors/delete.h"

Processor* DeleteProcessor::clone() const
{
    return new DeleteProcessor(*this);
}

void DeleteProcessor::process(Image* image)
{
    if (isPreview()) {
        return;
    }
    m_progress->update(0.0, "Deleting original image");
    deleteSourceFile(image);
    m_progress->update(1.0, std::string());
}
