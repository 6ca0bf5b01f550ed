#include "processors/brightness_contrast.h"

Processor* BrightnessContrastProcessor::clone() const
{
    return new BrightnessContrastProcessor(*this);
}

void BrightnessContrastProcessor::process(Image* image)
{
    precondition(brightness >= -1.0 && brightness <= 1.0 && contrast >= -1.0 && contrast <= 1.0,
                 "brightness >= -1.0 && brightness <= 1.0 && contrast >= -1.0 && contrast <= 1.0");
    setForwardMagickProgress(true);
    Progress* parent = m_progress;
    Progress stage(parent, 0.0, "Apply brightness and contrast correction");
    m_progress = &stage;
    Magick::Image& magick = image->magick();
    stage = Progress(parent, 1.0, std::string());
    magick.brightnessContrast(brightness * 100.0, contrast * 100.0);
    m_progress->update(1.0, std::string());
}
