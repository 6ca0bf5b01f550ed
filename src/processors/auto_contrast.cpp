#include "processors/auto_contrast.h"

Processor* AutoContrastProcessor::clone() const
{
    return new AutoContrastProcessor(*this);
}

void AutoContrastProcessor::process(Image* image)
{
    setForwardMagickProgress(true);
    m_progress->update(0.0, "Auto contrast");
    Magick::Image& magick = image->magick();
    // The points are pixel counts of the histogram, clipped at either end.
    const double n = static_cast<double>(magick.columns()) * static_cast<double>(magick.rows());
    magick.contrastStretch(n * clipLow, n * (1.0 - clipHigh));
    m_progress->update(1.0, std::string());
}
